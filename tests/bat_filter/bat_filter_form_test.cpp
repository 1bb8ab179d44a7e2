// The texts of the filter settings dialog, their read-back, the spin steps, the rate labels
// and the copy to all channels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/bat_call_filter.h"
#include "analysis/call_services.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

// Checks how one channel's bat call filter settings turn into the texts of the settings dialog and
// back. Before a test the fixture saves the global edit settings and the grid flag, then builds a
// zeroed configuration with the filter's defaults, and TearDown puts back what SetUp last saved.
// Most tests fill a form from that configuration, change some texts or boxes, read or accept the
// form and compare the stored values. Accepting takes no configuration argument and works on
// gEditConfig itself, which is why the fixture prepares the global rather than a local copy.
class BatFilterForm : public ::testing::Test {
 protected:
  void SetUp() override {
    savedEdit_ = gEditConfig;
    savedGrid_ = gGridEnabled;
    std::memset(&gEditConfig, 0, sizeof gEditConfig);
    // The rates must be set before the defaults are written, because the default sweep limits
    // depend on them: 250 kHz gives -20 .. -1 and -3 .. 2, while 192 kHz gives wider ones.
    for (int slot = 0; slot < SLOT_COUNT; ++slot) gEditConfig.SampleRate[slot] = 250000;
    SetBatCallFilterDefaults(&gEditConfig);
  }
  void TearDown() override {
    gEditConfig = savedEdit_;
    gGridEnabled = savedGrid_;
  }
  Configuration savedEdit_;
  int32_t savedGrid_;
};

TEST_F(BatFilterForm, DefaultsAreShownInTheDialogUnits) {
  BatCallFilterForm f;
  FillBatCallFilterForm(gEditConfig, 0, &f);
  EXPECT_TRUE(f.Enable);
  EXPECT_FALSE(f.MaxDurEnable);
  EXPECT_TRUE(f.Monotonic);
  EXPECT_FALSE(f.LimitToRange);  // WtOutside 1
  EXPECT_TRUE(f.RatioEnable);
  EXPECT_TRUE(f.LevelEnable);
  EXPECT_FALSE(f.EntropyEnable);
  EXPECT_STREQ(f.MinChange, "-20");
  EXPECT_STREQ(f.MaxChange, "-1");
  EXPECT_STREQ(f.MinChange2, "-3");
  EXPECT_STREQ(f.MaxChange2, "2");
  EXPECT_STREQ(f.MinDur, "1");
  EXPECT_STREQ(f.MinDur2, "4");
  EXPECT_STREQ(f.MaxDur, "10");
  EXPECT_STREQ(f.MaxDur2, "40");
  EXPECT_STREQ(f.FreqLow, "15.0");
  EXPECT_STREQ(f.FreqHigh, "250.0");
  EXPECT_STREQ(f.Ratio, "6");  // 20 log10(2) = 6.02
  EXPECT_STREQ(f.RatioFc, "15.0");
  // TriggerLevel is a percentage, so the text is 20 log10(level / 100): 0.05 gives -66.02, shown
  // without a trailing zero.
  EXPECT_STREQ(f.Level, "-66");  // 0.05 % of full scale
  EXPECT_STREQ(f.HoldTime, "2");
  EXPECT_STREQ(f.Entropy, "35");
  // The list items are indexes, not values: 64 is item 0 and each item doubles the size, so 256 is
  // item 2. Overlap 4 means a step of a quarter frame, hence 75 %.
  EXPECT_EQ(f.FftItem, 2);      // "256"
  EXPECT_EQ(f.OverlapItem, 2);  // "75"
  EXPECT_EQ(f.WindowItem, 5);
}

