// Copying texts between windows.
#pragma once
#include <windows.h>

// Sets the target's text to the source's, of any length (empty when the source has none).
// Returns 1.
int CopyWindowText(HWND source, HWND target);
