// Timer 1: call statistics, playlist and loop playback, delayed autostart and the resume
// restart, status texts, the input-stall alert and the free disk space.
#pragma once
#include <windows.h>

#include "ui/tick_tasks.h"

extern InputStallCheck gInputStallCheck;

void RunHousekeeping(HWND window);

// Step 10 (the free-space query is gFreeDiskBytesQuery of settings/disk_space.h): below the
// limit, a device with an armed channel recording stops monitoring as disk
// full, then starts again in the switched base directory or shows the disk-full message.
void CheckFreeDiskSpace(HWND window);