TEST_F(BatFilterForm, ShownValuesFormats) {
  // Each row changes one setting through a lambda without captures and names the text to compare
  // by a pointer to member, so a new case needs only a row here.
  struct Case {
    const char* what;
    void (*set)(Configuration& r);
    char (BatCallFilterForm::*text)[BAT_TEXT_SIZE];
    const char* shown;
  } cases[] = {
      {"level 0 shows as -120 dBFS", [](Configuration& r) { r.TriggerLevel[0] = 0.0f; },
       &BatCallFilterForm::Level, "-120"},
      {"full scale is 0 dBFS", [](Configuration& r) { r.TriggerLevel[0] = 100.0f; },
       &BatCallFilterForm::Level, "0"},
      {"a half millisecond", [](Configuration& r) { r.WtMinDur[0] = 0.0005f; },
       &BatCallFilterForm::MinDur, "0.5"},
      {"two decimals of a millisecond", [](Configuration& r) { r.WtHoldTime[0] = 0.00125f; },
       &BatCallFilterForm::HoldTime, "1.25"},
      {"ratio 10 is 20 dB", [](Configuration& r) { r.HiLowRatio[0] = 10.0f; },
       &BatCallFilterForm::Ratio, "20"},
      {"ratio with a tenth", [](Configuration& r) { r.HiLowRatio[0] = 3.0f; },
       &BatCallFilterForm::Ratio, "9.5"},
      {"kHz keep one decimal", [](Configuration& r) { r.TriggerFreqHigh[0] = 80000.0f; },
       &BatCallFilterForm::FreqHigh, "80.0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Runs the set-up again so that a value changed by one row does not carry over into the next.
    SetUp();
    k.set(gEditConfig);
    BatCallFilterForm f;
    FillBatCallFilterForm(gEditConfig, 0, &f);
    EXPECT_STREQ(f.*k.text, k.shown);
  }
}

TEST_F(BatFilterForm, ReadBackConvertsUnitsAndKeepsUnparsedFields) {
  BatCallFilterForm f;
  FillBatCallFilterForm(gEditConfig, 3, &f);
  std::strcpy(f.MinChange, "-12");
  std::strcpy(f.MaxChange2, "junk");  // integer field keeps its value
  std::strcpy(f.MinDur, "2.5");
  std::strcpy(f.MaxDur2, "");         // scaled field keeps its value
  std::strcpy(f.FreqLow, "20");
  std::strcpy(f.RatioFc, "18.5");
  std::strcpy(f.Ratio, "20");
  std::strcpy(f.Level, "-40");
  std::strcpy(f.HoldTime, "3");
  std::strcpy(f.Entropy, "42,5");  // a comma is the decimal point
  // The box is the inverse of the stored WtOutside: ticked, it stores 0.
  f.LimitToRange = 1;
  f.MaxDurEnable = 1;
  f.FftItem = 4;      // "1024"
  // Item 3 is stored as the divisor 8: a step of 1/8 frame leaves 1 - 1/8 = 87.5 % overlap.
  f.OverlapItem = 3;  // 87.5 %
  f.WindowItem = 2;
  ReadBatCallFilterForm(f, &gEditConfig, 3);
  // A reference, not a copy, so the checks after the second read-back see its results too.
  const Configuration& r = gEditConfig;
  EXPECT_EQ(r.WtMinChange[3], -12);
  EXPECT_EQ(r.WtMaxChange2[3], 2);
  EXPECT_FLOAT_EQ(r.WtMinDur[3], 0.0025f);
  EXPECT_FLOAT_EQ(r.WtMaxDur2[3], 0.04f);
  EXPECT_FLOAT_EQ(r.TriggerFreqLow[3], 20000.0f);
  EXPECT_FLOAT_EQ(r.HiLowRatioFc[3], 18500.0f);
  EXPECT_FLOAT_EQ(r.HiLowRatio[3], 10.0f);
  EXPECT_NEAR(r.TriggerLevel[3], 1.0f, 1e-5);  // -40 dBFS = 1 % of full scale
  EXPECT_FLOAT_EQ(r.WtHoldTime[3], 0.003f);
  EXPECT_FLOAT_EQ(r.EntropyLimit[3], 0.425f);
  EXPECT_EQ(r.WtOutside[3], 0);
  EXPECT_EQ(r.WtMaxDurEnable[3], 1);
  // These three have no channel index, so accepting them for channel 3 changes them for every
  // channel.
  EXPECT_EQ(r.FftLength, 1024);
  EXPECT_EQ(r.Overlap, 8);
  EXPECT_EQ(r.WindowType, 2);
  EXPECT_EQ(r.WtMinChange[2], -20) << "other channels untouched";

  // Without selections the spectrogram values stay.
  f.FftItem = f.OverlapItem = f.WindowItem = -1;
  ReadBatCallFilterForm(f, &gEditConfig, 3);
  EXPECT_EQ(r.FftLength, 1024);
  EXPECT_EQ(r.Overlap, 8);
  EXPECT_EQ(r.WindowType, 2);
}

TEST_F(BatFilterForm, ShownValuesReadBackUnchanged) {
  // Neither value has an exact dB text. 0.03 % is -70.46 dBFS, shown as -70.5 and read back as
  // about 0.02985; the ratio 2.5 is 7.96 dB, shown as 8 and read back as about 2.512.
  gEditConfig.TriggerLevel[0] = 0.03f;
  gEditConfig.HiLowRatio[0] = 2.5f;
  // A real copy, because the read-back overwrites gEditConfig.
  Configuration before = gEditConfig;
  BatCallFilterForm f;
  FillBatCallFilterForm(gEditConfig, 0, &f);
  ReadBatCallFilterForm(f, &gEditConfig, 0);
  const Configuration& r = gEditConfig;
  // One shown decimal of a dB is within 1.2 % of the factor.
  EXPECT_NEAR(r.TriggerLevel[0], before.TriggerLevel[0], before.TriggerLevel[0] * 0.012);
  EXPECT_NEAR(r.HiLowRatio[0], before.HiLowRatio[0], before.HiLowRatio[0] * 0.012);
  EXPECT_FLOAT_EQ(r.WtMinDur2[0], before.WtMinDur2[0]);
  EXPECT_FLOAT_EQ(r.TriggerFreqHigh[0], before.TriggerFreqHigh[0]);
  EXPECT_FLOAT_EQ(r.EntropyLimit[0], before.EntropyLimit[0]);
  EXPECT_EQ(r.WtOutside[0], before.WtOutside[0]);
}

TEST_F(BatFilterForm, FftSizeAndOverlapItems) {
  EXPECT_EQ(FindBatFftSizeItem(64), 0);
  EXPECT_EQ(FindBatFftSizeItem(4096), 6);
  // A size between two items or above the last one gives -1, the same value as an empty selection,
  // and not the nearest item.
  EXPECT_EQ(FindBatFftSizeItem(300), -1);
  EXPECT_EQ(FindBatFftSizeItem(8192), -1);
  EXPECT_EQ(FindBatOverlapItem(1), 0);
  EXPECT_EQ(FindBatOverlapItem(8), 3);
  EXPECT_EQ(FindBatOverlapItem(3), -1);
  // Without a selection the result is 0, which is no usable divisor; the read-back keeps the
  // stored overlap in that case.
  EXPECT_EQ(BatOverlapOfItem(-1), 0);
  EXPECT_EQ(BatOverlapOfItem(1), 2);
}

TEST_F(BatFilterForm, RateLabelsAndResolution) {
  // Channel 1 is mapped to slot 2, whose rate differs from the 250 kHz of the other slots, so
  // taking the rate by channel number would show in the labels. One bin is 256000 / 256 = 1 kHz
  // and one step 256 / 4 = 64 samples = 0.25 ms.
  gEditConfig.DeviceSlot[1] = 2;
  gEditConfig.SampleRate[2] = 256000;
  gEditConfig.FftLength = 256;
  gEditConfig.Overlap = 4;
  gEditConfig.WtMinChange[1] = -20;
  gEditConfig.WtMaxChange[1] = -1;
  gEditConfig.WtMinChange2[1] = -3;
  gEditConfig.WtMaxChange2[1] = 2;
  BatCallFilterRates rates;
  FormatBatCallFilterRates(gEditConfig, 1, &rates);
  // One bin (1 kHz) per step (0.25 ms) is 4 kHz/ms.
  EXPECT_STREQ(rates.MinChange, "-80.0 kHz/ms");
  EXPECT_STREQ(rates.MaxChange, "-4.0 kHz/ms");
  EXPECT_STREQ(rates.MinChange2, "-12.0 kHz/ms");
  EXPECT_STREQ(rates.MaxChange2, "8.0 kHz/ms");
  EXPECT_STREQ(rates.Resolution, "0.250 ms x 1.000 kHz");

  gEditConfig.SampleRate[2] = 0;  // no rate: no division by zero
  FormatBatCallFilterRates(gEditConfig, 1, &rates);
  // A negative limit times zero is a negative zero, and formatting keeps its sign.
  EXPECT_STREQ(rates.MinChange, "-0.0 kHz/ms");
  EXPECT_STREQ(rates.Resolution, "0.000 ms x 0.000 kHz");
}

// One step is 1 in the shown unit for each kind. The kinds differ in their limits: sweep and dB
// texts may be negative, durations stop at 0 and percentages stay within 0 to 100.
TEST_F(BatFilterForm, SpinSteps) {
  struct Case {
    BatSpinKind kind;
    const char* before;
    int steps;
    const char* after;
  } cases[] = {
      {BAT_SPIN_SWEEP, "-20", 1, "-19"},
      {BAT_SPIN_SWEEP, "0", -1, "-1"},
      {BAT_SPIN_DURATION, "1.5", 1, "2.5"},
      {BAT_SPIN_DURATION, "4", -1, "3"},
      {BAT_SPIN_DURATION, "0.5", -1, "0"},  // stops at 0
      {BAT_SPIN_DURATION, "0", -1, "0"},
      {BAT_SPIN_DB, "-66", 1, "-65"},
      {BAT_SPIN_DB, "6.5", -1, "5.5"},
      {BAT_SPIN_PERCENT, "35", 1, "36"},
      {BAT_SPIN_PERCENT, "100", 1, "100"},
      {BAT_SPIN_PERCENT, "0", -1, "0"},
      {BAT_SPIN_PERCENT, "42,5", 1, "44"},  // 43.5 shown without decimals
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.before << " " << k.steps);
    char text[BAT_TEXT_SIZE];
    // The text is stepped in place, so it needs a writable buffer instead of the literal.
    std::strcpy(text, k.before);
    StepBatCallFilterText(k.kind, text, sizeof text, k.steps);
    EXPECT_STREQ(text, k.after);
  }
}

