// Keys and client-area trigger buttons as trigger sources: their entries in gTriggerFlags.
#pragma once
#include <cstdint>

constexpr int TRIGGER_KEY_COUNT = 8;

// Key down: "any key" and every trigger key with that virtual-key code become 1 and their
// toggle latches flip (also on auto-repeat). keyCodes: the codes of trigger keys 1..8.
void PressTriggerKey(int virtualKey, const int keyCodes[TRIGGER_KEY_COUNT]);
// Key up: "any key" and the matching keys become 0; the latches stay.
void ReleaseTriggerKey(int virtualKey, const int keyCodes[TRIGGER_KEY_COUNT]);

// Client-area buttons 11..13 ("button1".."button3"): flips the source; returns the new state.
int ToggleTriggerButtonSource(int buttonId);
// Buttons 18..25: flips channel c's channel-button state; returns the new state.
int ToggleChannelButton(int channel);
