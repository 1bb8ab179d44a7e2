/*
 * Takes the low byte of GetVersion's low word, where the major version is.
 */
#include "common/windows_version.h"

#include <windows.h>

int GetWindowsMajorVersion() { return LOBYTE(LOWORD(GetVersion())); }
