/*
 * Turns a joystick reading into eight on/off states and writes them to consecutive trigger source
 * entries; computing is kept apart from applying, so the first step touches no shared state.
 */
#include "engine/joystick_state.h"

#include "engine/block_processing.h"
#include "engine/digital_io.h"

void ComputeJoystickStates(const JoystickReading& r, int32_t states[JOYSTICK_SOURCE_COUNT]) {
  // For k = 0 the mask is 0x11, so either button 1 or button 5 sets the state.
  for (int k = 0; k < 4; ++k) states[k] = (r.Buttons & ((1u << k) | (1u << (k + 4)))) != 0;
  // 64-bit, so that a range reported upside down cannot wrap.
  int64_t xQuarter = (static_cast<int64_t>(r.XMax) - r.XMin) / 4;
  int64_t yQuarter = (static_cast<int64_t>(r.YMax) - r.YMin) / 4;
  int64_t x = r.X, y = r.Y;
  // With a range of 0 to 65535 the quarter is 16383: north needs y below 16383, south y above
  // 49152.
  states[4] = y < r.YMin + yQuarter;
  states[5] = y > r.YMax - yQuarter;
  states[6] = x < r.XMin + xQuarter;
  states[7] = x > r.XMax - xQuarter;
}

void ApplyJoystickStates(const int32_t states[JOYSTICK_SOURCE_COUNT]) {
  for (int k = 0; k < JOYSTICK_SOURCE_COUNT; ++k) {
    if (states[k])
      LatchTriggerSource(SOURCE_INDEX_JOYSTICK_FIRST + k);
    else
      TriggerSourceEntry(SOURCE_INDEX_JOYSTICK_FIRST + k) = 0;
  }
}

void ClearJoystickStates() {
  for (int k = 0; k < JOYSTICK_SOURCE_COUNT; ++k) TriggerSourceEntry(SOURCE_INDEX_JOYSTICK_FIRST + k) = 0;
}
