// The Win32 side of the block road's hooks: the local clock, the file number key, the
// digital inputs, the status line of each channel, and what waits until the road has
// returned (its reports and the file-name prompts of closed recordings).
#pragma once
#include <windows.h>

// Fills gRoadHooks with the program's services (start-up calls it once).
void InstallWindowsRoadHooks();

// Speaks the readouts the road queued, shows what it noted (each kind once per run) and runs
// the file-name prompts that wait; no box while a box of it is already open.
void ShowRoadReports(HWND window);

// [Configuration] filenumber<channel> ("%li") into the configuration file at once.
void SaveFileNumberKey(int channel);
