// The playback level meter without a window: the bar length of a 16-bit peak on the
// logarithmic scale, the held peak per meter row, the colour of each pixel column and where
// the bars of a file's channels lie.
#pragma once
#include <cstdint>

constexpr int LEVEL_METER_COLUMNS = 102;  // pixel columns 0..101 of a bar
constexpr int LEVEL_METER_HEIGHT = 18;    // all bars together
constexpr int LEVEL_METER_MAX_BARS = 4;
constexpr uint64_t LEVEL_METER_HOLD_MS = 1000;

// trunc(max(1 + ln(value / 32768) / 5.4, 0) x 100): full scale 100, about -47 dB 0; 0 for
// a value of 0 or less.
int ComputeLevelMeterLength(int value);

struct LevelMeterPeak {
  int Held;
  uint64_t TakenMs;  // milliseconds since system start
};
// The held peak of a row after a value at nowMs: a higher value is held from now on, a held
// peak older than the hold time drops to 0; clear drops it and the value. Returns the value to
// draw.
int StepLevelMeterPeak(LevelMeterPeak* peak, int value, uint64_t nowMs, int clear);

// Whether pixel column i of a bar is lit: below the value's length, or the held peak's mark
// at columns heldLength and heldLength - 1.
bool IsLevelMeterColumnLit(int i, int length, int heldLength);

// The colour of a lit column as red | green << 8 | blue << 16 (the Windows RGB layout): dark
// green, green, yellow, then red above 97.
uint32_t LevelMeterColumnColour(int i);

// The bars drawn for a file's channels (at most four) and where bar k lies below the meter's
// top: one bar fills the height, c bars are 18 / c - 1 high and 18 / c + 1 apart.
int CountLevelMeterBars(int channels);
void LocateLevelMeterBar(int bars, int k, int* top, int* height);
