#include "playback/touch_panel_layout.h"

#include <cmath>

namespace {

constexpr int BUTTON_MARGIN = 6;

}  // namespace

TouchPanelGrid ComputeTouchPanelGrid(int count, int width, int height) {
  if (count <= 0 || width <= 0 || height <= 0) return TouchPanelGrid{};
  // Cells twice as wide as high fill the area best.
  int rows = static_cast<int>(std::trunc(std::sqrt(count / (0.5 * width / height))));
  if (rows < 1) rows = 1;
  if (rows > count) rows = count;
  const int columns = (count + rows - 1) / rows;
  if (count / columns < rows) rows = (count + columns - 1) / columns;
  return TouchPanelGrid{rows, columns, width / columns, height / rows};
}

int LayoutTouchPanelButtons(int count, int width, int height, TouchPanelRect* rects) {
  const TouchPanelGrid grid = ComputeTouchPanelGrid(count, width, height);
  if (grid.Rows == 0) return 0;
  const int w = grid.CellWidth, h = grid.CellHeight;
  int x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    rects[i] = TouchPanelRect{x + BUTTON_MARGIN, y + BUTTON_MARGIN, x + 2 * (w / 2) - BUTTON_MARGIN,
                              y + 2 * (h / 2) - BUTTON_MARGIN};
    x += w;
    // A new row when the next cell's centre would lie beyond the area.
    if (x + w / 2 > width) {
      x = 0;
      y += h;
    }
  }
  return count;
}
