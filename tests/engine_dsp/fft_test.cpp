#include "engine/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/platform_hooks.h"

namespace {

const int LENGTHS[] = {64, 128, 256, 512, 1024, 2048, 4096};

// Deterministic noise in -range .. range.
std::vector<int16_t> MakeNoise(int n, int range, uint32_t seed) {
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<int16_t>(static_cast<int>((seed >> 8) % (2u * range + 1)) - range);
  }
  return s;
}

std::vector<int16_t> MakeSine(int n, double amplitude, double bin) {
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * bin * i / n)));
  return s;
}

void BuildTables(int n, int type) {
  BuildFftWindowTable(n, 1, type);
  BuildSineTable(gFftTwiddles, n);
}

// Windowed input of the transform, as the magnitudes are defined on it.
std::vector<double> WindowedInput(const std::vector<int16_t>& s, int fullScale) {
  std::vector<double> x(s.size());
  for (size_t i = 0; i < s.size(); ++i) x[i] = double(s[i]) * gFftWindowTable[i].Value * 2.0 / fullScale;
  return x;
}

// Direct DFT of bins 0 .. n/2 in double.
void DirectDft(const std::vector<double>& x, std::vector<double>& re, std::vector<double>& im) {
  int n = static_cast<int>(x.size());
  std::vector<double> c(n), s(n);
  for (int i = 0; i < n; ++i) {
    c[i] = std::cos(2 * std::numbers::pi * i / n);
    s[i] = std::sin(2 * std::numbers::pi * i / n);
  }
  re.assign(n / 2 + 1, 0.0);
  im.assign(n / 2 + 1, 0.0);
  for (int k = 0; k <= n / 2; ++k) {
    double r = 0, q = 0;
    for (int i = 0, a = 0; i < n; ++i, a = (a + k) & (n - 1)) {
      r += x[i] * c[a];
      q -= x[i] * s[a];
    }
    re[k] = r;
    im[k] = q;
  }
}

// The transform's vector widths on this processor (the default, the widest, comes last).
std::vector<int> VectorWidths() {
  if (SelectFftVectorWidth(8) == 8) return {4, 8};
  return {4};
}

}  // namespace

// Every length and window: the magnitudes agree with a direct DFT of the windowed input, and
// the energy they carry matches the input's (Parseval) within the truncation of each bin.
TEST(RealFftMagnitudes, MatchesDirectDftAndParsevalForEveryLengthAndWindow) {
  std::vector<int16_t> out(FFT_MAX_LENGTH / 2);
  std::vector<double> re, im;
  const float gain = 4.0f;
  for (int lanes : VectorWidths()) {
    SelectFftVectorWidth(lanes);
    for (int n : LENGTHS) {
      for (int type = 0; type < WINDOW_TYPE_COUNT; ++type) {
        SCOPED_TRACE(testing::Message() << "N=" << n << " window " << type << " vector width " << lanes);
        BuildTables(n, type);
        std::vector<int16_t> s = MakeNoise(n, 8000, n * 31u + type);
        RealFftMagnitudes(n, s.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, gain);
        std::vector<double> x = WindowedInput(s, 32767);
        DirectDft(x, re, im);
        int bad = 0;
        EXPECT_EQ(out[0], static_cast<int16_t>(std::fabs(re[0]) * 0.5 / n));
        for (int k = 1; k < n / 2; ++k) {
          double p = (re[k] * re[k] + im[k] * im[k]) * gain * gain;
          double want = p <= 0.1 ? 0.0 : std::fmin(std::sqrt(p) / n, 32766.0);
          // Single precision against double: the truncated value may land one unit off.
          if (std::fabs(out[k] - std::trunc(want)) > 1.0 && bad++ < 3)
            ADD_FAILURE() << "bin " << k << ": " << out[k] << " against " << want;
        }
        // Parseval: N sum x^2 = X0^2 + X(N/2)^2 + 2 sum |Xk|^2, each |Xk| known to one unit.
        double energy = 0, nyquist = 0;
        for (int i = 0; i < n; ++i) {
          energy += x[i] * x[i];
          nyquist += (i & 1) ? -x[i] : x[i];
        }
        energy *= n;
        double low = nyquist * nyquist, high = low;
        double dc = 2.0 * n;  // |X0| per unit of bin 0
        low += (out[0] * dc) * (out[0] * dc);
        high += ((out[0] + 1) * dc) * ((out[0] + 1) * dc);
        double unit = n / gain;  // |Xk| per unit of bin k
        for (int k = 1; k < n / 2; ++k) {
          low += 2 * (out[k] * unit) * (out[k] * unit);
          high += 2 * ((out[k] + 1) * unit) * ((out[k] + 1) * unit);
        }
        EXPECT_GE(energy, low * (1 - 1e-5));
        EXPECT_LE(energy, high * (1 + 1e-5));
      }
    }
  }
}

