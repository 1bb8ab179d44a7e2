// Trigger marks of the live display: finding the one under the pointer and dragging it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/channel_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"
#include "ui/mark_positions.h"

namespace {

// One channel strip 100 pixels high at y 50, display area x 10..410.
class MarkPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(gChannelStates, 0, sizeof gChannelStates);
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    gConfig.Active[0] = 1;
    gConfig.FreqRange[0] = gConfig.Rms[0] = gConfig.RejectWind[0] = 0;
    gConfig.DeviceSlot[0] = 0;
    gConfig.SampleRate[0] = 256000;
    gConfig.FftLength = 256;
    gConfig.Enlarge = 1;
    gConfig.FloatFft = 0;
    gChannelStates[0].StripX = 0;
    gChannelStates[0].StripY = 50;
    gStripLeft = 10;
    gStripGap = 398;
    gStripTextX = 0;
    gChannelStripHeight = 100;
    gWaveformScale = 1.0f;
    gAmplitudeScale = 0.0001f;
    gMonitorSettings.Channel[0].Mode = 0;
  }
};

TEST_F(MarkPositionsTest, DraggingTheWaveformMarkSetsALevelWhoseTickLandsUnderThePointer) {
  gConfig.Display = DISPLAY_WAVEFORM;
  gChannelStates[0].ThresholdTick = 10;  // marks at 50 + 50 - 10 + 1 = 91 and 111
  MarkGrab grab = FindMarkNear(200, 92, 3);
  ASSERT_EQ(grab.Kind, MARK_LEVEL_UPPER);
  EXPECT_EQ(grab.Offset, 1);
  MoveGrabbedMark(grab, 77);  // 25 of the 50 half-height pixels above the centre
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, 5000);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 50.0f);
  EXPECT_EQ(GetMarkY(0, MARK_LEVEL_UPPER), 77 - grab.Offset);
  // With a gain of 2 the same pixels mean half the level.
  gWaveformScale = 2.0f;
  MoveGrabbedMark(grab, 77);
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, 2500);
  EXPECT_EQ(GetMarkY(0, MARK_LEVEL_UPPER), 77 - grab.Offset);
  MoveGrabbedMark(grab, -500);
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, LEVEL_FULL_SCALE);
  // The lower tick is not offered with the RMS criterion, no tick with the frequency range.
  gChannelStates[0].ThresholdTick = 10;
  EXPECT_EQ(FindMarkNear(200, 111, 3).Kind, MARK_LEVEL_LOWER);
  gConfig.Rms[0] = 1;
  EXPECT_EQ(FindMarkNear(200, 111, 3).Kind, MARK_NONE);
  gConfig.FreqRange[0] = 1;
  EXPECT_EQ(FindMarkNear(200, 91, 3).Kind, MARK_NONE);
  EXPECT_EQ(FindMarkNear(5, 91, 3).Kind, MARK_NONE) << "left of the display area";
}

TEST_F(MarkPositionsTest, FrequencyMarksStayOrderedAndBelowHalfTheRows) {
  gConfig.Display = DISPLAY_SPECTROGRAM;
  gChannelStates[0].LowerBin = 20;  // y 131
  gChannelStates[0].UpperBin = 60;  // y 91
  MarkGrab lower = FindMarkNear(200, 131, 3);
  ASSERT_EQ(lower.Kind, MARK_FREQ_LOWER);
  MoveGrabbedMark(lower, 101);  // row 50: 256000 * 50 / 256 Hz
  EXPECT_EQ(gChannelStates[0].LowerBin, 50);
  EXPECT_FLOAT_EQ(gConfig.TriggerFreqLow[0], 50000.0f);
  MoveGrabbedMark(lower, 60);  // above the upper mark: just below it
  EXPECT_EQ(gChannelStates[0].LowerBin, 59);
  MoveGrabbedMark(lower, 500);
  EXPECT_EQ(gChannelStates[0].LowerBin, 0);
  EXPECT_FLOAT_EQ(gConfig.TriggerFreqLow[0], 0.0f);
  MarkGrab upper = FindMarkNear(200, 91, 3);
  ASSERT_EQ(upper.Kind, MARK_FREQ_UPPER);
  MoveGrabbedMark(upper, -1000);
  EXPECT_EQ(gChannelStates[0].UpperBin, 128) << "at most FftLength x Enlarge / 2";
  EXPECT_FLOAT_EQ(gConfig.TriggerFreqHigh[0], 128000.0f);
}

