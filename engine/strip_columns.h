// The live strip columns that block processing writes into the display surface, one per
// display step and channel: the spectrogram through the palette and contrast tables, the
// energy and waveform traces, the grid, and their dots. Every write is clipped to the surface;
// without a surface, with a frozen display or with a strip that does not fit, nothing is drawn.
// Platform-free.
#pragma once
#include <cstdint>

// The spectrogram's colours: gPaletteTable and gContrastTable; without them the spectrogram
// pixels are not drawn (the marks are).
#include "engine/display_tables.h"

struct ChannelStep;

// Solid colours of the strip traces (Windows colour values).
constexpr uint32_t TRACE_OVERLOAD_COLOUR = 0x0040ffu;   // RGB(255, 64, 0)
constexpr uint32_t TRACE_ABOVE_COLOUR = 0x005080u;      // RGB(128, 80, 0)
constexpr uint32_t TRACE_BELOW_COLOUR = 0x00c0ffu;      // RGB(255, 192, 0)
constexpr uint32_t TRACE_RMS_COLOUR = 0x00a0ffu;        // RGB(255, 160, 0)
constexpr uint32_t OVERLOAD_MARK_PIXEL = 0xff0000u;     // red, as a pixel
constexpr uint32_t BAND_EDGE_COLOUR = 0x0000c0u;        // RGB(192, 0, 0), also ticks and grid
constexpr uint32_t MONITOR_BAND_COLOUR = 0x008000u;     // RGB(0, 128, 0), also the entropy limit
constexpr uint32_t ENTROPY_RATIO_COLOUR = 0x00c000u;    // RGB(0, 192, 0)
constexpr uint32_t SPECTRUM_MARKER_COLOUR = 0xc00000u;  // RGB(0, 0, 192)
constexpr uint32_t TRACE_MARKER_COLOUR = 0xff0000u;     // RGB(0, 0, 255)
constexpr uint32_t WHISTLE_PEAK_COLOUR = 0x0000ffu;     // RGB(255, 0, 0)

// WlzhFlags bit of a device slot: marked samples are shown as dots in the strips.
constexpr uint16_t SHOW_MARKER_DOTS = 0x400;

// Top y of the channel's strip in the row band being drawn.
int StripTopY(int channel);
// The last column (DisplayX) of a strip row band: the column wraps after it.
int StripRightColumn(int row);
// The strip of the channel in the current row band lies inside the surface.
bool IsStripInsideDisplay(int channel);

// Before the step's detection: the spectrogram column with the overload mark, band-edge,
// monitor and marker dots (display mode 2).
void DrawSpectrogramColumn(const ChannelStep& step);
// After the step's detection: the energy (mode 3) or waveform (mode 1) column, or in mode 2
// the whistle peak and the bracket of an accepted whistle event.
void DrawLevelColumn(const ChannelStep& step);
// Time and frequency grid of the column.
void DrawGridMarks(const ChannelStep& step);
// Block processing around its steps: the spectrogram columns are gathered per strip in small
// tiles and written into the surface row by row, at the latest by EndColumnTiles. Outside,
// each column is written straight into the surface.
void BeginColumnTiles();
void EndColumnTiles();
// After a step's column advance: at the strip's right end the column goes back to the left
// edge, onto the next row band when one channel wraps over several.
void WrapDisplayColumn(uint8_t device);
