// The end of the program when its main window is destroyed: devices and recordings closed,
// the configuration saved, everything released.
#pragma once
#include <windows.h>

void ShutDownProgram(HWND window);
