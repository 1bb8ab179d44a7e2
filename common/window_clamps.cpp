/*
 * Plain arithmetic on sizes the caller supplies; a window wider than the screen less 7 gets a
 * negative x.
 */
#include "common/window_clamps.h"

int ClampXToScreen(int x, int width, int screenWidth) {
  int limit = screenWidth - width - 7;
  return x < limit ? x : limit;
}

void ClampStoredPosition(int* x, int* y, int virtualWidth, int virtualHeight) {
  if (*x < 50 || *x > virtualWidth - 10) *x = 0;
  if (*y < 0 || *y > virtualHeight - 10) *y = 0;
}
