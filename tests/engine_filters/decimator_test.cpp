#include "engine/decimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/device_state.h"
#include "engine/fir_design.h"
#include "settings/configuration.h"

namespace {

class Decimator : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    std::memset(&gDeviceStates[SOURCE], 0, 2 * sizeof(DeviceState));
  }
  void TearDown() override {
    FreeDecimationFilter(SOURCE);
    std::memset(&gDeviceStates[SOURCE], 0, 2 * sizeof(DeviceState));
    gConfig = *savedConfig_;
  }
  // A 16-bit source of `channels` channels and a virtual ring of ringFrames frames.
  void Make(int channels, int factor, int ringFrames, uint8_t gainShift = 0) {
    DeviceState& d = gDeviceStates[SOURCE];
    d.ChannelCount = channels;
    d.BytesPerSample = 2;
    gConfig.DecimationGainShift = gainShift;
    ring_.assign(static_cast<size_t>(ringFrames) * channels, 0);
    DeviceState& v = gDeviceStates[SOURCE + 1];
    v.ChannelCount = channels;
    v.RingStart = v.BlockData = v.DecimatedWritePos = reinterpret_cast<uint8_t*>(ring_.data());
    v.RingBytes = static_cast<int32_t>(ring_.size() * 2);
    v.RingEnd = v.RingStart + v.RingBytes;
    ASSERT_EQ(SetUpDecimationFilter(SOURCE, factor), 1);
  }
  // Feeds interleaved samples as one block; returns the samples written since the last call.
  std::vector<int16_t> Feed(std::vector<int16_t> block) {
    DeviceState& d = gDeviceStates[SOURCE];
    DeviceState& v = gDeviceStates[SOURCE + 1];
    d.BlockData = reinterpret_cast<uint8_t*>(block.data());
    d.BufferBytes = static_cast<int32_t>(block.size() * 2);
    uint8_t* before = v.DecimatedWritePos;
    DecimateBlock(SOURCE);
    std::vector<int16_t> out;
    for (uint8_t* p = before; p != v.DecimatedWritePos;) {
      int16_t s;
      std::memcpy(&s, p, 2);
      out.push_back(s);
      p += 2;
      if (p >= v.RingEnd) p = v.RingStart;
    }
    return out;
  }
  static constexpr int SOURCE = 3;
  std::vector<int16_t> ring_;
  std::unique_ptr<Configuration> savedConfig_;
};

TEST_F(Decimator, TapCountsOfFactors) {
  int cases[][2] = {{1, 256}, {12, 256}, {13, 512}, {20, 512}, {26, 1024}, {51, 1024}, {52, 2048},
                    {0, 0}, {-4, 0}, {100000, FIR_MAX_TAPS}};
  for (auto& c : cases) EXPECT_EQ(DecimationTapCount(c[0]), c[1]) << c[0];
}

TEST_F(Decimator, SetUpAndFree) {
  DeviceState& d = gDeviceStates[SOURCE];
  d.ChannelCount = 2;
  EXPECT_EQ(SetUpDecimationFilter(SOURCE, 0), 0);
  EXPECT_EQ(d.DecimationTaps, 0);
  EXPECT_EQ(d.DecimationCoefficients, nullptr);
  ASSERT_EQ(SetUpDecimationFilter(SOURCE, 13), 1);
  EXPECT_EQ(d.DecimationTaps, 512);
  EXPECT_EQ(d.DecimationFactor, 13);
  EXPECT_EQ(d.DecimationCountdown, 13);
  EXPECT_EQ(d.DecimationIndex, 0);
  // Low-pass at bin trunc(512 / 26) = 19: the table the design gives.
  std::vector<int16_t> expected(512);
  DesignFirFilter(0, nullptr, 512, 19, 1, expected.data());
  for (int k = 0; k < 512; ++k) ASSERT_EQ(d.DecimationCoefficients[k], expected[k]) << k;
  FreeDecimationFilter(SOURCE);
  EXPECT_EQ(d.DecimationTaps, 0);
  EXPECT_EQ(d.DecimationCoefficients, nullptr);
  EXPECT_EQ(d.DecimationDelays, nullptr);
  FreeDecimationFilter(SOURCE);
}

TEST_F(Decimator, OneOutputFrameEveryFactorFramesWrappingTheRing) {
  Make(2, 12, 50);
  // 1200 frames of 2 channels: 100 output frames, 200 samples, the ring of 50 frames wrapped twice.
  std::vector<int16_t> out = Feed(std::vector<int16_t>(2400, 100));
  EXPECT_EQ(out.size(), 0u);  // write position back where it started: a whole number of laps
  EXPECT_EQ(gDeviceStates[SOURCE + 1].DecimatedWritePos, gDeviceStates[SOURCE + 1].RingStart);
  // A block that does not end on a factor boundary carries its countdown into the next.
  out = Feed(std::vector<int16_t>(2 * 17, 100));
  EXPECT_EQ(out.size(), 2u);
  out = Feed(std::vector<int16_t>(2 * 7, 100));
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(gDeviceStates[SOURCE].DecimationCountdown, 12);
}

