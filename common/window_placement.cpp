/*
 * Feeds the current system metrics to the clamps: the primary screen for computed positions, the
 * virtual one for stored positions.
 */
#include "common/window_placement.h"

#include <windows.h>

#include "common/window_clamps.h"

int ClampWindowX(int x, int width) { return ClampXToScreen(x, width, GetSystemMetrics(SM_CXSCREEN)); }

void ClampWindowPosition(int* x, int* y) {
  ClampStoredPosition(x, y, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}
