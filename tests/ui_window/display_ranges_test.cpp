// Display ranges under the mouse wheel and the range buttons.
#include <gtest/gtest.h>

#include "ui/display_ranges.h"

namespace {

// Starting values that the expected columns below repeat wherever a range should stay untouched.
// Changing one means changing those columns too.
Configuration MakeConfig(uint8_t display) {
  Configuration config{};
  config.Display = display;
  config.DispRangeWaveform = 50;
  config.DispRangeAmplitude = 50;
  config.DispRangeSpectrogram = 100;
  config.DispSpectrogramContrast = 50;
  config.Enlarge = 2;
  return config;
}

// A notch is a delta of 120. Turning forward lowers the waveform range but raises the spectrogram
// range, by 5 per notch. In the spectrogram Ctrl moves the contrast instead and Shift the
// enlargement. Results are clamped: five notches forward would take the waveform range from 50 to
// 0, and it stops at 2.
TEST(WheelRanges, EachDisplayChangesItsOwnRangeWithinItsLimits) {
  struct Case {
    uint8_t Display;
    int Delta;
    bool Shift, Ctrl;
    float Waveform, Amplitude, Spectrogram, Contrast;
    int Enlarge;
  } cases[] = {
      {DISPLAY_WAVEFORM, 120, false, false, 40, 50, 100, 50, 2},  // one notch: a fifth less
      {DISPLAY_WAVEFORM, -600, false, false, 100, 50, 100, 50, 2},
      {DISPLAY_WAVEFORM, 600, false, false, 2, 50, 100, 50, 2},
      {DISPLAY_ENERGY, -120, false, false, 50, 60, 100, 50, 2},
      {DISPLAY_SPECTROGRAM, 120, false, false, 50, 50, 105, 50, 2},
      {DISPLAY_SPECTROGRAM, -2400, false, false, 50, 50, 1, 50, 2},  // at or below 0 -> 1
      {DISPLAY_SPECTROGRAM, 12000, false, false, 50, 50, 500, 50, 2},
      {DISPLAY_SPECTROGRAM, 120, false, true, 50, 50, 100, 45, 2},
      {DISPLAY_SPECTROGRAM, -4800, false, true, 50, 50, 100, 100, 2},
      {DISPLAY_SPECTROGRAM, 120, true, false, 50, 50, 100, 50, 3},
      {DISPLAY_SPECTROGRAM, 59, true, false, 50, 50, 100, 50, 2},  // less than half a notch
      {DISPLAY_SPECTROGRAM, -120, true, false, 50, 50, 100, 50, 1},
      {DISPLAY_LEVEL_BARS, 120, false, false, 50, 50, 100, 50, 2},
  };
  for (const Case& c : cases) {
    // A fresh configuration per case keeps one wheel turn from adding to the last. All five values
    // are compared, so a change to the wrong one shows up.
    Configuration config = MakeConfig(c.Display);
    ApplyWheelToDisplayRanges(&config, c.Delta, c.Shift, c.Ctrl);
    SCOPED_TRACE(::testing::Message() << "display " << int(c.Display) << " delta " << c.Delta
                                      << " shift " << c.Shift << " ctrl " << c.Ctrl);
    EXPECT_FLOAT_EQ(config.DispRangeWaveform, c.Waveform);
    EXPECT_FLOAT_EQ(config.DispRangeAmplitude, c.Amplitude);
    EXPECT_FLOAT_EQ(config.DispRangeSpectrogram, c.Spectrogram);
    EXPECT_FLOAT_EQ(config.DispSpectrogramContrast, c.Contrast);
    EXPECT_EQ(config.Enlarge, c.Enlarge);
  }
  // Enlargement 4 is the upper limit, so another notch leaves it there.
  Configuration config = MakeConfig(DISPLAY_SPECTROGRAM);
  config.Enlarge = 4;
  ApplyWheelToDisplayRanges(&config, 120, true, false);
  EXPECT_EQ(config.Enlarge, 4);
}

// The result is true when the step went to the spectrogram contrast and false for the waveform
// range.
TEST(RangeButtons, DoubleOrHalveWithinLimitsAndTheContrastStepsByFive) {
  Configuration config = MakeConfig(DISPLAY_WAVEFORM);
  EXPECT_FALSE(StepDisplayRange(&config, true));
  EXPECT_FLOAT_EQ(config.DispRangeWaveform, 100);
  EXPECT_FALSE(StepDisplayRange(&config, true));
  EXPECT_FLOAT_EQ(config.DispRangeWaveform, 100);
  // Half of 3 is 1.5, which is raised to the lower limit of 2.
  config.DispRangeWaveform = 3;
  StepDisplayRange(&config, false);
  EXPECT_FLOAT_EQ(config.DispRangeWaveform, 2);
  config = MakeConfig(DISPLAY_SPECTROGRAM);
  // 97 + 5 would be 102 and 3 - 5 would be -2, so both ends of the 0 to 100 contrast range are
  // reached.
  config.DispSpectrogramContrast = 97;
  EXPECT_TRUE(StepDisplayRange(&config, true)) << "the contrast file is read again instead";
  EXPECT_FLOAT_EQ(config.DispSpectrogramContrast, 100);
  config.DispSpectrogramContrast = 3;
  StepDisplayRange(&config, false);
  EXPECT_FLOAT_EQ(config.DispSpectrogramContrast, 0);
}

// Level bars serve as the hidden state. A different mode switches straight over, and only a repeat
// of the current one falls back to the bars.
TEST(DisplayButtons, PressingTheShownModeAgainHidesTheDisplay) {
  Configuration config = MakeConfig(DISPLAY_WAVEFORM);
  ToggleDisplayMode(&config, DISPLAY_SPECTROGRAM);
  EXPECT_EQ(config.Display, DISPLAY_SPECTROGRAM);
  ToggleDisplayMode(&config, DISPLAY_SPECTROGRAM);
  EXPECT_EQ(config.Display, DISPLAY_LEVEL_BARS);
}

}  // namespace
