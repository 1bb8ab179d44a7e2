// The joystick trigger sources: four button pairs and four directions (entries 57..64).
#pragma once
#include <cstdint>

constexpr int SOURCE_INDEX_JOYSTICK_FIRST = 57;  // buttons 1|5 .. 4|8, then N, S, W, E
constexpr int JOYSTICK_SOURCE_COUNT = 8;

struct JoystickReading {
  uint32_t X, Y;
  uint32_t Buttons;  // bit k: button k + 1 pressed
  uint32_t XMin, XMax, YMin, YMax;  // the device's current ranges
};

// The eight source states of a reading: buttons 1|5, 2|6, 3|7, 4|8, then north (y below the
// first quarter of the range), south (above the last quarter), west and east the same on x.
// The quarters use integer division; a position exactly on a quarter point is not active.
void ComputeJoystickStates(const JoystickReading& reading, int32_t states[JOYSTICK_SOURCE_COUNT]);

// Active sources are latched; inactive ones only get state 0 (previous state and latch stay).
void ApplyJoystickStates(const int32_t states[JOYSTICK_SOURCE_COUNT]);
// Every joystick source to state 0 (no joystick).
void ClearJoystickStates();