// A tone centred on a bin peaks in that bin at gain x amplitude x 32767 x window gain; the
// step's gains make full scale read about 4129, or the 32766 limit with the float FFT.
TEST(RealFftMagnitudes, ToneReadsItsBinAndLevelForEveryLengthAndWindow) {
  std::vector<int16_t> out(FFT_MAX_LENGTH / 2);
  for (int n : LENGTHS) {
    int bin = n / 8 + 3;
    std::vector<int16_t> half = MakeSine(n, 16383.5, bin);
    std::vector<int16_t> full = MakeSine(n, 32767, bin);
    std::vector<uint8_t> full8(n);
    for (int i = 0; i < n; ++i)
      full8[i] = static_cast<uint8_t>(128 + std::lround(127 * std::sin(2 * std::numbers::pi * bin * i / n)));
    for (int type = 0; type < WINDOW_TYPE_COUNT; ++type) {
      SCOPED_TRACE(testing::Message() << "N=" << n << " window " << type);
      BuildTables(n, type);
      float windowGain = GetWindowGain(type);
      RealFftMagnitudes(n, half.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, 1.0f / windowGain);
      int peak = 1;
      for (int k = 1; k < n / 2; ++k)
        if (out[k] > out[peak]) peak = k;
      EXPECT_EQ(peak, bin);
      EXPECT_NEAR(out[bin], 16383.5, 16383.5 * 0.005);

      float stepGain = 1.26f / windowGain;
      RealFftMagnitudes(n, full.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, stepGain * 0.1f);
      EXPECT_NEAR(out[bin], 4129, 4129 * 0.005);
      RealFftMagnitudes(n, full.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, stepGain);
      EXPECT_EQ(out[bin], FFT_MAGNITUDE_LIMIT);
      RealFftMagnitudes(n, full8.data(), out.data(), gFftWindowTable, gFftTwiddles, 128, stepGain * 0.1f);
      EXPECT_NEAR(out[bin], 4129.0 * 127 / 128, 4129 * 0.01);
    }
  }
}

TEST(RealFftMagnitudes, SilenceGivesZerosAndBinZeroIgnoresTheGain) {
  const int n = 256;
  std::vector<int16_t> out(n / 2, -1);
  BuildTables(n, WINDOW_HANN);
  std::vector<int16_t> silent(n, 0);
  RealFftMagnitudes(n, silent.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, 12.6f);
  for (int k = 0; k < n / 2; ++k) ASSERT_EQ(out[k], 0) << k;

  std::vector<uint8_t> centred(n, 128);
  out.assign(n / 2, -1);
  RealFftMagnitudes(n, centred.data(), out.data(), gFftWindowTable, gFftTwiddles, 128, 12.6f);
  for (int k = 0; k < n / 2; ++k) ASSERT_EQ(out[k], 0) << k;

  // Bin 0 of a constant frame with the rectangular window is the constant itself, whatever the gain.
  BuildTables(n, WINDOW_RECTANGULAR);
  std::vector<int16_t> constant(n, -5000);
  RealFftMagnitudes(n, constant.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, 100.0f);
  EXPECT_NEAR(out[0], 5000, 1);
  for (int k = 1; k < n / 2; ++k) ASSERT_EQ(out[k], 0) << k;
}

TEST(ComputeRealFft, MatchesDirectDftIncludingNyquist) {
  for (int lanes : VectorWidths()) {
    SelectFftVectorWidth(lanes);
    for (int n : LENGTHS) {
      SCOPED_TRACE(testing::Message() << "N=" << n << " vector width " << lanes);
      BuildSineTable(gFftTwiddles, n);
      std::vector<int16_t> s = MakeNoise(n, 1000, n);
      std::vector<double> x(s.begin(), s.end());
      std::vector<float> xf(s.begin(), s.end()), re(n / 2 + 1), im(n / 2 + 1);
      ComputeRealFft(n, xf.data(), re.data(), im.data(), gFftTwiddles);
      std::vector<double> wr, wi;
      DirectDft(x, wr, wi);
      double scale = 1000.0 * std::sqrt(double(n));
      for (int k = 0; k <= n / 2; ++k) {
        ASSERT_NEAR(re[k], wr[k], scale * 1e-5) << k;
        ASSERT_NEAR(im[k], wi[k], scale * 1e-5) << k;
      }
    }
  }
}

