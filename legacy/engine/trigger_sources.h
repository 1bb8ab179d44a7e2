// The current state of every outside trigger source, one entry per trigger source code 1..59,
// with the previous states and the toggle latches beside it.
#pragma once
#include <cstdint>

#include "legacy/settings/configuration.h"

constexpr int TRIGGER_SOURCE_COUNT = 59;

enum TriggerSourceCode : uint8_t {
  TRIGGER_OWN_LEVEL = 0,
  TRIGGER_LEVEL_FIRST = 1,  // 1..8: level detection of channel 1..8
  TRIGGER_ANY_CHANNEL = 9,
  TRIGGER_ANY_KEY = 10,
  TRIGGER_F1_KEY = 11,  // 11..18: F1..F8
  TRIGGER_BUTTON1 = 19,
  TRIGGER_CHANNEL_BUTTON = 23,
  TRIGGER_PERMANENT = 24,
  TRIGGER_INTERVAL_TIMER = 25,
  TRIGGER_TIME_PROGRAM_FIRST = 26,  // 26..33
  TRIGGER_PLAY_BUTTON = 22,
  TRIGGER_DIO_FIRST = 34,  // 34..41: DIO bit 0..7
  TRIGGER_OWN_MARKER = 42,
  TRIGGER_MARKER_FIRST = 43,  // 43..50: LSB marker of channel 1..8
  TRIGGER_JOYSTICK_B1 = 51,    // 51..54: joystick buttons 1..4
  TRIGGER_JOYSTICK_NORTH = 55,
  TRIGGER_JOYSTICK_SOUTH = 56,
  TRIGGER_JOYSTICK_WEST = 57,
  TRIGGER_JOYSTICK_EAST = 58,
};

extern int32_t gTriggerSources[TRIGGER_SOURCE_COUNT];
extern int32_t gTriggerSourcesPrevious[TRIGGER_SOURCE_COUNT];
extern int32_t gTriggerSourceToggles[TRIGGER_SOURCE_COUNT];

inline int32_t& TriggerSourceEntry(int code) { return gTriggerSources[code - 1]; }
inline int32_t& TriggerSourceToggle(int code) { return gTriggerSourceToggles[code - 1]; }

// A source takes a new state; on a rising edge (0 before, set now) its toggle latch flips.
void SetTriggerSourceState(int code, int32_t state);

// A source goes on: its previous state moves on, and from off its toggle latch flips.
void LatchTriggerSource(int code);

// Empties the three tables.
void ClearTriggerSources();

// A key pressed or released while monitoring drives the "any key" source, F1..F8 also their
// own; other keys change nothing else. Outside monitoring nothing happens.
void HandleTriggerKeyDown(int virtualKey);
void HandleTriggerKeyUp(int virtualKey);
