// The folder tree of a monitoring run: base directory, numbered subfolder, channel folders.
#pragma once
#include <windows.h>

#include "settings/configuration.h"
#include "settings/folders.h"

// Makes the base directory of the record, the numbered subfolder and one folder per channel
// of the run's devices. 1 when they exist or were made, 0 when a level's parent is missing.
// With checkOnly nothing is made and 1 is returned.
int CreateDataFolders(HWND owner, const Configuration* config, int checkOnly);
