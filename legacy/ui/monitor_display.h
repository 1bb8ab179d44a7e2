// The monitoring display: the strips of the shown channels with their axes, grid and marks,
// the palette and contrast files, and what each column of block processing draws into them.
#pragma once
#include <windows.h>

#include <cstdint>

#include "legacy/settings/configuration.h"
#include "legacy/ui/display_rules.h"

constexpr uint8_t HETERODYNE_MONITOR = 4;  // the acoustic monitor mode with a centre mark

// Lays out and paints the whole display; keep 0 also rebuilds the run's records and reloads
// the palette. The idle window while not monitoring.
void SetUpMonitorDisplay(HWND window, int keep);
// The palette file "gray.pal" and the contrast file "char1.grd" of the program folder. A file
// that cannot be read keeps what was loaded before; it is noted for the report after the
// block road (each once per run).
int LoadPaletteFile(const char* path);
int ReadContrastFile(const char* path, double factor);
int LoadContrastFile();
void FreeDisplayMemory();
// Fills gRoadHooks' drawing entries.
void InstallDisplayDrawingHooks();

// A shown channel: active, or the trigger source of an active one.
bool IsChannelShown(int channel);
// The rate of the spectrogram rows: that of the first shown channel's device.
int32_t GetDisplayRate();
// The rate of a channel's device (0 before the run's records exist).
int32_t GetChannelDisplayRate(int channel);
// The energy display's scale from the settings.
double CurrentEnergyScale();

// Per channel: the tick rows of the axis, the grid counters and the meter's held peak.
struct ChannelDisplay {
  int32_t TickRows[MAX_AXIS_TICKS];
  int TickCount;
  int64_t GridFrames;
  int32_t GridColumn;
  MeterHold Hold;
};
extern ChannelDisplay gChannelDisplays[CHANNEL_COUNT];
extern COLORREF gColourTable[PALETTE_COLOURS];
extern int64_t gGridIntervalFrames;