TEST_F(BatFilterForm, OkCopiesChannelOneToAllButTheHoldTime) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Whistle tracking is on everywhere and each channel gets its own hold time (1 ms, 2 ms, ...),
    // so that an unwanted copy from channel 0 would be noticed below.
    gEditConfig.WhistleTracking[c] = 1;
    gEditConfig.WtHoldTime[c] = 0.001f * (c + 1);
  }
  BatCallFilterForm f;
  FillBatCallFilterForm(gEditConfig, 0, &f);
  std::strcpy(f.MinChange, "-15");
  std::strcpy(f.HoldTime, "9");
  std::strcpy(f.Level, "-50");
  f.EntropyEnable = 1;
  // The last argument asks for the copy to all channels; the form itself belongs to channel 0.
  AcceptBatCallFilterForm(f, 0, 1);
  const Configuration& r = gEditConfig;
  EXPECT_EQ(r.WhistleTracking[0], 0) << "the filter replaces whistle tracking";
  EXPECT_FLOAT_EQ(r.WtHoldTime[0], 0.009f);
  for (int c = 1; c < CHANNEL_COUNT; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(r.WtMinChange[c], -15);
    EXPECT_FLOAT_EQ(r.TriggerLevel[c], r.TriggerLevel[0]);
    EXPECT_EQ(r.EntropyEnable[c], 1);
    EXPECT_EQ(r.WtBcf[c], 1);
    EXPECT_FLOAT_EQ(r.WtHoldTime[c], 0.001f * (c + 1)) << "hold time is not copied";
    EXPECT_EQ(r.WhistleTracking[c], 1) << "whistle tracking is not copied";
  }
}

