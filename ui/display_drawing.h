// Drawing services the strips, the mouse handling and the block processing share: the
// contrast table rebuild, the display font, inverted lines and ticks, the header readouts.
#pragma once
#include <windows.h>

#include "ui/display_tables.h"

// Rebuilds gContrastTable from the program folder's contrast file and the contrast setting;
// 1 when read, 0 when the file cannot be opened (the table keeps its content).
int LoadContrastFile(const char* file);
// Selects gMainFont into the device context and returns the font it replaced.
HFONT SelectMainFont(HDC dc);
