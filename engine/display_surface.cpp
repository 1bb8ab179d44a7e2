/*
 * Draws pixels, spans and rectangles straight into the surface memory that the gDisplay globals
 * describe. DisplayRow does no checking of its own, so each function first tests or clips its
 * coordinates against the current width and height. Spans and rectangles clip once up front, which
 * keeps their inner loops free of tests.
 */
#include "engine/display_surface.h"

#include <algorithm>
#include <cstddef>

#include "engine/display_layout.h"

uint32_t ReadDisplayPixel(int x, int y) { return IsInsideDisplay(x, y) ? DisplayRow(y)[x] : 0; }

void PutDisplayPixel(int x, int y, uint32_t pixel) {
  if (IsInsideDisplay(x, y)) DisplayRow(y)[x] = pixel;
}

void DrawDisplayDot(int x, int y, uint32_t colour) { PutDisplayPixel(x, y, PixelFromColour(colour)); }

void DrawVerticalSpan(int x, int yFrom, int yTo, uint32_t pixel) {
  if (!HasDisplaySurface() || x < 0 || x >= gDisplayWidth || yFrom == yTo) return;
  // A pen line from yFrom towards yTo leaves yTo out.
  int top = yFrom < yTo ? yFrom : yTo + 1;
  int bottom = yFrom < yTo ? yTo : yFrom + 1;
  top = std::max(top, 0);
  bottom = std::min(bottom, static_cast<int>(gDisplayHeight));
  for (int y = top; y < bottom; ++y) DisplayRow(y)[x] = pixel;
}

void DrawHorizontalSpan(int y, int xFrom, int xTo, uint32_t pixel) {
  if (!HasDisplaySurface() || y < 0 || y >= gDisplayHeight || xFrom == xTo) return;
  int left = xFrom < xTo ? xFrom : xTo + 1;
  int right = xFrom < xTo ? xTo : xFrom + 1;
  left = std::max(left, 0);
  right = std::min(right, static_cast<int>(gDisplayWidth));
  uint32_t* row = DisplayRow(y);
  for (int x = left; x < right; ++x) row[x] = pixel;
}

void FillDisplayRect(int left, int top, int right, int bottom, uint32_t pixel) {
  if (!HasDisplaySurface()) return;
  // A rectangle wholly outside, or with swapped edges, ends up with an empty range and draws
  // nothing.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, static_cast<int>(gDisplayWidth));
  bottom = std::min(bottom, static_cast<int>(gDisplayHeight));
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = DisplayRow(y);
    for (int x = left; x < right; ++x) row[x] = pixel;
  }
}
