/*
 * Checks the float FFT, the window table and the FIR design built on them. The FFT and window
 * cases use inputs whose results have closed forms, while the design cases measure the finished
 * Q15 taps with ResponseAt, a plain Fourier sum that does not rely on the FFT under test. Response
 * files are written to a temporary path, and the warnings they cause are read back from the
 * message box queue, which outlives a single test and so is emptied first.
 */
#include "engine/fir_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine/platform_hooks.h"

namespace {

// Gain of the Q15 filter h at frequency bin f of an n-point axis.
double ResponseAt(const std::vector<int16_t>& h, double f, int n) {
  // Sums the taps against a cosine and a sine and returns only the magnitude, so the filter's
  // delay does not matter. f may lie between bins. Dividing by 32767 makes full scale a gain of 1.
  double re = 0, im = 0;
  for (size_t k = 0; k < h.size(); ++k) {
    re += h[k] * std::cos(2 * std::numbers::pi * f * k / n);
    im -= h[k] * std::sin(2 * std::numbers::pi * f * k / n);
  }
  return std::hypot(re, im) / 32767.0;
}

TEST(FloatFft, ForwardThenInverseGivesNTimesTheInput) {
  for (int n : {2, 8, 64, 1024}) {
    // The imaginary part starts at 123 yet must come back as 0: the forward direction takes real
    // input and ignores what im held.
    std::vector<float> x(n), re(n), im(n, 123.0f);
    uint32_t seed = 7;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The top 12 bits give 0 to 4095, so the samples run from -2048 to 2047.
      x[i] = re[i] = static_cast<float>(static_cast<int>(seed >> 20) - 2048);
    }
    ComputeFloatFft(re.data(), im.data(), 0, n);
    ComputeFloatFft(re.data(), im.data(), 1, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(re[i] / n, x[i], 0.01) << "n " << n << " point " << i;
      EXPECT_NEAR(im[i] / n, 0.0, 0.01) << "n " << n << " point " << i;
    }
  }
}

TEST(FloatFft, SineLandsInItsBinWithTheSignOfTheDirection) {
  const int n = 64;
  std::vector<float> re(n), im(n);
  for (int i = 0; i < n; ++i) re[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 5 * i / n));
  ComputeFloatFft(re.data(), im.data(), 0, n);
  // sin = (e^{jx} - e^{-jx}) / 2j: forward bin 5 is -j n/2, bin n-5 is +j n/2.
  for (int k = 0; k < n; ++k) {
    double expected = k == 5 ? -n / 2.0 : k == n - 5 ? n / 2.0 : 0.0;
    EXPECT_NEAR(re[k], 0.0, 1e-3) << k;
    EXPECT_NEAR(im[k], expected, 1e-3) << k;
  }
  // The inverse of one unit point at bin 1 is e^{+j 2 pi i / n}.
  std::fill(re.begin(), re.end(), 0.0f);
  std::fill(im.begin(), im.end(), 0.0f);
  re[1] = 1;
  ComputeFloatFft(re.data(), im.data(), 1, n);
  // Point 16 of 64 is a quarter turn, e^{j pi/2} = j, hence 0 and 1. The inverse does not divide
  // by n.
  EXPECT_NEAR(re[16], 0.0, 1e-6);
  EXPECT_NEAR(im[16], 1.0, 1e-6);
}

TEST(FloatWindow, ValuesOfTheTable) {
  struct Case {
    int type, n, k;
    double value;
  } cases[] = {
      {1, 64, 0, 0.08},  {1, 64, 32, 1.0}, {1, 64, 16, 0.54},
      {2, 64, 0, 0.0},   {2, 64, 16, 0.5}, {2, 64, 32, 1.0},
      {3, 64, 0, 0.0},   {3, 64, 32, 0.9332},
      {4, 64, 0, 0.0},   {4, 64, 16, 0.5}, {4, 64, 48, 0.5}, {4, 64, 32, 1.0},
      {5, 64, 32, 4.6402 / 4.65}, {5, 64, 0, 0.0042 / 4.65},
      {6, 64, 32, 2.484 / 2.484}, {6, 64, 0, 0.004 / 2.484},
      {7, 64, 0, std::exp(-4.5)}, {7, 64, 32, 1.0},
      {0, 64, 0, 1.0},   {8, 64, 0, 1.0},  {-1, 64, 3, 1.0},
  };
  for (const Case& c : cases) {
    // The window multiplies the buffer in place, so a buffer of ones shows the window itself.
    // Types 0, 8 and -1 must leave the ones untouched.
    std::vector<float> v(c.n, 1.0f);
    ApplyFloatWindow(v.data(), c.n, c.type);
    EXPECT_NEAR(v[c.k], c.value, 1e-5) << "type " << c.type << " k " << c.k;
  }
  // Periodic: the window over n, so point n-1 is not the mirror of point 0.
  std::vector<float> v(8, 1.0f);
  ApplyFloatWindow(v.data(), 8, 2);
  // With n = 8 point 7 is 0.5 - 0.5 x 0.7071 = 0.146, equal to point 1. A window spread over n - 1
  // would give 0 here.
  EXPECT_NEAR(v[7], 0.5 - 0.5 * std::cos(2 * std::numbers::pi * 7 / 8), 1e-6);
  EXPECT_NEAR(v[1], v[7], 1e-6);
}