// Only powers of two from FFT_MIN_LENGTH to FFT_MAX_LENGTH are transformed; any other length
// leaves the caller's buffers as they were (the kernels read whole vectors of the stages of
// the lengths in that range only).
TEST(RealFftMagnitudes, LengthsOutsideTheRangeLeaveTheOutputAlone) {
  std::vector<int16_t> samples = MakeNoise(2 * FFT_MAX_LENGTH, 8000, 5);
  std::vector<float> input(samples.begin(), samples.end());
  for (int lanes : VectorWidths()) {
    SelectFftVectorWidth(lanes);
    for (int n : {8, 16, 32, 96, 2 * FFT_MAX_LENGTH}) {
      SCOPED_TRACE(testing::Message() << "N=" << n << " vector width " << lanes);
      BuildTables(n < FFT_MAX_LENGTH ? n : FFT_MAX_LENGTH, WINDOW_HANN);
      std::vector<int16_t> out(n / 2, -7);
      RealFftMagnitudes(n, samples.data(), out.data(), gFftWindowTable, gFftTwiddles, 32767, 2.52f);
      EXPECT_EQ(std::count(out.begin(), out.end(), -7), n / 2);
      std::vector<float> re(n / 2 + 1, -7.0f), im(n / 2 + 1, -7.0f);
      ComputeRealFft(n, input.data(), re.data(), im.data(), gFftTwiddles);
      EXPECT_EQ(std::count(re.begin(), re.end(), -7.0f), n / 2 + 1);
      EXPECT_EQ(std::count(im.begin(), im.end(), -7.0f), n / 2 + 1);
    }
  }
}

// The coherent gain of each built window (its mean) agrees with GetWindowGain; the table is
// symmetric, and its second values are twice a bit reversal.
TEST(BuildFftWindowTable, GainsMatchTheBuiltWindowsAndIndexesAreBitReversed) {
  for (int type = 0; type < WINDOW_TYPE_COUNT; ++type) {
    SCOPED_TRACE(type);
    const int n = 1024;
    BuildFftWindowTable(n, 1, type);
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += gFftWindowTable[i].Value;
    EXPECT_NEAR(sum / n / 32767.0, GetWindowGain(type), 0.0025);
    for (int i = 1; i < n / 2; ++i) ASSERT_NEAR(gFftWindowTable[i].Value, gFftWindowTable[n - i].Value, 2) << i;
  }
  BuildFftWindowTable(16, 1, WINDOW_HANN);
  const int16_t reversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gFftWindowTable[i].BitReversed2, 2 * reversed[i]) << i;
  EXPECT_EQ(gFftWindowTable[0].Value, 0);
  EXPECT_EQ(gFftWindowTable[8].Value, 32767);
  BuildFftWindowTable(4096, 1, WINDOW_TRIANGULAR);
  EXPECT_EQ(gFftWindowTable[0].Value, 0);
  EXPECT_EQ(gFftWindowTable[2048].Value, 32767);
  EXPECT_EQ(gFftWindowTable[4095].BitReversed2, 2 * 4095);
  BuildFftWindowTable(64, 1, 9);  // unknown types are rectangular
  EXPECT_EQ(gFftWindowTable[0].Value, 32767);
  EXPECT_EQ(GetWindowGain(9), 1.0f);
}

