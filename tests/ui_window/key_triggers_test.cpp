// Keys and client-area buttons as trigger sources in gTriggerFlags.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/block_processing.h"
#include "settings/configuration.h"
#include "ui/key_triggers.h"

namespace {

// Checks how key presses, key releases and button toggles change gTriggerFlags, without a window
// or messages. Each test passes a key code with the KEY_CODES table, then reads two values per
// source: a state that follows the key, and a latch that flips on every press. All tests work on
// the same global array, so the fixture clears it first.
constexpr int VK_A = 'A', VK_B = 'B', VK_X = 'X';
// Trigger keys 1 and 3 are both "A" (two keys may share a code), key 2 is "B".
constexpr int KEY_CODES[TRIGGER_KEY_COUNT] = {VK_A, VK_B, VK_A, 0, 0, 0, 0, 0};

// Sources are numbered from 1, the entries from 0.
int State(int source) { return TriggerSourceEntry(source - 1); }
int Toggle(int source) { return TriggerToggleEntry(source - 1); }

class KeyTriggerTest : public ::testing::Test {
 protected:
  // Latches outlive a release, so one left at 1 would make the next test's first press read 0.
  void SetUp() override { std::memset(gTriggerFlags, 0, sizeof gTriggerFlags); }
};

TEST_F(KeyTriggerTest, HeldKeyStaysOnWhileAutoRepeatFlipsItsLatch) {
  PressTriggerKey(VK_A, KEY_CODES);
  EXPECT_EQ(State(TRIGGER_ANY_KEY), 1);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 0), 1);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 1), 0);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 2), 1);
  EXPECT_EQ(Toggle(TRIGGER_KEY_FIRST + 0), 1);
  PressTriggerKey(VK_A, KEY_CODES);  // auto-repeat
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 0), 1);
  EXPECT_EQ(Toggle(TRIGGER_KEY_FIRST + 0), 0);
  EXPECT_EQ(Toggle(TRIGGER_ANY_KEY), 0);
  // The third press brings the latch back to 1 (1, 0, 1), so the checks below can tell a kept
  // latch from a cleared one.
  PressTriggerKey(VK_A, KEY_CODES);
  ReleaseTriggerKey(VK_A, KEY_CODES);
  EXPECT_EQ(State(TRIGGER_ANY_KEY), 0);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 0), 0);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 2), 0);
  EXPECT_EQ(Toggle(TRIGGER_KEY_FIRST + 0), 1) << "the latch stays after the release";
  EXPECT_EQ(Toggle(TRIGGER_ANY_KEY), 1);
}

TEST_F(KeyTriggerTest, OtherKeysOnlyDriveAnyKeyAndReleaseLeavesOthersHeld) {
  PressTriggerKey(VK_B, KEY_CODES);
  PressTriggerKey(VK_X, KEY_CODES);
  EXPECT_EQ(State(TRIGGER_ANY_KEY), 1);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 1), 1);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 0), 0);
  ReleaseTriggerKey(VK_X, KEY_CODES);
  // Any release clears the any-key entry, even though B is still held; held keys are not counted.
  EXPECT_EQ(State(TRIGGER_ANY_KEY), 0);
  EXPECT_EQ(State(TRIGGER_KEY_FIRST + 1), 1);
  // Code 0 (no key assigned) never matches a real key.
  for (int k = 3; k < TRIGGER_KEY_COUNT; ++k) EXPECT_EQ(State(TRIGGER_KEY_FIRST + k), 0);
}

TEST_F(KeyTriggerTest, TriggerAndChannelButtonsFlipTheirOwnEntries) {
  // Button 12 drives TRIGGER_BUTTON2, and the call returns the new state.
  EXPECT_EQ(ToggleTriggerButtonSource(12), 1);
  EXPECT_EQ(State(TRIGGER_BUTTON2), 1);
  EXPECT_EQ(State(TRIGGER_BUTTON1), 0);
  EXPECT_EQ(ToggleTriggerButtonSource(12), 0);
  EXPECT_EQ(ToggleChannelButton(7), 1);
  EXPECT_EQ(ChannelButtonEntry(7), 1);
  EXPECT_EQ(ChannelButtonEntry(6), 0);
  EXPECT_EQ(gTriggerFlags[152 + TRIGGER_BUTTON2 - 1], 0) << "sources sit behind the buttons";
}

}  // namespace
