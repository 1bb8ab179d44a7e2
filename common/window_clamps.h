// Keeping windows on the screen, from given screen sizes.
#pragma once

// min(x, screenWidth - width - 7): a window of that width placed at x stays on the screen.
int ClampXToScreen(int x, int width, int screenWidth);

// A stored position: x becomes 0 below 50 or beyond virtualWidth - 10; y becomes 0 when
// negative or beyond virtualHeight - 10.
void ClampStoredPosition(int* x, int* y, int virtualWidth, int virtualHeight);
