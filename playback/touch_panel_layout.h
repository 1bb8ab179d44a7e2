// Where the touch panel's buttons lie: a grid of cells over the client area, filled row by row
// in table order, each button its cell less a margin.
#pragma once

struct TouchPanelGrid {
  int Rows;
  int Columns;
  int CellWidth;
  int CellHeight;
};

struct TouchPanelRect {
  int Left;
  int Top;
  int Right;
  int Bottom;
};

// The grid for count buttons in a width x height client area; all 0 for an empty area (a
// minimised window) or no buttons.
TouchPanelGrid ComputeTouchPanelGrid(int count, int width, int height);

// The rectangles of count buttons into rects (count of them); returns how many were laid out:
// count, or 0 when the grid is empty.
int LayoutTouchPanelButtons(int count, int width, int height, TouchPanelRect* rects);