TEST(FirDesign, HighAndLowPassCentreTapsAndResponse) {
  struct Case {
    int highPass, n, bin;
    int16_t centre;  // passband points x 32767 / n, rounded
    double stopAt, passAt;
  } cases[] = {
      // High-pass: points 1..8 and their mirrors and point 0 are off: 47 of 64 points pass.
      {1, 64, 8, 24063, 2.0, 20.0},
      // Low-pass: points 8..32 and mirrors off: 15 of 64 pass.
      {0, 64, 8, 7680, 20.0, 2.0},
      // Bin 0 counts as 1.
      {1, 16, 0, 26623, 0.0, 6.0},
      // A bin beyond n/2 is n/2: a high-pass keeps nothing.
      {1, 16, 100, 0, 4.0, -1},
      {0, 256, 11, 2688, 40.0, 3.0},
  };
  for (const Case& c : cases) {
    // The -7 fill matters for the high-pass that keeps nothing: its expected centre is 0, which a
    // zeroed buffer would show even if no tap were written.
    std::vector<int16_t> h(c.n, -7);
    EXPECT_EQ(DesignFirFilter(c.highPass, nullptr, c.n, c.bin, 1, h.data()), 1);
    // The centre tap is the mean of the passed points: 15 of 64 gives 15 x 32767 / 64 = 7679.8,
    // rounded to 7680.
    EXPECT_EQ(h[c.n / 2], c.centre) << "n " << c.n << " bin " << c.bin;
    EXPECT_LT(ResponseAt(h, c.stopAt, c.n), 0.05) << "n " << c.n << " bin " << c.bin;
    // A negative passAt marks a filter without a passband.
    if (c.passAt >= 0) EXPECT_NEAR(ResponseAt(h, c.passAt, c.n), 1.0, 0.03) << "n " << c.n << " bin " << c.bin;
  }
}

TEST(FirDesign, SymmetricAroundTheCentreTap) {
  std::vector<int16_t> h(128);
  DesignFirFilter(1, nullptr, 128, 10, 1, h.data());
  // Tap 0 has no mirror, so the pairs stop at k = 63. Rounding may part a pair by 1.
  for (int k = 1; k < 64; ++k) EXPECT_NEAR(h[64 - k], h[64 + k], 1) << k;
}

TEST(FirDesign, RefusesBadLengthsAndUnreadableFilesWithoutWriting) {
  struct Case {
    int n;
    const char* file;
  } cases[] = {{0, nullptr}, {-16, nullptr}, {100, nullptr}, {2, nullptr}, {1 << 20, nullptr},
               {64, "/nonexistent/folder/none.flf"}};
  for (const Case& c : cases) {
    // The buffer holds 64 taps, fewer than some of the refused lengths, so the refusal has to come
    // before the first write.
    std::vector<int16_t> h(64, 99);
    EXPECT_EQ(DesignFirFilter(1, c.file, c.n, 48000, 1, h.data()), 0) << c.n;
    for (int16_t v : h) ASSERT_EQ(v, 99) << c.n;
  }
}

class FirDesignFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "fir_design_test.flf";
    // Messages left by earlier tests would upset the queue counts checked below.
    while (TakeQueuedMessageBox(&box_)) {
    }
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void Write(const std::string& text) {
    FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string path_;
  QueuedMessageBox box_;
};

TEST_F(FirDesignFile, ResponseFileShapesTheFilterAndReturnsTheGainCode) {
  // A high-pass as a table: nothing to 10 kHz, full gain from 15 kHz, at 96 kHz.
  Write("100 0.001\n10000 0.001\n15000 1\n48000 1\n");
  std::vector<int16_t> h(128);
  // With a response file the fourth argument is the sample rate, not a bin. A peak to minimum
  // ratio of 40 or more returns code 1.
  EXPECT_EQ(DesignFirFilter(0, path_.c_str(), 128, 96000, 1, h.data()), 1);  // ratio 1000
  const double binHz = 96000.0 / 128;
  EXPECT_LT(ResponseAt(h, 3000 / binHz, 128), 0.02);
  EXPECT_NEAR(ResponseAt(h, 30000 / binHz, 128), 1.0, 0.03);
  EXPECT_EQ(QueuedMessageBoxCount(), 0);

  Write("1000 1\n10000 2\n20000 4\n");
  // Below that limit the code is ten times the ratio of peak to minimum: 10 x 4 / 1 = 40.
  EXPECT_EQ(DesignFirFilter(0, path_.c_str(), 64, 48000, 1, h.data()), 40);
}

TEST_F(FirDesignFile, TooManyPairsQueueTheWarningAndStillDesign) {
  std::string text;
  // The last pair lies at 10 + 512 x 40 = 20490 Hz, under the Nyquist frequency of 24000 Hz, so
  // only the count of pairs can cause the warning.
  for (int i = 0; i < 513; ++i) text += std::to_string(10 + i * 40) + " 1\n";
  Write(text);
  std::vector<int16_t> h(64, 0);
  EXPECT_EQ(DesignFirFilter(0, path_.c_str(), 64, 48000, 1, h.data()), 10);
  ASSERT_EQ(QueuedMessageBoxCount(), 1);
  ASSERT_TRUE(TakeQueuedMessageBox(&box_));
  EXPECT_STREQ(box_.Caption, "An error ocurred while importing a .flf file");
  EXPECT_STREQ(box_.Text,
               "The .flf file contains more than 512 samples, which exceeds the maximum number the program "
               "can process. Only the first 512 samples have been imported. Reduce the number of samples to "
               "process the whole file!");
  EXPECT_EQ(box_.Type, 0x30u);
  // The taps started at 0, so a positive centre shows that the design ran despite the warning.
  EXPECT_GT(h[32], 0);
}

}  // namespace
