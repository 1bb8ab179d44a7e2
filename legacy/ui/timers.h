// The main window's timers: the housekeeping tick, the acquisition poll and the playlist delay.
#pragma once
#include <windows.h>

#include "legacy/engine/timer_ids.h"

// Every 50 ms while an external play trigger is chosen, else every 500 ms.
void StartHousekeepingTimer(HWND window);
void HandleTimerMessage(HWND window, UINT_PTR id);
// Stops monitoring with a message when less than a minute of recording time is left while an
// armed channel records.
void StopMonitoringWhenDiskFull(HWND window);
