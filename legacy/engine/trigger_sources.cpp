/*
 * Keeps the state, previous state and toggle latch of each source in three parallel tables,
 * indexed by source code minus 1, so code 0 has no entry. Sources set through
 * SetTriggerSourceState flip their latch on a rising edge only, while key presses write state and
 * latch directly and leave the previous state alone.
 */
#include "legacy/engine/trigger_sources.h"

#include <cstring>

#include "legacy/engine/monitoring_state.h"

int32_t gTriggerSources[TRIGGER_SOURCE_COUNT];
int32_t gTriggerSourcesPrevious[TRIGGER_SOURCE_COUNT];
int32_t gTriggerSourceToggles[TRIGGER_SOURCE_COUNT];

namespace {

constexpr int VIRTUAL_KEY_F1 = 112;
constexpr int FUNCTION_KEY_SOURCES = 8;

// The source code of an F1..F8 key, 0 for any other key.
int FunctionKeySource(int virtualKey) {
  const int index = virtualKey - VIRTUAL_KEY_F1;
  return index >= 0 && index < FUNCTION_KEY_SOURCES ? TRIGGER_F1_KEY + index : 0;
}

void PressSource(int code) {
  TriggerSourceEntry(code) = 1;
  TriggerSourceToggle(code) ^= 1;
}

}  // namespace

void SetTriggerSourceState(int code, int32_t state) {
  int32_t& previous = gTriggerSourcesPrevious[code - 1];
  previous = TriggerSourceEntry(code);
  TriggerSourceEntry(code) = state;
  // Only the low byte decides on or off, so 0x100 counts as off. A second latch in a row finds 1
  // as the previous state and flips nothing.
  if ((state & 0xFF) && !(previous & 0xFF)) TriggerSourceToggle(code) ^= 1;
}

void LatchTriggerSource(int code) { SetTriggerSourceState(code, 1); }

void ClearTriggerSources() {
  std::memset(gTriggerSources, 0, sizeof gTriggerSources);
  std::memset(gTriggerSourcesPrevious, 0, sizeof gTriggerSourcesPrevious);
  std::memset(gTriggerSourceToggles, 0, sizeof gTriggerSourceToggles);
}

void HandleTriggerKeyDown(int virtualKey) {
  if (!gMonitoring) return;
  // Every auto-repeat of a held key flips the toggles again.
  PressSource(TRIGGER_ANY_KEY);
  if (const int code = FunctionKeySource(virtualKey)) PressSource(code);
}

// The latches keep their value on release; only the next press flips them.
void HandleTriggerKeyUp(int virtualKey) {
  if (!gMonitoring) return;
  TriggerSourceEntry(TRIGGER_ANY_KEY) = 0;
  if (const int code = FunctionKeySource(virtualKey)) TriggerSourceEntry(code) = 0;
}