TEST_F(MarkPositionsTest, HeterodyneCentreSnapsToTheOscillatorStep) {
  gConfig.Display = DISPLAY_SPECTROGRAM;
  gConfig.SampleRate[0] = 250000;
  gChannelStates[0].LowerBin = 1;
  gChannelStates[0].UpperBin = 2;
  gChannelStates[0].MonitorCentreRow = 40;  // y 111
  EXPECT_EQ(FindMarkNear(200, 111, 3).Kind, MARK_NONE) << "only in heterodyne mode";
  gMonitorSettings.Channel[0].Mode = 4;
  MarkGrab grab = FindMarkNear(200, 111, 3);
  ASSERT_EQ(grab.Kind, MARK_HETERODYNE);
  MoveGrabbedMark(grab, 108);  // row 43: 250000 * 43 / 256 = 41992 Hz
  EXPECT_EQ(gChannelStates[0].MonitorCentreRow, 43);
  EXPECT_EQ(gMonitorSettings.Channel[0].CenterFrequency, 41900);
}

TEST_F(MarkPositionsTest, EnergyAndEntropyMarksCountFromTheStripBottom) {
  gConfig.Display = DISPLAY_ENERGY;
  gChannelStates[0].TriggerThreshold = 3000;  // 30 pixels: y 121
  gConfig.EntropyLimit[0] = 0.8f;             // 80 pixels: y 71
  SetChannelMarkTicks(0);
  MarkGrab energy = FindMarkNear(200, 121, 3);
  ASSERT_EQ(energy.Kind, MARK_ENERGY);
  MoveGrabbedMark(energy, 101);  // 50 pixels of 100 at 0.0001 per unit: 5000
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, 5000);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 50.0f);
  gConfig.FreqRange[0] = gConfig.FloatFft = 1;
  MoveGrabbedMark(energy, 101);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 5.0f);
  MoveGrabbedMark(energy, 400);
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, 0);
  MarkGrab entropy = FindMarkNear(200, 72, 3);
  ASSERT_EQ(entropy.Kind, MARK_ENTROPY);
  MoveGrabbedMark(entropy, 127);  // 25 of 100 pixels
  EXPECT_FLOAT_EQ(gConfig.EntropyLimit[0], 0.25f);
  gConfig.RejectWind[0] = 1;
  MoveGrabbedMark(entropy, 112);
  EXPECT_FLOAT_EQ(gConfig.RwEntropy[0], 0.40f);
  EXPECT_FLOAT_EQ(gConfig.EntropyLimit[0], 0.25f);
}