// Every entry of every window type against its formula: x = 6.2832 i / M and its multiples in
// single precision, the Q15 value truncated toward zero.
TEST(BuildFftWindowTable, EntriesFollowTheirFormulas) {
  using Formula = double (*)(int i, int m);
  struct Case {
    int type;
    Formula value;
  } cases[] = {
      {WINDOW_RECTANGULAR, [](int, int) { return 32767.0; }},
      {WINDOW_HAMMING,
       [](int i, int m) { return 17694.18 - 15072.82 * std::cos(6.2832f * static_cast<float>(i) / static_cast<float>(m)); }},
      {WINDOW_HANN,
       [](int i, int m) { return 16383.5 - 16383.5 * std::cos(6.2832f * static_cast<float>(i) / static_cast<float>(m)); }},
      {WINDOW_THREE_TERM,
       [](int i, int m) {
         const float fi = static_cast<float>(i), fm = static_cast<float>(m);
         return 13978.4022 - 15289.0822 * std::cos(6.2832f * fi / fm) + 1310.68 * std::cos(12.5664f * fi / fm);
       }},
      {WINDOW_TRIANGULAR,
       [](int i, int m) {
         const int h = m / 2;
         return static_cast<double>((1.0f - static_cast<float>(std::abs(i - h)) / static_cast<float>(h)) * 32767.0f);
       }},
      {WINDOW_FLAT_TOP,
       [](int i, int m) {
         const float fi = static_cast<float>(i), fm = static_cast<float>(m);
         return 7046.666666666666 - 13600.066666666664 * std::cos(6.2832f * fi / fm) + 9090.2 * std::cos(12.5664f * fi / fm) -
                2734.106666666666 * std::cos(18.8496f * fi / fm) + 226.90266666666662 * std::cos(25.1328f * fi / fm);
       }},
      {WINDOW_KAISER_BESSEL,
       [](int i, int m) {
         const float fi = static_cast<float>(i), fm = static_cast<float>(m);
         // The sum peaks at 32807 in the middle; the table holds it at the Q15 limit instead of
         // letting the truncation to 16 bits wrap it to a negative value.
         return std::fmin(32767.0, 13191.223832528181 - 16357.117552334945 * std::cos(6.2832f * fi / fm) +
                                       3218.658615136876 * std::cos(12.5664f * fi / fm) -
                                       40.23323268921095 * std::cos(18.8496f * fi / fm));
       }},
      {WINDOW_GAUSSIAN,
       [](int i, int m) {
         const double u = static_cast<double>(i - m / 2) / (m / 2);
         return std::exp(-4.5 * u * u) * 32767.0;
       }},
  };
  for (const Case& c : cases) {
    for (int m : {16, 256, 1024, 4096}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << ", length " << m);
      BuildFftWindowTable(m, 1, c.type);
      int wrong = 0;
      for (int i = 0; i < m; ++i) {
        const int16_t expected = static_cast<int16_t>(c.value(i, m));
        if (gFftWindowTable[i].Value != expected && ++wrong <= 3)
          ADD_FAILURE() << "entry " << i << ": " << gFftWindowTable[i].Value << " instead of " << expected;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  // A few entries worked by hand.
  struct Entry {
    int type, m, i;
    int16_t value;
  } entries[] = {
      {WINDOW_HAMMING, 256, 0, 2621},            // 17694.18 - 15072.82
      {WINDOW_FLAT_TOP, 256, 0, 29},             // 29.596: the five terms at x = 0
      {WINDOW_TRIANGULAR, 16, 4, 16383},         // (1 - 4/8) x 32767
      {WINDOW_TRIANGULAR, 16, 12, 16383},
      {WINDOW_GAUSSIAN, 16, 0, 364},             // exp(-4.5) x 32767 = 364.008
      {WINDOW_KAISER_BESSEL, 1024, 512, 32767},  // 32807 held at the limit
      {WINDOW_RECTANGULAR, 64, 17, 32767},
  };
  for (const Entry& e : entries) {
    BuildFftWindowTable(e.m, 1, e.type);
    EXPECT_EQ(gFftWindowTable[e.i].Value, e.value) << "type " << e.type << ", entry " << e.i;
  }
}

TEST(GetAnalysisBandwidthHz, RoundsBandwidthTimesBinWidth) {
  EXPECT_EQ(GetAnalysisBandwidthHz(WINDOW_HANN, 500000, 1024), 732);        // 732.42
  EXPECT_EQ(GetAnalysisBandwidthHz(WINDOW_FLAT_TOP, 44100, 256), 648);      // 647.72
  EXPECT_EQ(GetAnalysisBandwidthHz(WINDOW_RECTANGULAR, 250000, 512), 435);  // 434.57
}

class SpectrumAverageTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = gConfig;
    gConfig.FftLength = 256;
    gConfig.Overlap = 2;
    gConfig.DeviceSlot[3] = 1;
    gConfig.SampleRate[1] = 51200;
    gConfig.ActualSampleRate[1] = 0;
    gConfig.PeakHoldTime = 1.0f;
  }
  void TearDown() override {
    FreeSpectrumAverage(3);
    gConfig = saved_;
  }
  Configuration saved_;
};

