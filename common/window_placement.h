// Keeping windows placed from stored or computed positions on the screen.
#pragma once

// min(x, primary screen width - width - 7).
int ClampWindowX(int x, int width);

// For a stored position: x becomes 0 below 50 or beyond the virtual screen width - 10,
// y becomes 0 when negative or beyond the virtual screen height - 10.
void ClampWindowPosition(int* x, int* y);
