// The GPS status window handle and its forced end.
#include "field/field_windows.h"

HWND gGpsWindow;

void EndGpsWindow() {
  if (gGpsWindow != nullptr) EndDialog(gGpsWindow, 1);
  gGpsWindow = nullptr;
}
