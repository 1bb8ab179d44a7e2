// Pixel access to the off-screen display surface: 32-bit pixels in bottom-up rows, gDisplayBits
// pointing at the end of the pixel memory (see engine/display_layout.h). Everything is clipped to
// the surface; without a surface nothing is written. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display_layout.h"

// A Windows colour value (red in the low byte) as a surface pixel (blue in the low byte).
constexpr uint32_t PixelFromColour(uint32_t colour) {
  return ((colour & 0xffu) << 16) | (colour & 0xff00u) | ((colour >> 16) & 0xffu);
}
constexpr uint32_t RgbColour(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// Inline: the strip columns ask these for every pixel of a mark.
inline bool HasDisplaySurface() { return gDisplayBits != nullptr && gDisplayWidth > 0 && gDisplayHeight > 0; }
inline bool IsInsideDisplay(int x, int y) {
  return HasDisplaySurface() && x >= 0 && y >= 0 && x < gDisplayWidth && y < gDisplayHeight;
}
// Row y (0 = top) of the surface; only for y inside it.
inline uint32_t* DisplayRow(int y) {
  return reinterpret_cast<uint32_t*>(gDisplayBits -
                                     (static_cast<ptrdiff_t>(y) + 1) * static_cast<ptrdiff_t>(gDisplayWidth) * 4);
}
// 0 outside the surface.
uint32_t ReadDisplayPixel(int x, int y);

void PutDisplayPixel(int x, int y, uint32_t pixel);
// One pixel in a Windows colour value.
void DrawDisplayDot(int x, int y, uint32_t colour);
// Pixels x, yFrom .. yTo - 1 (either order of the ends; yTo itself is left out, as a pen line).
void DrawVerticalSpan(int x, int yFrom, int yTo, uint32_t pixel);
// Pixels xFrom .. xTo - 1, y (either order; xTo left out).
void DrawHorizontalSpan(int y, int xFrom, int xTo, uint32_t pixel);
// left .. right - 1, top .. bottom - 1.
void FillDisplayRect(int left, int top, int right, int bottom, uint32_t pixel);