TEST_F(SpectrumAverageTest, CoefficientIsStepOverFiftyMsFromTheRunRate) {
  ASSERT_EQ(AllocateSpectrumAverage(3), 1);
  // 20 x 256 / (51200 x 2): the configured rate while the run rate is 0.
  EXPECT_FLOAT_EQ(gSpectrumAverages[3].Coefficient, 0.05f);
  gConfig.ActualSampleRate[1] = 25600;
  ASSERT_EQ(AllocateSpectrumAverage(3), 1);
  EXPECT_FLOAT_EQ(gSpectrumAverages[3].Coefficient, 0.1f);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(gSpectrumAverages[3].Average[i], 0.0f);
    EXPECT_EQ(gSpectrumAverages[3].Peak[i], 0.0f);
  }
  FreeSpectrumAverage(3);
  EXPECT_EQ(gSpectrumAverages[3].Average, nullptr);
  EXPECT_EQ(gSpectrumAverages[3].PeakTimeMemory, nullptr);
  // Updating a freed channel does nothing.
  std::vector<int16_t> m(128, 100);
  UpdateSpectrumAverageAt(3, m.data(), 1000);
}

TEST_F(SpectrumAverageTest, AveragesAndHoldsPeaksThenDecaysAfterTheHoldTime) {
  ASSERT_EQ(AllocateSpectrumAverage(3), 1);
  SpectrumAverage& a = gSpectrumAverages[3];
  std::vector<int16_t> m(128, 0);
  m[10] = 1000;
  UpdateSpectrumAverageAt(3, m.data(), 5000);
  EXPECT_FLOAT_EQ(a.Average[10], 50.0f);
  EXPECT_FLOAT_EQ(a.Peak[10], 1000.0f);
  EXPECT_EQ(a.PeakTime[10], 5000u);
  m[10] = 0;
  UpdateSpectrumAverageAt(3, m.data(), 6000);  // hold time 1 s not yet passed
  EXPECT_FLOAT_EQ(a.Average[10], 47.5f);
  EXPECT_FLOAT_EQ(a.Peak[10], 1000.0f);
  UpdateSpectrumAverageAt(3, m.data(), 6001);
  EXPECT_FLOAT_EQ(a.Peak[10], 1000.0f * (1 - 0.15f * 0.05f));

  // A negative hold time never decays; 0 decays every bin not at a new peak.
  gConfig.PeakHoldTime = -1.0f;
  UpdateSpectrumAverageAt(3, m.data(), 1000000);
  EXPECT_FLOAT_EQ(a.Peak[10], 1000.0f * (1 - 0.15f * 0.05f));
  gConfig.PeakHoldTime = 0.0f;
  m[20] = 300;
  UpdateSpectrumAverageAt(3, m.data(), 1000001);
  EXPECT_FLOAT_EQ(a.Peak[20], 300.0f);
  EXPECT_LT(a.Peak[10], 1000.0f * (1 - 0.15f * 0.05f));

  // Peak times after weeks of uptime still compare to the millisecond.
  const uint64_t weeks = 3ull * 7 * 24 * 3600 * 1000;
  gConfig.PeakHoldTime = 0.5f;
  m[30] = 200;
  UpdateSpectrumAverageAt(3, m.data(), weeks);
  m[30] = 0;
  UpdateSpectrumAverageAt(3, m.data(), weeks + 500);
  EXPECT_FLOAT_EQ(a.Peak[30], 200.0f);
  UpdateSpectrumAverageAt(3, m.data(), weeks + 501);
  EXPECT_LT(a.Peak[30], 200.0f);

  ClearSpectrumAverage(3);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(a.Peak[i], 0.0f);
  EXPECT_GT(a.Average[10], 0.0f);
}

TEST_F(SpectrumAverageTest, UsesThePlatformTickAndStaysInsideItsBuffers) {
  ASSERT_EQ(AllocateSpectrumAverage(3), 1);
  static uint64_t now = 777;
  gPlatformHooks.TickCountMs = [] { return now; };
  std::vector<int16_t> m(FFT_MAX_LENGTH / 2, 5);
  UpdateSpectrumAverage(3, m.data());
  EXPECT_EQ(gSpectrumAverages[3].PeakTime[0], 777u);
  // A longer FFT length set after the allocation reads only the allocated bins.
  gConfig.FftLength = 4096;
  UpdateSpectrumAverage(3, m.data());
  ResetPlatformHooks();
}
