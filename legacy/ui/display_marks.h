// XOR lines and marks beside the strips, and the cursor readout field of the main window.
#pragma once
#include <windows.h>

// A line drawn with the NOT raster operation: drawn twice, it is gone.
void DrawXorLine(HWND window, int x1, int y1, int x2, int y2);
// The two short XOR marks left and right of the strips at height y.
void DrawChannelMarkTicks(HWND window, int y);
// The frequency under the mouse in the channel's spectrogram strip and, with a time reference,
// the span to it; show 0 clears the field.
void DrawCursorReadout(HWND window, int channel, int x, int y, int show);
// The x of the last left-button press (0 = none): the time reference of the readout.
extern int gTimeReferenceX;
