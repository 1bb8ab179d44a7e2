// Recording-file tools that need the file system's listing and times, and the switch of the
// base directory to the default data folder.
#pragma once
#include <windows.h>

#include "settings/configuration.h"

// Moves the record's base directory to the default data folder and makes the data folders
// there, unless that folder lies on the base directory's drive. 1 when it was changed.
int SwitchBaseDirectoryToDefault(HWND window, Configuration& config);

// Deletes the ".wav" and ".WAV" files (not the "filenumber..." files, not folders) of the
// folder last written days x 86400 s or more before "now", the time the file system gives a
// probe file written into the base directory. Without a probe nothing is deleted.
void DeleteOldFilesInFolder(HWND window, const char* folder, int days);
// The same on the base directory and on the folder of every active channel's next recording.
void DeleteOldWavFiles(HWND window, int days);
