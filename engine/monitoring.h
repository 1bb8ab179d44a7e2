// Monitoring start, stop and pause: the only places that open and close the input devices.
#pragma once
#include <windows.h>

#include "engine/monitoring_state.h"

// 1 when monitoring runs (also when it already ran), 0 when it did not start; a failed start
// leaves no device open and nothing of the run allocated.
int StartMonitoring(HWND window);
// A start is on its way (its dialogs may be up): no device of the run delivers yet.
bool IsMonitoringStarting();
// The subfolder and track numbers of a start; in rat/mice batch mode also the rat IDs, asked
// with dialog 168. 0 when that dialog was cancelled (the numbers are then as before).
int PrepareRunNumbering(HWND window);
// Closes open recordings and the devices and writes the stop LOG lines; diskFull 1 when the
// disk-space check stops it. Safe to call while monitoring does not run.
void StopMonitoring(HWND window, int diskFull);
// Closes the open recordings of the device's channels as the stop does (valid files, their
// LOG lines), while monitoring goes on; for a gap in the device's input.
void CloseDeviceRecordings(int device);
// Pause keeps the devices running, closes the recordings and disarms the channels.
void TogglePauseMonitoring(HWND window);
// Buttons button1..3 and the channel buttons released, their trigger states cleared.
void ResetButtonStates(HWND window);
// Stops monitoring when the limited permanent trigger of every active channel has run out
// (and starts again in rat batch mode); 1 when it stopped.
int StopMonitoringAtTimerEnd();
