// Copy of the off-screen display band to the main window (Win32).
#pragma once
#include <windows.h>

// Copies the band from gDisplayTop, gDisplayWidth x gDisplayHeight, of the off-screen display
// to the same place in the window, unless suppress is set (the window's DC is still taken and
// released). Nothing is copied before the first display set-up.
void CopyDisplayToWindow(HWND window, int suppress);