// The output of one frame, as the sum over the ring is defined: coefficient 0 on the oldest
// sample, coefficient k on the sample k - 1 before the newest.
TEST_F(Decimator, SumPairsTheCoefficientsWithTheRingAsDefined) {
  Make(1, 1, 1024);
  DeviceState& d = gDeviceStates[SOURCE];
  const int taps = d.DecimationTaps;
  std::vector<int16_t> x(600);
  uint32_t seed = 3;
  for (auto& s : x) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int16_t>(static_cast<int>(seed >> 17) - 16384);
  }
  std::vector<int16_t> out = Feed(x);
  ASSERT_EQ(out.size(), x.size());
  for (int n : {0, 1, 255, 256, 300, 599}) {
    auto at = [&](int i) { return i >= 0 ? int64_t(x[i]) : 0; };
    int64_t sum = d.DecimationCoefficients[0] * at(n - taps + 1);
    for (int k = 1; k < taps; ++k) sum += d.DecimationCoefficients[k] * at(n - k + 1);
    sum >>= 15;
    EXPECT_EQ(out[n], std::clamp<int64_t>(sum, -32768, 32767)) << n;
  }
}

TEST_F(Decimator, GainShiftAndClipping) {
  struct Case {
    uint8_t shift;
    int16_t in;
    double expected;  // steady output; 0 tolerance at the limits
  } cases[] = {
      {0, 10000, 10000}, {0, -20000, -20000}, {1, 10000, 20000}, {4, 1000, 16000},
      {4, 10000, 32767}, {4, -10000, -32768}, {9, 1000, 16000},  // above 4 counts as 4
  };
  for (const Case& c : cases) {
    FreeDecimationFilter(SOURCE);
    Make(1, 12, 4096, c.shift);
    std::vector<int16_t> out = Feed(std::vector<int16_t>(12 * 100, c.in));
    ASSERT_EQ(out.size(), 100u);
    // Once the ring is full the output is steady: the sum of the coefficients times the input.
    if (std::fabs(c.expected) >= 32767)
      EXPECT_EQ(out[99], c.expected) << int(c.shift) << " " << c.in;
    else
      EXPECT_NEAR(out[99], c.expected, std::fabs(c.expected) * 0.01) << int(c.shift) << " " << c.in;
  }
}

TEST_F(Decimator, ToneInTheBandKeepsFrequencyAndLevel) {
  // 500 kHz by 12: 41666 Hz out. A 5 kHz tone on channel 1, silence on channel 0.
  const double rate = 500000, outRate = rate / 12;
  Make(2, 12, 8192);
  const int frames = 12 * 4096;
  std::vector<int16_t> in(2 * frames, 0);
  for (int i = 0; i < frames; ++i) in[2 * i + 1] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * 5000 * i / rate)));
  std::vector<int16_t> out = Feed(in);
  ASSERT_EQ(out.size(), 2u * 4096);
  // Past the filter's fill: level by RMS, frequency by the DFT peak.
  const int from = 64, n = 4096 - from;
  double power = 0, best = 0, bestHz = 0;
  for (int i = from; i < 4096; ++i) {
    EXPECT_EQ(out[2 * i], 0);
    power += double(out[2 * i + 1]) * out[2 * i + 1];
  }
  for (double hz = 4000; hz <= 6000; hz += 10) {
    double re = 0, im = 0;
    for (int i = from; i < 4096; ++i) {
      re += out[2 * i + 1] * std::cos(2 * std::numbers::pi * hz * i / outRate);
      im += out[2 * i + 1] * std::sin(2 * std::numbers::pi * hz * i / outRate);
    }
    if (std::hypot(re, im) > best) best = std::hypot(re, im), bestHz = hz;
  }
  EXPECT_NEAR(std::sqrt(power / n) * std::sqrt(2.0), 8000, 8000 * 0.02);
  EXPECT_NEAR(bestHz, 5000, 20);
}

TEST_F(Decimator, ToneAboveTheNewNyquistIsRemoved) {
  const double rate = 500000;
  Make(1, 12, 8192);
  std::vector<int16_t> in(12 * 2048);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * 60000 * i / rate)));
  std::vector<int16_t> out = Feed(in);
  double power = 0;
  for (size_t i = 64; i < out.size(); ++i) power += double(out[i]) * out[i];
  EXPECT_LT(std::sqrt(power / double(out.size() - 64)), 8000 * 0.01);
}

TEST_F(Decimator, SourcesOtherThanSixteenBitAreRefused) {
  char text[256];
  int cases[][2] = {{2, 1}, {1, 0}, {3, 0}, {4, 0}};
  for (auto& c : cases) {
    gDeviceStates[SOURCE].BytesPerSample = static_cast<uint8_t>(c[0]);
    text[0] = '\0';
    EXPECT_EQ(CheckDecimationSource(SOURCE, text, sizeof text), c[1]) << c[0];
    if (!c[1]) EXPECT_NE(std::strstr(text, "16-bit"), nullptr);
  }
  gDeviceStates[SOURCE].BytesPerSample = 3;
  CheckDecimationSource(SOURCE, text, sizeof text);
  EXPECT_STREQ(text,
               "The decimated device needs 16-bit samples from its physical input device, which delivers "
               "24-bit samples. Choose a 16-bit format for that device!");
}

}  // namespace
