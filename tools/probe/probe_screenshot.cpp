/*
 * Turns a window's place on the screen into a PNG file. The window is checked and its rectangle
 * found in screen coordinates, the screen's pixels there are copied through a memory bitmap, and
 * their bytes are reordered from BGRX to RGB for the PNG writer. A check or copy that fails ends
 * the capture with a message.
 */
#include "tools/probe/probe_lib.h"
#include "tools/probe/png_writer.h"

#include <cstdint>
#include <vector>

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Copies the rectangle of the screen into 32-bit BGRX rows, top row first.
bool CopyScreenRectangle(const RECT& area, std::vector<uint8_t>* bgrx) {
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (memory && bitmap) {
    // The bitmap must be taken out of the memory context again before it is deleted.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    // GDI may batch drawing calls; the flush finishes them before the bits are read directly.
    GdiFlush();
    if (copied) {
      const uint8_t* start = static_cast<const uint8_t*>(bits);
      bgrx->assign(start, start + size_t(width) * height * 4);
    }
    SelectObject(memory, previous);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied;
}

}  // namespace

bool CaptureWindowToPng(HWND window, const char* path, bool clientOnly, std::string* error) {
  if (!IsWindow(window)) return Fail(error, "no such window");
  if (IsIconic(window) || !IsWindowVisible(window)) return Fail(error, "the window is not shown");
  RECT area;
  if (clientOnly) {
    GetClientRect(window, &area);
    // The client rectangle starts at 0,0; its two corners are moved to screen coordinates here.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  } else {
    GetWindowRect(window, &area);
  }
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return Fail(error, "the window has no area");

  std::vector<uint8_t> bgrx;
  if (!CopyScreenRectangle(area, &bgrx)) return Fail(error, "cannot copy the window's pixels");
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
    // Swaps red and blue and drops the fourth byte: pixel 1 takes rgb[3] from bgrx[6] and rgb[5]
    // from bgrx[4].
    rgb[i * 3 + 0] = bgrx[i * 4 + 2];
    rgb[i * 3 + 1] = bgrx[i * 4 + 1];
    rgb[i * 3 + 2] = bgrx[i * 4 + 0];
  }
  if (!WritePngFile(path, rgb.data(), uint32_t(width), uint32_t(height), size_t(width) * 3,
                    PNG_PIXELS_RGB))
    return Fail(error, std::string("cannot write ") + path);
  return true;
}
