// The one-line status bar at the bottom of the main window (class "TolStatus").
#pragma once
#include <windows.h>

constexpr int STATUS_BAR_HEIGHT = 16;

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the bar to the bottom of the client area; hides it for a minimised window. Returns the
// bar's y (0 when minimised).
LRESULT PlaceStatusBar(HWND statusBar, WPARAM sizeType, LPARAM clientSize);
// Shows string id (empty for 0) formatted with the arguments, and updates the bar at once.
void SetStatusText(HWND statusBar, int stringId, ...);
