/*
 * Tests the frequency texts of a strip, their spoken form and the caption of a file source. Most
 * tests set the peak bins, the settings and the device state, run one pass of DrawChannelReadouts
 * and then look at what the fixture's hooks recorded. Tracked texts, other texts, memory sounds
 * and voice sounds go to separate lists, so one kind of output cannot be mistaken for another. The
 * snapping and caption formatting functions are also called directly, without the fixture.
 */
#include <string>

#include "common/number_text.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/strip_readouts.h"
#include "readout_fixture.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

namespace {

class FrequencyReadout : public ReadoutFixture {
 protected:
  // The base must run first: it clears gTrackFrequency and sets gTimeNow, from which the peak time
  // is taken. Tests that call SetUp() again between cases get both halves.
  void SetUp() override {
    ReadoutFixture::SetUp();
    gTrackFrequency = 1;
    gCurrentPeakBin[kChannel] = 10;  // 7.5 kHz at 48 kHz over 64
    gTrackedPeakBin[kChannel] = 12;  // 9 kHz
    gTrackedPeakTime[kChannel] = gTimeNow;
    gPeakTrackingFlag[kChannel] = TRACKING_IDLE;
  }
  // The base fixture does not touch the peak bins or the tracking flag, so they are cleared here.
  void TearDown() override {
    gCurrentPeakBin[kChannel] = gTrackedPeakBin[kChannel] = 0;
    gPeakTrackingFlag[kChannel] = TRACKING_IDLE;
    ReadoutFixture::TearDown();
  }
  void Draw() { DrawChannelReadouts(0, kPosition, 0); }
};

struct TrackCase {
  int Track;
  int64_t Age;       // seconds since the tracked peak
  int CurrentBin;
  int32_t RunRate;   // ActualSampleRate; 0: the configured 48 kHz
  char Separator;
  const char* Expected;
};

// Mode 1 reads the current bin and mode 2 the tracked one, 12 x 0.75 = 9.0 kHz. A nonzero run rate
// replaces the configured rate: 250000 / 64 = 3906.25 Hz per bin, so bin 10 lies at 39.06 kHz and
// is shown as 39.
TEST_F(FrequencyReadout, TextOfTheTrackedPeak) {
  const TrackCase cases[] = {
      {1, 0, 10, 0, '.', "7.5 kHz  "},          // one bin is 0.75 kHz: one decimal
      {1, 1, 10, 0, ',', "7,5 kHz  "},          // one second old is still shown
      {2, 0, 10, 0, '.', "9.0 kHz  "},          // 2: the bin of the largest peak
      {1, 2, 10, 0, '.', "                    "},  // stale: blanks
      {1, 0, 0, 0, '.', ""},                    // no peak bin
      {1, 0, 10, 250000, '.', "39 kHz  "},       // run rate: bins of 3.9 kHz keep no decimals
  };
  for (const TrackCase& c : cases) {
    SetUp();
    gTrackFrequency = c.Track;
    // With gTimeNow at 1000, an age of 2 puts the peak at 998, which is already too old to show.
    gTrackedPeakTime[kChannel] = gTimeNow - c.Age;
    gCurrentPeakBin[kChannel] = c.CurrentBin;
    gConfig.ActualSampleRate[0] = c.RunRate;
    gDecimalSeparator = c.Separator;
    Draw();
    ASSERT_EQ(sTrackedTexts.size(), 1u) << c.Expected;
    EXPECT_EQ(sTrackedTexts[0], c.Expected);
  }
  // With tracking off the hook is not called at all, unlike a stale peak, which draws blanks over
  // the old text.
  SetUp();
  gTrackFrequency = 0;
  Draw();
  EXPECT_TRUE(sTrackedTexts.empty());
}

struct SpeakCase {
  uint8_t SayFrequency;
  int32_t Flag;
  int32_t OverloadPending;
  int32_t SayOverload;
  int VoiceLoaded;
  int CurrentBin;
  int32_t RunRate;
  const char* Memory;  // "" none
  int Voice;           // -1 none
  int32_t FlagAfter;
};

// SayFrequency 1 sends the text with whole 0. A value of 3 tries a recorded word first, slot 7 for
// 7.5 kHz, and falls back to the text with whole 1. Bin 20 at 250 kHz is 78.1 kHz, above the last
// word, so no voice call is made. An ended track returns to idle even when the overload sound
// takes its place, but stays ended when SayFrequency is 0.
TEST_F(FrequencyReadout, FrequencyIsSpokenWhenTrackingEnded) {
  const SpeakCase cases[] = {
      {1, TRACKING_ENDED, 0, 0, 0, 10, 0, "7.5 kHz  |0", -1, TRACKING_IDLE},
      {3, TRACKING_ENDED, 0, 0, 1, 10, 0, "", 7, TRACKING_IDLE},             // the one word "7"
      {3, TRACKING_ENDED, 0, 0, 0, 10, 0, "7.5 kHz  |1", 7, TRACKING_IDLE},  // word not loaded
      {3, TRACKING_ENDED, 0, 0, 1, 20, 250000, "78 kHz  |1", -1, TRACKING_IDLE},  // no word above 74
      {1, TRACKING_ON, 0, 0, 0, 10, 0, "", -1, TRACKING_ON},
      {1, TRACKING_ENDED, 1, 1, 0, 10, 0, "", -1, TRACKING_IDLE},  // the overload sound goes first
      {1, TRACKING_ENDED, 1, 0, 0, 10, 0, "7.5 kHz  |0", -1, TRACKING_IDLE},
      {0, TRACKING_ENDED, 0, 0, 0, 10, 0, "", -1, TRACKING_ENDED},
  };
  for (const SpeakCase& c : cases) {
    SetUp();
    gDecimalSeparator = ',';  // the spoken text keeps its point
    MonitorEntry& m = gMonitorSettings.Channel[kChannel];
    m.SayFrequency = c.SayFrequency;
    m.SayOverload = c.SayOverload;
    gOverloadSoundPending = c.OverloadPending;
    gPeakTrackingFlag[kChannel] = c.Flag;
    gCurrentPeakBin[kChannel] = c.CurrentBin;
    gConfig.ActualSampleRate[0] = c.RunRate;
    // Must follow SetUp, which sets the result back to 0. A word that fails to load is still
    // recorded as tried, so such a case expects both a voice and a memory sound.
    sVoiceResult = c.VoiceLoaded;
    Draw();
    const std::string label = std::to_string(c.SayFrequency) + "/" + std::to_string(c.Flag);
    if (*c.Memory) {
      ASSERT_EQ(sMemorySounds.size(), 1u) << label;
      EXPECT_EQ(sMemorySounds[0], c.Memory) << label;
    } else {
      EXPECT_TRUE(sMemorySounds.empty()) << label;
    }
    if (c.Voice >= 0) {
      ASSERT_EQ(sVoiceSounds.size(), 1u) << label;
      EXPECT_EQ(sVoiceSounds[0], c.Voice) << label;
    } else {
      EXPECT_TRUE(sVoiceSounds.empty()) << label;
    }
    EXPECT_EQ(gPeakTrackingFlag[kChannel], c.FlagAfter) << label;
  }
}

TEST_F(FrequencyReadout, HeterodyneFrequencyInTheCaptionLine) {
  gTrackFrequency = 0;
  gMonitorSettings.Channel[kChannel].Mode = 4;
  gMonitorSettings.Channel[kChannel].CenterFrequency = 40050;  // the oscillator runs at 100 Hz steps
  Draw();
  auto texts = TextsAt(kStripX + 483, kStripY - STRIP_TITLE_HEIGHT - 1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, "40.0 kHz ");

  // Clears the recorded texts, or the one drawn above would still be found. It also turns tracking
  // on again, which does no harm because tracked texts go to their own list.
  SetUp();
  gMonitorSettings.Channel[kChannel].Mode = 4;
  SetColumns(2);  // gReadoutX 238: no room
  Draw();
  EXPECT_TRUE(TextsAt(kStripX + 483, kStripY - STRIP_TITLE_HEIGHT - 1).empty());

  SetUp();
  gMonitorSettings.Channel[kChannel].Mode = 3;
  Draw();
  EXPECT_TRUE(TextsAt(kStripX + 483, kStripY - STRIP_TITLE_HEIGHT - 1).empty());
}

// The step is the rate divided by the table length, 100 Hz in the first three lines: 48000 / 480,
// 44100 / 441 and 250000 / 2500. The halfway value 40050 goes down to 40000. A length of 0 gives
// no step, and the frequency comes back unchanged.
TEST(ToneFrequency, SnapsToWholeStepsOfTheTable) {
  EXPECT_EQ(SnapToneFrequency(40050, 48000, 480), 40000);
  EXPECT_EQ(SnapToneFrequency(40050, 44100, 441), 40000);
  EXPECT_EQ(SnapToneFrequency(12345, 250000, 2500), 12300);
  EXPECT_EQ(SnapToneFrequency(12345, 250000, 0), 12345);
}

struct CaptionCase {
  const char* Path;
  int Folder, Number, Count;
  double Seconds;
  const char* Expected;
};

// The name is the part after the last backslash, and the place in brackets appears for a folder
// only. Minutes are written once there are any: 65.5 s is 1:05.500, but 5.25 s is just 5.250.
TEST(FileSourceCaption, NameFolderPlaceAndPosition) {
  const CaptionCase cases[] = {
      {"C:\\data\\bats.wav", 0, 0, 0, 65.5, "bats.wav 1:05.500"},
      {"C:\\data\\night", 1, 3, 12, 5.25, "night [3/12] 5.250"},
      {"C:\\data\\bats.wav", 0, 0, 0, -0.5, "bats.wav -0.500"},  // frames still queued ahead
  };
  for (const CaptionCase& c : cases) {
    char text[256];
    FormatFileSourceCaption(c.Path, c.Folder, c.Number, c.Count, c.Seconds, text, sizeof text);
    EXPECT_STREQ(text, c.Expected);
  }
}

TEST_F(FrequencyReadout, FileSourceCaptionOfAFolderDevice) {
  gTrackFrequency = 0;
  DeviceState& d = gDeviceStates[0];
  d.DeviceType = WAV_FILE_FOLDER;
  // The slot differs from the device index on purpose: 16000 / 8000 gives the expected 2.000,
  // while the 48000 Hz of slot 0 would give 0.333.
  d.ConfigSlot = 1;
  d.SourcePosition = 16000;
  gConfig.SampleRate[1] = 8000;
  std::snprintf(gConfig.WavSourcePath[1], sizeof gConfig.WavSourcePath[1], "D:\\field\\x.wav");
  gWavFolderFileNumber = 2;
  gWavFolderFileCount = 5;
  Draw();
  auto texts = TextsAt(gStripLeft + kStripX + 5, kStripY + 5);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, "x.wav [2/5] 2.000");
  // The fixture does not reset these two counters, so the test does it.
  gWavFolderFileNumber = gWavFolderFileCount = 0;

  SetUp();
  gTrackFrequency = 0;
  gDeviceStates[0].DeviceType = SOUND_CARD;
  Draw();
  EXPECT_TRUE(TextsAt(gStripLeft + kStripX + 5, kStripY + 5).empty());
}

}  // namespace