// The set-up once drew the waveform mark at threshold x H x 0.0005 / gain, a height that is
// neither where the trace crosses the threshold (full scale at H / 2 x gain) nor where a drag
// puts the mark; a press on the drawn mark then missed it. Set-up and drag now share one
// formula, the trace's.
TEST_F(MarkPositionsTest, SetUpPutsEachMarkWhereAPressFindsItAndADropLeavesIt) {
  struct Case {
    const char* Name;
    DisplayModeCode Display;
    int Channel, StripY, Height;
    float WaveformScale, AmplitudeScale;
    int32_t Threshold;
    float EntropyLimit;
    uint8_t RejectWind;
    MarkKind Kind;
    int ExpectedY;
  } cases[] = {
      // 100 high at y 50, gain 2: 25 % is 50 / 2 * 2 * 0.25 = 25 pixels over the centre.
      {"waveform upper", DISPLAY_WAVEFORM, 0, 50, 100, 2.0f, 0.0001f, 2500, 0, 0, MARK_LEVEL_UPPER, 76},
      {"waveform lower", DISPLAY_WAVEFORM, 0, 50, 100, 2.0f, 0.0001f, 2500, 0, 0, MARK_LEVEL_LOWER, 126},
      // Channel 3, an odd height: 101 * 0.5 * 1 * 0.4 = 20.2 -> 20.
      {"waveform channel 3", DISPLAY_WAVEFORM, 2, 300, 101, 1.0f, 0.0001f, 4000, 0, 0, MARK_LEVEL_UPPER, 331},
      // 80 high, range 50 (1 / 5000): 2000 * 80 * 0.0002 = 32 pixels over the bottom.
      {"energy", DISPLAY_ENERGY, 1, 200, 80, 1.0f, 0.0002f, 2000, 0, 0, MARK_ENERGY, 249},
      {"entropy", DISPLAY_ENERGY, 1, 200, 80, 1.0f, 0.0002f, 2000, 0.25f, 0, MARK_ENTROPY, 261},
      // With wind and rain rejection the mark shows that limit (RwEntropy 0.5: 40 pixels).
      {"entropy, wind", DISPLAY_ENERGY, 1, 200, 80, 1.0f, 0.0002f, 2000, 0.25f, 1, MARK_ENTROPY, 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::memset(gChannelStates, 0, sizeof gChannelStates);
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    gConfig.Active[c.Channel] = 1;
    gConfig.Display = c.Display;
    gConfig.Rms[c.Channel] = gConfig.FreqRange[c.Channel] = 0;
    gConfig.RejectWind[c.Channel] = c.RejectWind;
    gConfig.EntropyLimit[c.Channel] = c.EntropyLimit;
    gConfig.RwEntropy[c.Channel] = 0.5f;
    gChannelStripHeight = c.Height;
    gWaveformScale = c.WaveformScale;
    gAmplitudeScale = c.AmplitudeScale;
    ChannelState& state = gChannelStates[c.Channel];
    state.StripY = c.StripY;
    state.TriggerThreshold = c.Threshold;

    SetChannelMarkTicks(c.Channel);
    MarkKind drawn[3];
    const int count = GetDrawnMarks(c.Channel, drawn);
    EXPECT_NE(std::find(drawn, drawn + count, c.Kind), drawn + count) << "the set-up draws it";
    const int y = GetMarkY(c.Channel, c.Kind);
    EXPECT_EQ(y, c.ExpectedY);
    MarkGrab grab = FindMarkNear(200, y, 0);
    ASSERT_EQ(grab.Kind, c.Kind);
    ASSERT_EQ(grab.Channel, c.Channel);
    MoveGrabbedMark(grab, y);  // pressed and let go without a move
    EXPECT_EQ(GetMarkY(c.Channel, c.Kind), y);
    if (c.Kind != MARK_ENTROPY) {
      // The level that the drop gives draws its tick on the same pixel.
      SetChannelMarkTicks(c.Channel);
      EXPECT_EQ(GetMarkY(c.Channel, c.Kind), y);
    }
  }
}

TEST_F(MarkPositionsTest, TheSpectrumPanelLiesRightOfTheStripWhenShown) {
  gConfig.Display = DISPLAY_SPECTROGRAM;
  gConfig.SpectrumDisplay = 1;
  gChannelStripWidth = 100;
  gStripTextX = 110;
  EXPECT_EQ(FindSpectrumPanelAt(380, 100), 0);
  EXPECT_EQ(FindSpectrumPanelAt(200, 100), -1);
  EXPECT_EQ(FindSpectrumPanelAt(380, 200), -1);
  gConfig.SpectrumDisplay = 0;
  EXPECT_EQ(FindSpectrumPanelAt(380, 100), -1);
}

}  // namespace
