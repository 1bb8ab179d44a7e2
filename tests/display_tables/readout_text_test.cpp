#include "ui/readout_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TimeSpanCase {
  double seconds;
  double rate;
  int fftLength;
  int overlap;
  const char* text;
};

TEST(ReadoutText, TimeSpanDecimalsFollowOneDisplayStep) {
  const TimeSpanCase cases[] = {
      {0.5, 48000, 512, 2, "500 ms"},        // step 5.33 ms: whole milliseconds
      {2.25, 48000, 512, 2, "2.250 s"},      // step 0.0053 s: three decimals
      {1.0, 48000, 512, 2, "1.000 s"},       // one second already counts in seconds
      {0.999, 48000, 512, 2, "999 ms"},
      {0.5, 500000, 256, 1, "500.0 ms"},     // step 0.512 ms: one decimal
      {0.0123, 500000, 256, 4, "12.3 ms"},   // step 0.128 ms
      {0.5, 44100, 4096, 1, "500 ms"},       // step 92.9 ms: still whole milliseconds
      {12.5, 44100, 4096, 1, "12.50 s"},     // step 0.093 s: two decimals
  };
  for (const auto& c : cases) {
    char text[READOUT_TEXT_SIZE];
    FormatTimeSpan(text, sizeof text, c.seconds, c.rate, c.fftLength, c.overlap);
    EXPECT_STREQ(text, c.text) << c.seconds << " s at " << c.rate << " Hz, FFT " << c.fftLength;
  }
}

TEST(ReadoutText, TimeSpanOfPixelsIsTheirDistanceInDisplaySteps) {
  EXPECT_DOUBLE_EQ(GetTimeSpanSeconds(375, 48000, 512, 2), 2.0);
  EXPECT_DOUBLE_EQ(GetTimeSpanSeconds(-375, 48000, 512, 2), 2.0);  // measured leftwards
  EXPECT_DOUBLE_EQ(GetTimeSpanSeconds(100, 250000, 256, 4), 0.0256);
  EXPECT_DOUBLE_EQ(GetTimeSpanSeconds(100, 0, 256, 4), 0.0);  // no rate yet
}

LevelReadoutInput Level(int H, int above, bool waveform, float scale, float fullScaleSpl = 0) {
  LevelReadoutInput in{};
  in.StripHeight = H;
  in.PixelsAboveBottom = above;
  in.Waveform = waveform;
  in.WaveformScale = scale;
  in.AmplitudeScale = scale;
  in.FullScaleSpl = fullScaleSpl;
  return in;
}

TEST(ReadoutText, LevelReadoutInPercentAndDecibels) {
  struct Case {
    LevelReadoutInput in;
    const char* text;
  };
  LevelReadoutInput floatEnergy = Level(100, 50, false, 1.0f);
  floatEnergy.FloatFft = true;
  LevelReadoutInput ratio = Level(100, 50, false, 1.0f);
  ratio.RatioShown = true;
  const Case cases[] = {
      {Level(100, 75, true, 1.0f), "50 %  -6.0 dB"},        // half way up the upper half
      {Level(100, 75, true, 1.0f, 120), "50 %  114.0 dB"},  // over the channel's full-scale level
      {Level(128, 96, true, 2.0f), "25.0 %  -12.0 dB"},     // zoomed: finer decimals
      {Level(128, 0, true, 2.0f), "-50.0 %  -6.0 dB"},      // the strip's bottom: negative half
      {Level(100, 50, true, 1.0f), "0 %  -100.0 dB"},       // the middle line: the -100 dB floor
      {Level(100, 50, false, 1.0f), "0.005 %  -89.0 dB"},   // energy strip
      {floatEnergy, "0.0005 %  -100.0 dB"},                 // float FFT: ten times finer, at the floor
      {ratio, "50 %  -89.0 dB"},                            // Ctrl: the ratio in percent
  };
  for (const auto& c : cases) {
    char text[READOUT_TEXT_SIZE];
    FormatLevelReadout(text, sizeof text, c.in);
    EXPECT_STREQ(text, c.text) << "H " << c.in.StripHeight << ", " << c.in.PixelsAboveBottom << " above";
  }
}

TEST(ReadoutText, CursorFrequencyCountsWholeRowsOfEnlargedPixels) {
  struct Case {
    int above, enlarge, fftLength;
    double rate, offset;
    const char* text;
  };
  const Case cases[] = {
      {63, 2, 512, 48000, 0, "3.00 kHz"},     // row 31: (31 + 1) / 512 x 48 kHz
      {62, 2, 512, 48000, 0, "3.00 kHz"},     // the same row
      {64, 2, 512, 48000, 0, "3.09 kHz"},     // row 32: 3.09375 cut, not rounded
      {9, 1, 256, 500000, 0, "19 kHz"},       // bins of 1.95 kHz: whole kHz
      {0, 4, 1024, 384000, 0, "0.3 kHz"},     // the bottom row is the first bin (bins of 0.375 kHz)
      {0, 4, 1024, 384000, 40000, "40.3 kHz"},
  };
  for (const auto& c : cases) {
    char text[READOUT_TEXT_SIZE];
    FormatCursorFrequency(text, sizeof text, c.above, c.enlarge, c.fftLength, c.rate, c.offset);
    EXPECT_STREQ(text, c.text) << c.above << " above, enlarge " << c.enlarge;
  }
}

TEST(ReadoutText, SpectrumLevelUnitFollowsTheFullScaleLevel) {
  struct Case {
    SpectrumReadoutInput in;
    const char* prefix;
    const char* text;
  };
  const Case cases[] = {
      {{580, 0, 200, 300, 0.0f, false}, "", "36.0 dBFS"},          // two pixels per 0.9 dB
      {{580, 0, 200, 300, 94.0f, false}, "", "130.0 dBSPL"},
      {{580, 0, 200, 300, 94.0f, true}, "3.00 kHz, ", "3.00 kHz, 130.0 dB"},
      {{480, 0, 150, 300, 0.0f, false}, "", "27.0 dBFS"},          // 150 / 100 = 1 pixel per 0.9 dB
      {{100, 40, 200, 300, 94.0f, false}, "", "27.0 dB"},          // a difference: no full-scale level
      {{10, 40, 100, 300, 0.0f, false}, "", "-27.0 dB"},
  };
  for (const auto& c : cases) {
    char text[READOUT_TEXT_SIZE];
    snprintf(text, sizeof text, "%s", c.prefix);
    AppendSpectrumLevel(text, sizeof text, c.in);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
