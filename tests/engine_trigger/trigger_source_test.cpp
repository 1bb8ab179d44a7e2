// Which table entry drives a channel: toggle and invert rules per source, the channel
// button, the per-channel digital inputs, the one-shot manual trigger; the caption's
// recording text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/engine_trigger/trigger_fixture.h"

namespace {

// Each row sets a single flag and expects a state for channel 2, counted from 0. Source codes
// count from 1 while the table counts from 0, so code 11 reads entry S + 10, or T + 10 when its
// toggle rule applies. Code 0 means the channel's own level.
struct SourceCase {
  const char* name;
  uint8_t source;
  int32_t toggle;
  int32_t invert;
  // A raw index that already includes its base, so a row can set the level, latch or channel
  // button area on purpose and show which one the source reads.
  int entry;        // gTriggerFlags index set
  int32_t value;
  int32_t expected;
};

TEST_F(TriggerTest, SourceStateFollowsToggleAndInvertRules) {
  const int T = TRIGGER_TOGGLE_BASE, S = TRIGGER_SOURCE_BASE;
  const SourceCase cases[] = {
      {"own level", 0, 0, 0, S + 2, 1, 1},  // channel 2
      {"own level, toggle ignored", 0, 1, 0, T + 2, 1, 0},
      {"channel 1 level, invert ignored", 1, 0, 1, S + 0, 0, 0},
      {"only the low byte counts", 1, 0, 0, S + 0, 0x100, 0},
      {"any channel is no toggle source", 9, 1, 0, S + 8, 1, 1},
      {"key 1 held", 11, 0, 0, S + 10, 1, 1},
      {"key 1 toggled on", 11, 1, 0, T + 10, 1, 1},
      {"key 1 toggle reads the latch only", 11, 1, 0, S + 10, 1, 0},
      {"key is not invertible", 11, 0, 1, S + 10, 0, 0},
      {"button1 ignores toggle", 19, 1, 0, S + 18, 1, 1},
      {"permanent ignores invert", 24, 0, 1, S + 23, 1, 1},
      {"time program ignores toggle", 27, 1, 0, S + 26, 1, 1},
      {"DIO bit 0 inverted, line low", 35, 0, 1, S + 34, 0, 1},
      {"DIO bit 0 inverted, line high", 35, 0, 1, S + 34, 1, 0},
      {"DIO bit 0 toggled and inverted", 35, 1, 1, T + 34, 1, 0},
      {"joystick east inverted", 65, 0, 1, S + 64, 0, 1},
      {"call class toggled", 56, 1, 0, T + 55, 1, 1},
      {"channel button of this channel", 23, 0, 0, CHANNEL_BUTTON_BASE + 2, 1, 1},
      {"channel button of another channel", 23, 0, 0, CHANNEL_BUTTON_BASE + 1, 1, 0},
      {"own marker input", 43, 0, 0, S + 43 + 2, 1, 1},
      {"marker input of channel 1", 44, 0, 0, S + 43, 1, 1},
  };
  for (const SourceCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Clearing the whole table leaves the row's flag as the one nonzero entry; a leftover from an
    // earlier row could otherwise produce the expected 1.
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gConfig.TriggerSource[2] = k.source;
    gConfig.Toggle[2] = k.toggle;
    gConfig.Invert[2] = k.invert;
    gTriggerFlags[k.entry] = k.value;
    EXPECT_EQ(ReadChannelTriggerState(2), k.expected);
  }
}

TEST_F(TriggerTest, PerChannelDigitalInputsAndTheManualTrigger) {
  // A key source whose own entry stays 0, so a 1 below must come from the per-channel input or the
  // manual trigger.
  gConfig.TriggerSource[3] = TRIGGER_KEY_FIRST;
  TriggerSourceEntry(SOURCE_INDEX_DIO_FIRST + 3) = 1;
  EXPECT_EQ(ReadChannelTriggerState(3), 0);
  gDigitalInputPerChannel = 1;
  EXPECT_EQ(ReadChannelTriggerState(3), 1) << "input line 3 drives channel 4";
  EXPECT_EQ(ReadChannelTriggerState(2), 0);
  gDigitalInputPerChannel = 0;
  gChannelStates[3].ManualTrigger = 1;
  EXPECT_EQ(ReadChannelTriggerState(3), 1);
  // Reading the state also clears the flag, so a second read for the same channel gives 0.
  EXPECT_EQ(gChannelStates[3].ManualTrigger, 0) << "one shot";
  EXPECT_EQ(ReadChannelTriggerState(3), 0);
}

TEST_F(TriggerTest, GatesReadTheTableEntryOfTheirSourceCode) {
  EXPECT_EQ(IsTriggerGateOpen(0, 0), 1) << "no gate";
  EXPECT_EQ(IsTriggerGateOpen(0, 1), 1);
  EXPECT_EQ(IsTriggerGateOpen(TRIGGER_SOURCE_COUNT + 10, 0), 1) << "a code past the table is no gate";
  // The low byte of 0x201 is 1 and that of 0x200 is 0, so the first opens the gate and the second
  // does not, though both values are nonzero. The second argument inverts the result for a real
  // gate but leaves "no gate" open.
  TriggerSourceEntry(TRIGGER_DIO_FIRST - 1) = 0x201;
  EXPECT_EQ(IsTriggerGateOpen(TRIGGER_DIO_FIRST, 0), 1);
  EXPECT_EQ(IsTriggerGateOpen(TRIGGER_DIO_FIRST, 1), 0);
  TriggerSourceEntry(TRIGGER_DIO_FIRST - 1) = 0x200;
  EXPECT_EQ(IsTriggerGateOpen(TRIGGER_DIO_FIRST, 0), 0) << "only the low byte counts";
}

TEST_F(TriggerTest, RecordingCaptionShowsNameAndSecondsWhileTheHoldRuns) {
  MakeDevice(2, {0, 1});
  ChannelState& s = gChannelStates[0];
  std::snprintf(s.FilePath, sizeof s.FilePath, "C:\\data\\Bat1\\rec001.wav");
  // 72000 samples shown as 1.5 s correspond to 48000 per second. Shared between two channels they
  // last 0.75 s, shown as 0.8.
  s.SamplesWritten = 72000;
  char text[TRIGGER_TEXT_BUFFER_SIZE];
  FormatRecordingCaption(0, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string(13, ' ')) << "no hold, no recording text";
  s.HoldCountdown = 1;
  FormatRecordingCaption(0, text, sizeof text);
  EXPECT_EQ(std::string(text), "rec001.wav (1.5 s)      " + std::string(6, ' '));
  gMultichannelFile = 1;  // the samples of both channels
  FormatRecordingCaption(0, text, sizeof text);
  EXPECT_EQ(std::string(text).substr(0, 18), "rec001.wav (0.8 s)");
  std::snprintf(s.FilePath, sizeof s.FilePath, "C:\\data\\a_much_longer_recording_name.wav");
  FormatRecordingCaption(0, text, sizeof text);
  // The long name is not cut: its 40 characters with the seconds are kept whole and six spaces
  // still follow.
  EXPECT_EQ(std::string(text), "a_much_longer_recording_name.wav (0.8 s)      ");
}

}  // namespace
