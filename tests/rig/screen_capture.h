// Pixels read back from a device context: a window of this process, a memory DC, or the screen
// (which shows the windows of other processes too).
#pragma once
#include <windows.h>

#include <vector>

// Pixels of a rectangle, as Windows colour values, top row first.
struct Capture {
  RECT Area{};
  std::vector<COLORREF> Pixels;
  int Width() const { return Area.right - Area.left; }
  int Height() const { return Area.bottom - Area.top; }
  bool Inside(int x, int y) const { return x >= Area.left && x < Area.right && y >= Area.top && y < Area.bottom; }
  COLORREF At(int x, int y) const;  // x, y in the same coordinates as Area; CLR_INVALID outside
};

// The area in the DC's coordinates; an empty capture when it has no pixels.
Capture CaptureDC(HDC dc, const RECT& area);
Capture CaptureWindow(HWND window, const RECT& area);
// The window's client area as the screen shows it, addressed in client coordinates.
Capture CaptureClientFromScreen(HWND window);
