// Drawing services the strips, the mouse handling and the block processing share: the
// contrast table rebuild, the display font, inverted lines and ticks, the header readouts.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/display_tables.h"

// The program folder followed by the name of a palette or contrast file, cut to size.
void GetDisplayFilePath(const char* name, char* path, size_t size);
// Rebuilds gContrastTable from the program folder's contrast file and the contrast setting;
// 1 when read, 0 when the file cannot be opened (the table keeps its content).
int LoadContrastFile(const char* file);
// Selects gMainFont into the device context and returns the font it replaced.
HFONT SelectMainFont(HDC dc);

// Inverts the pixels of the line on the window (drawing it again removes it).
void DrawXorLine(HWND window, int x1, int y1, int x2, int y2);
// The two inverted ticks at height y left and right of the strip at stripX.
void DrawChannelMarkTicks(HWND window, int stripX, int y);
// Inverts the device's position line in the strips of its channels on the display surface.
void DrawDeviceChannelLinks(HDC dc, uint8_t device);
// The platform hook of block processing: the same on the display surface.
void DrawDeviceChannelLinksOnDisplay(uint8_t device);

// The header readout box (main font on light grey); show = 0 clears it. x and y are the
// pointer's client coordinates.
RECT GetReadoutBox();
void DrawLevelReadout(HWND window, int channel, int x, int y, int show, int waveform);
void DrawCursorReadout(HWND window, int channel, int x, int y, int show);
void DrawSpectrumReadout(HWND window, int channel, int x, int y, int show, int withFrequency);
// The tracked-frequency text in the title font right in the header, when there is room.
void DrawTrackedFrequency(HWND window, const char* text);
