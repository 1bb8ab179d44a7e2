/*
 * Copies a rectangle of a device context into a 32-bit bitmap through GDI and returns its pixels
 * as COLORREF values. The window and screen variants obtain a DC, pass it to CaptureDC and release
 * it again. When a step fails, Area is still set but Pixels stays empty, so At then answers
 * CLR_INVALID for every point.
 */
#include "tests/rig/screen_capture.h"

#include <cstdint>

namespace {

// The DIB pixel has blue in its lowest byte, COLORREF has red there: 0x00FF8000 becomes RGB(255,
// 128, 0), which is 0x000080FF.
COLORREF FromDib(uint32_t bgra) { return RGB((bgra >> 16) & 255, (bgra >> 8) & 255, bgra & 255); }

}  // namespace

COLORREF Capture::At(int x, int y) const {
  if (!Inside(x, y) || Pixels.empty()) return CLR_INVALID;
  return Pixels[static_cast<size_t>(y - Area.top) * Width() + (x - Area.left)];
}

Capture CaptureDC(HDC dc, const RECT& area) {
  Capture capture;
  capture.Area = area;
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  if (!dc || w <= 0 || h <= 0) return capture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  uint32_t* bits = nullptr;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  if (memory && dib) {
    HGDIOBJ old = SelectObject(memory, dib);
    if (BitBlt(memory, 0, 0, w, h, dc, area.left, area.top, SRCCOPY)) {
      // GDI may batch drawing calls, so the blit has to be finished before bits is read directly.
      GdiFlush();
      capture.Pixels.resize(static_cast<size_t>(w) * h);
      for (size_t i = 0; i < capture.Pixels.size(); ++i) capture.Pixels[i] = FromDib(bits[i]);
    }
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  if (memory) DeleteDC(memory);
  return capture;
}

Capture CaptureWindow(HWND window, const RECT& area) {
  HDC dc = GetDC(window);
  Capture capture = CaptureDC(dc, area);
  if (dc) ReleaseDC(window, dc);
  return capture;
}

Capture CaptureClientFromScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  RECT onScreen = client;
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
  HDC screen = GetDC(nullptr);
  Capture capture = CaptureDC(screen, onScreen);
  if (screen) ReleaseDC(nullptr, screen);
  // The pixels were fetched by screen position; with the client rectangle as Area, At(0, 0) is the
  // client's top left corner.
  capture.Area = client;
  return capture;
}
