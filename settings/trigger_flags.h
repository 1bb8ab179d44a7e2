// The trigger table: one array in four parts, indexed by the source index e (trigger source
// code - 1; the channel itself for code 0): channel buttons 0..7, toggle latches 8 + e,
// previous states 80 + e and current states 152 + e. Only the low byte of an entry counts.
#pragma once
#include <cstdint>

constexpr int TRIGGER_FLAG_COUNT = 224;
extern int32_t gTriggerFlags[TRIGGER_FLAG_COUNT];
