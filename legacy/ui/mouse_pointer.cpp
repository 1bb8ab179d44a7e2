/*
 * Shifts the pointer relative to its current screen position, if that can be read.
 */
#include "legacy/ui/mouse_pointer.h"

#include <windows.h>

void MoveMouseCursor(int dx, int dy) {
  POINT point;
  if (GetCursorPos(&point)) SetCursorPos(point.x + dx, point.y + dy);
}
