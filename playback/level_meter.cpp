/*
 * Does the arithmetic of a bar meter without drawing: a caller steps the held peak first, turns
 * the returned value and Held into lengths, then asks for each column whether it is lit and in
 * which colour.
 */
#include "playback/level_meter.h"

#include <cmath>

namespace {

constexpr double FULL_SCALE = 32768.0;
constexpr double NATURAL_LOG_RANGE = 5.4;  // ln of about 47 dB

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

}  // namespace

int ComputeLevelMeterLength(int value) {
  if (value <= 0) return 0;
  // Half of full scale, 16384, gives 1 - 0.693 / 5.4 = 0.872, so length 87.
  const double fraction = 1.0 + std::log(value / FULL_SCALE) / NATURAL_LOG_RANGE;
  return fraction > 0 ? static_cast<int>(std::trunc(fraction * 100.0)) : 0;
}

int StepLevelMeterPeak(LevelMeterPeak* peak, int value, uint64_t nowMs, int clear) {
  if (clear) {
    *peak = LevelMeterPeak{};
    return 0;
  }
  // An equal value does not renew TakenMs.
  if (value > peak->Held) {
    peak->Held = value;
    peak->TakenMs = nowMs;
  } else if (nowMs - peak->TakenMs > LEVEL_METER_HOLD_MS) {
    peak->Held = 0;
  }
  return value;
}

bool IsLevelMeterColumnLit(int i, int length, int heldLength) {
  return i < length || i == heldLength || i == heldLength - 1;
}

uint32_t LevelMeterColumnColour(int i) {
  if (i < 54) return Rgb(0, 128, 0);
  if (i < 76) return Rgb(0, 200, 0);
  if (i < 98) return Rgb(255, 255, 0);
  return Rgb(255, 64, 0);
}

int CountLevelMeterBars(int channels) {
  if (channels < 1) return 0;
  return channels < LEVEL_METER_MAX_BARS ? channels : LEVEL_METER_MAX_BARS;
}

// Two bars are 8 high at 0 and 10; four are 3 high at 0, 5, 10 and 15.
void LocateLevelMeterBar(int bars, int k, int* top, int* height) {
  if (bars <= 1) {
    *top = 0;
    *height = LEVEL_METER_HEIGHT;
    return;
  }
  *top = k * (LEVEL_METER_HEIGHT / bars + 1);
  *height = LEVEL_METER_HEIGHT / bars - 1;
}
