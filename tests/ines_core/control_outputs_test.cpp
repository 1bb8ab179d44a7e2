// The control outputs' state words and texts: which action each state change makes due, and
// the text it sends with its appended path and channel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy/engine/control_outputs.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/control_output_state.h"
#include "legacy/settings/defaults.h"

namespace {

// Exercises the control outputs through the shared globals the program itself uses: the settings
// in gCtrlOutSettings, the state words in gControlOutputs and the hook in gRoadHooks.
// StepControlOutputState turns a channel's on or off into the action now due, and
// BuildControlOutputText turns a due action into the text to send. The fixture puts the globals
// into a known state before a test and restores the settings afterwards, so the tests do not
// depend on their order. Within one test the order of steps matters, because the state words carry
// over from step to step.
class ControlOutputStateTest : public ::testing::Test {
 protected:
  // The copy must come first, since the reset overwrites the settings it is meant to keep.
  void SetUp() override {
    saved_ = gCtrlOutSettings;
    ResetControlOutputSettings();
    InitControlOutputMasks();
  }
  // Runs after a failed ASSERT as well, so an early exit from a test still restores the settings
  // and drops a hook the test installed.
  void TearDown() override {
    gCtrlOutSettings = saved_;
    gControlOutputs = ControlOutputState{};
    ResetRoadHooks();
  }
  CtrlOutSettings saved_{};
};

// The rows build on each other. Channel 2 going on is due a start, its repeat is due nothing, and
// channel 5 starts independently while 2 is still on. Channel 7 was never on, so its off ends
// nothing; 8 and -1 lie outside the channels and are ignored.
TEST_F(ControlOutputStateTest, EachEdgeMakesItsActionDueOnce) {
  gCtrlOutSettings.Action = CTRL_OUT_RUN_EXE;
  const struct {
    int Channel, On;
    ControlOutputDue Due;
  } steps[] = {
      {2, 1, CONTROL_START_DUE}, {2, 1, CONTROL_NOTHING_DUE}, {5, 1, CONTROL_START_DUE},
      {2, 0, CONTROL_END_DUE},   {2, 0, CONTROL_NOTHING_DUE}, {7, 0, CONTROL_NOTHING_DUE},
      {5, 0, CONTROL_END_DUE},   {8, 1, CONTROL_NOTHING_DUE}, {-1, 1, CONTROL_NOTHING_DUE},
  };
  for (const auto& s : steps)
    EXPECT_EQ(StepControlOutputState(s.Channel, s.On), s.Due) << "channel " << s.Channel << " on " << s.On;
  // Channels 2 and 5 have both gone off again, and the ignored 8 and -1 must not have left a bit
  // behind.
  EXPECT_EQ(gControlOutputs.State, 0u);
}

TEST_F(ControlOutputStateTest, ActionNoneStillTracksTheStateSoALaterActionStartsNothingTwice) {
  EXPECT_EQ(StepControlOutputState(3, 1), CONTROL_NOTHING_DUE);
  // One bit a channel: channel 3 on, and nothing else, gives 8.
  EXPECT_EQ(gControlOutputs.State, 1u << 3);
  gCtrlOutSettings.Action = CTRL_OUT_DDE_POKE;
  EXPECT_EQ(StepControlOutputState(3, 1), CONTROL_NOTHING_DUE) << "already on";
  EXPECT_EQ(StepControlOutputState(3, 0), CONTROL_END_DUE);
  // Both words are filled so that the zeros checked below can only come from the reset.
  gControlOutputs.State = gControlOutputs.Previous = 0xFF;
  ResetControlOutputSettings();
  EXPECT_EQ(gControlOutputs.State, 0u) << "the defaults clear the state words";
  EXPECT_EQ(gControlOutputs.Previous, 0u);
}

TEST_F(ControlOutputStateTest, TextsCarryTheAppendsTheFlagsAsk) {
  // Start and End hold different texts, so a case also shows that the due action picks the right
  // one.
  std::strcpy(gCtrlOutSettings.Start, "C:\\Tools\\lamp.exe on");
  std::strcpy(gCtrlOutSettings.End, "Lamp;main;light;off");
  const char* path = "C:\\Nächte 2026\\Grand Café ü\\T0000001.WAV";
  const struct {
    const char* Name;
    int32_t Action, Flags;
    ControlOutputDue Due;
    std::string Text;
  } cases[] = {
      {"program, path and channel", CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_FILE_NAME | CTRL_OUT_APPEND_CHANNEL,
       CONTROL_START_DUE, std::string("C:\\Tools\\lamp.exe on \"") + path + "\" 2"},
      {"program, channel only", CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_CHANNEL, CONTROL_START_DUE,
       "C:\\Tools\\lamp.exe on 2"},
      {"poke, path unquoted", CTRL_OUT_DDE_POKE, CTRL_OUT_APPEND_FILE_NAME, CONTROL_END_DUE,
       std::string("Lamp;main;light;off ") + path},
      {"execute, nothing appended", CTRL_OUT_DDE_EXECUTE, TRIGGER_STATE_FLAG, CONTROL_END_DUE, "Lamp;main;light;off"},
      {"nothing due", CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_CHANNEL, CONTROL_NOTHING_DUE, ""},
  };
  for (const auto& c : cases) {
    gCtrlOutSettings.Action = c.Action;
    gCtrlOutSettings.Flags = c.Flags;
    char text[CONTROL_COMMAND_SIZE];
    // Building succeeds with an empty text when nothing is due; false is kept for a text that does
    // not fit.
    ASSERT_TRUE(BuildControlOutputText(gCtrlOutSettings, c.Due, path, 2, text, sizeof text)) << c.Name;
    EXPECT_EQ(std::string(text), c.Text) << c.Name;
  }
  // The action is still CTRL_OUT_RUN_EXE from the last case, so only the empty start text can keep
  // the path and channel from being sent alone.
  gCtrlOutSettings.Start[0] = 0;
  gCtrlOutSettings.Flags = CTRL_OUT_APPEND_FILE_NAME | CTRL_OUT_APPEND_CHANNEL;
  char text[CONTROL_COMMAND_SIZE];
  ASSERT_TRUE(BuildControlOutputText(gCtrlOutSettings, CONTROL_START_DUE, path, 2, text, sizeof text));
  EXPECT_STREQ(text, "") << "an empty start text runs nothing, whatever the flags";
}

TEST_F(ControlOutputStateTest, TooLongATextIsRefusedNeverCut) {
  gCtrlOutSettings.Action = CTRL_OUT_RUN_EXE;
  gCtrlOutSettings.Flags = CTRL_OUT_APPEND_FILE_NAME | CTRL_OUT_APPEND_CHANNEL;
  const std::string start(2000, 's');
  // The fixed parts take 2005 characters, so a path of 42 gives 2047, which fills the buffer
  // together with the terminating zero.
  std::strcpy(gCtrlOutSettings.Start, start.c_str());
  // start, blank, quote, path, quote, blank, "3": 2000 + 3 + n + 2 characters.
  const std::string fits(2047 - 2005, 'p');
  char text[CONTROL_COMMAND_SIZE];
  ASSERT_TRUE(BuildControlOutputText(gCtrlOutSettings, CONTROL_START_DUE, fits.c_str(), 3, text, sizeof text));
  EXPECT_EQ(std::strlen(text), 2047u);
  // One character more makes 2048. The same buffer still holds the text that fitted, so the empty
  // string checked below proves that a refusal clears it.
  const std::string over = fits + "p";
  EXPECT_FALSE(BuildControlOutputText(gCtrlOutSettings, CONTROL_START_DUE, over.c_str(), 3, text, sizeof text));
  EXPECT_STREQ(text, "");
}

// Kept at namespace scope so that the hook's lambda can reach it without a capture.
std::vector<int> gSwitched;

TEST_F(ControlOutputStateTest, SwitchingOffReachesEveryActiveChannel) {
  int32_t saved[CHANNEL_COUNT];
  // The fixture does not save the active channels, so this test does it itself. The checks below
  // are EXPECT, not ASSERT, so that a failure still reaches the copy back.
  std::memcpy(saved, gConfig.Active, sizeof saved);
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = ch == 1 || ch == 6;
  gSwitched.clear();
  // Packs channel and state into one number: channel 6 switched off is 60, switched on it would be
  // 61.
  gRoadHooks.RunControlOutputAction = [](int channel, int on) { gSwitched.push_back(channel * 10 + on); };
  SwitchOffControlOutputs();
  EXPECT_EQ(gSwitched, (std::vector<int>{10, 60}));
  std::memcpy(gConfig.Active, saved, sizeof saved);
}

}  // namespace
