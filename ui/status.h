// The one-line status bar at the bottom of the main window (class "TolStatus").
#pragma once
#include <windows.h>

constexpr int STATUS_BAR_HEIGHT = 16;
constexpr int STATUS_TEXT_SIZE = 257;  // at most 256 characters

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the bar along the bottom of the new client size; returns its y (0 when minimized).
LRESULT PlaceStatusBar(HWND statusBar, WPARAM sizeType, LPARAM clientSize);

// Loads string id (when its low word is not 0) as a wvsprintf format for the arguments and
// shows the result at once; id 0 empties the bar.
void SetStatusText(HWND statusBar, UINT id, ...);