TEST_F(BatFilterForm, OkForOneChannelAndAClearBox) {
  gEditConfig.WhistleTracking[2] = 1;
  BatCallFilterForm f;
  FillBatCallFilterForm(gEditConfig, 2, &f);
  f.Enable = 0;
  std::strcpy(f.MinChange, "-7");
  AcceptBatCallFilterForm(f, 2, 0);
  EXPECT_EQ(gEditConfig.WtBcf[2], 0);
  EXPECT_EQ(gEditConfig.WhistleTracking[2], 1) << "a clear box leaves whistle tracking alone";
  // The other settings are stored even though the filter is switched off.
  EXPECT_EQ(gEditConfig.WtMinChange[2], -7);
  EXPECT_EQ(gEditConfig.WtMinChange[1], -20);

  gEditConfig.WhistleTracking[1] = 0;
  // The form must be filled again, since it still holds the texts of channel 2, including the -7.
  FillBatCallFilterForm(gEditConfig, 1, &f);
  f.Enable = 0;
  AcceptBatCallFilterForm(f, 1, 0);
  EXPECT_EQ(gEditConfig.WhistleTracking[1], 0) << "and does not switch it on";
}

// Both ranges include their ends: Fm takes -20 to -1 and Cf takes -3 to 2, so changes from -3 to
// -1 match both, and -21 and 3 match neither.
TEST_F(BatFilterForm, TrackedStepStructures) {
  struct Case {
    int change;
    bool fm, cf;
  } cases[] = {{-21, false, false}, {-20, true, false}, {-4, true, false}, {-3, true, true},
               {-1, true, true},    {0, false, true},   {2, false, true},  {3, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    BatCallSweepMatch m = MatchBatCallSweep(gEditConfig, 0, k.change);
    EXPECT_EQ(m.Fm, k.fm);
    EXPECT_EQ(m.Cf, k.cf);
  }
  // With the default settings the answer is true only while whistle tracking is off and the last
  // argument is 0.
  EXPECT_TRUE(UsesBatCallFilterOnly(gEditConfig, 0, 0));
  EXPECT_FALSE(UsesBatCallFilterOnly(gEditConfig, 0, 1));
  gEditConfig.WhistleTracking[0] = 1;
  EXPECT_FALSE(UsesBatCallFilterOnly(gEditConfig, 0, 0));
}

}  // namespace
