/*
 * Puts the off-screen band on screen with one unscaled BitBlt between equal coordinates in both
 * device contexts.
 */
#include "ui/display_copy.h"

#include "engine/display_layout.h"
#include "ui/monitor_display.h"

void CopyDisplayToWindow(HWND window, int suppress) {
  HDC dc = GetDC(window);
  if (!dc) return;
  if (!suppress && gDisplayDC)
    BitBlt(dc, 0, gDisplayTop, gDisplayWidth, gDisplayHeight, gDisplayDC, 0, gDisplayTop, SRCCOPY);
  ReleaseDC(window, dc);
}
