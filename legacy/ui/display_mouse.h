// The mouse in the monitoring display: dragging the trigger band lines, the heterodyne mark and
// the energy threshold line, the hover help and the time measurement.
#pragma once
#include <windows.h>

// The main window's left-button and move messages, before the buttons' handling.
void HandleMonitorDisplayMouse(HWND window, UINT message, int x, int y);
