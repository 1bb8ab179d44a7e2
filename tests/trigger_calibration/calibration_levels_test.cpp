// The calibration level of a channel from the envelope that block processing keeps: the same
// sine gives the same percent of full scale on 8-, 16- and 24-bit devices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/levels.h"
#include "ui/trigger_calibration.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;
constexpr int kSamples = 5 * kRate;  // five time constants of the dialog's 1 / rate smoothing

// A 1 kHz sine at rmsPercent of full scale on the full-scale scale of the width.
double SineValue(int j, double rmsPercent) {
  return rmsPercent * 0.01 * std::sqrt(2.0) * std::sin(2.0 * kPi * 1000.0 * j / kRate);
}

double Level16(double rmsPercent) {
  std::vector<int16_t> s(kSamples);
  for (int j = 0; j < kSamples; ++j) s[j] = static_cast<int16_t>(std::lround(32767.0 * SineValue(j, rmsPercent)));
  int16_t min, max, rms;
  int32_t peak = 0, marked;
  uint8_t any;
  double envelope = 0.0;
  ScanLevels16(s.data(), kSamples, &min, &max, &peak, &marked, &any, nullptr, nullptr, 0, &envelope, &rms);
  return CalibrationLevelPercent(envelope, 2);
}

double Level8(double rmsPercent) {
  std::vector<uint8_t> s(kSamples);
  for (int j = 0; j < kSamples; ++j) s[j] = static_cast<uint8_t>(128 + std::lround(127.0 * SineValue(j, rmsPercent)));
  int16_t min, max, rms;
  int32_t peak = 0;
  double envelope = 0.0;
  ScanLevels8(s.data(), kSamples, &min, &max, &peak, &envelope, &rms);
  return CalibrationLevelPercent(envelope, 1);
}

// 24-bit frames of two channels, the sine on the second: the envelope follows its top 16 bits.
double Level24(double rmsPercent) {
  std::vector<uint8_t> frames(static_cast<size_t>(kSamples) * 6, 0);
  for (int j = 0; j < kSamples; ++j) {
    const int32_t v = static_cast<int32_t>(std::lround(8388607.0 * SineValue(j, rmsPercent)));
    uint8_t* at = &frames[static_cast<size_t>(j) * 6 + 3];
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
  }
  double envelope = 0.0;
  double* envelopes[] = {&envelope};
  const int topOffsets[] = {4};
  FollowPowerEnvelopes(frames.data(), 6, topOffsets, 1, kSamples, gEnvelopeSmoothing, envelopes);
  return CalibrationLevelPercent(envelope, 3);
}

TEST(CalibrationLevel, TheSameSineGivesTheSameLevelAtEveryWidth) {
  const double saved = gEnvelopeSmoothing;
  gEnvelopeSmoothing = 1.0 / kRate;
  for (double rms : {10.0, 50.0, 3.0}) {
    const double l16 = Level16(rms);
    EXPECT_NEAR(l16, rms, rms * 0.01) << "16 bits, " << rms << " %";
    // 8 bits: a quantisation step is 0.8 % of full scale.
    EXPECT_NEAR(Level8(rms), l16, 0.02 * rms + 0.4) << "8 bits, " << rms << " %";
    EXPECT_NEAR(Level24(rms), l16, rms * 0.001) << "24 bits, " << rms << " %";
  }
  gEnvelopeSmoothing = saved;
}

TEST(CalibrationLevel, TextsAndNumbersOfTheColumns) {
  EXPECT_DOUBLE_EQ(CalibrationLevelPercent(0.0, 2), 0.0);
  EXPECT_DOUBLE_EQ(CalibrationLevelPercent(-4.0, 2), 0.0);  // a rounding below 0 is silence
  EXPECT_DOUBLE_EQ(CalibrationLevelPercent(32768.0 * 32768.0, 3), 100.0);
  struct Case {
    double Value;
    const char* Level;
    const char* Trigger;
  };
  for (const Case& c : {Case{0.02508, "0.03", "0.025"}, Case{9.994, "9.99", "9.99"}, Case{10.04, "10.0", "10.0"},
                        Case{0.5, "0.50", "0.500"}, Case{1.0, "1.00", "1.00"}}) {
    char text[32];
    FormatLevelPercent(c.Value, text, sizeof text);
    EXPECT_STREQ(text, c.Level) << c.Value;
    FormatTriggerPercent(c.Value, text, sizeof text);
    EXPECT_STREQ(text, c.Trigger) << c.Value;
  }
  char text[32];
  FormatTrimmedTenths(92.0, text, sizeof text);
  EXPECT_STREQ(text, "92");
  FormatTrimmedTenths(-55.25, text, sizeof text);
  EXPECT_STREQ(text, "-55.2");
  EXPECT_DOUBLE_EQ(ReadTypedNumber(" 94,5 "), 94.5);
  EXPECT_DOUBLE_EQ(ReadTypedNumber("abc"), 0.0);
  EXPECT_DOUBLE_EQ(ReadTypedNumber(""), 0.0);
  // Mode 1: 37 dB SPL wanted with a 92 dB SPL reference at 10 %.
  EXPECT_NEAR(CalibratedTriggerLevel(10.0, 37.0, 92.0, 1), 0.0251, 0.00005);
  EXPECT_NEAR(CalibratedTriggerLevel(10.0, -6.0, 92.0, 0), 10.0 * 0.501187 * 1.41, 1e-4);
}

}  // namespace
