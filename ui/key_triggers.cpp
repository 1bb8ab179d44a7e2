/*
 * Writes key and button states into the entries behind TriggerSourceEntry, TriggerToggleEntry and
 * ChannelButtonEntry. Trigger numbers count from 1 and entries from 0, hence the - 1 in the
 * trigger indexes.
 */
#include "ui/key_triggers.h"

#include "engine/block_processing.h"
#include "settings/configuration.h"

void PressTriggerKey(int virtualKey, const int keyCodes[TRIGGER_KEY_COUNT]) {
  TriggerSourceEntry(TRIGGER_ANY_KEY - 1) = 1;
  TriggerToggleEntry(TRIGGER_ANY_KEY - 1) ^= 1;
  for (int k = 0; k < TRIGGER_KEY_COUNT; ++k) {
    // The loop runs on after a match, because several trigger keys may share one code.
    if (keyCodes[k] != virtualKey) continue;
    TriggerSourceEntry(TRIGGER_KEY_FIRST + k - 1) = 1;
    TriggerToggleEntry(TRIGGER_KEY_FIRST + k - 1) ^= 1;
  }
}

void ReleaseTriggerKey(int virtualKey, const int keyCodes[TRIGGER_KEY_COUNT]) {
  TriggerSourceEntry(TRIGGER_ANY_KEY - 1) = 0;
  for (int k = 0; k < TRIGGER_KEY_COUNT; ++k)
    if (keyCodes[k] == virtualKey) TriggerSourceEntry(TRIGGER_KEY_FIRST + k - 1) = 0;
}

int ToggleTriggerButtonSource(int buttonId) {
  // Button 11 gives entry TRIGGER_BUTTON1 - 1, button 13 the entry two further on.
  int32_t& entry = TriggerSourceEntry(TRIGGER_BUTTON1 + buttonId - 11 - 1);
  entry = entry ? 0 : 1;
  return entry;
}

int ToggleChannelButton(int channel) {
  int32_t& entry = ChannelButtonEntry(channel);
  entry = entry ? 0 : 1;
  return entry;
}
