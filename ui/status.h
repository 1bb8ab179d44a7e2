// The one-line status bar at the bottom of the main window (class "TolStatus").
#pragma once
#include <windows.h>

constexpr int STATUS_BAR_HEIGHT = 16;
constexpr int STATUS_TEXT_SIZE = 257;  // at most 256 characters

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the bar along the bottom of the new client size; returns its y (0 when minimized).
LRESULT PlaceStatusBar(HWND statusBar, WPARAM sizeType, LPARAM clientSize);

// Shows string id (when its low word is not 0) at once, as it stands; id 0 empties the bar.
void SetStatusText(HWND statusBar, UINT id);
// Loads string id as a wvsprintf format for the arguments that follow and shows the result.
void SetFormattedStatusText(HWND statusBar, UINT id, ...);
// With arguments the string is a format; without, a '%' in it is shown as it is.
template <typename... Arguments>
  requires(sizeof...(Arguments) > 0)
void SetStatusText(HWND statusBar, UINT id, Arguments... arguments) {
  SetFormattedStatusText(statusBar, id, arguments...);
}
