// The fixed-point spectrum: its tables and columns against golden values from the second
// implementation in ines_fft_golden.py, its documented edge cases, and the transform against a
// floating-point DFT of the same windowed input.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/engine/ines_fft.h"

namespace {

// The fixtures of ines_fft_golden.py: integer formulas only, so both sides see the same input.
std::vector<int> LcgSamples(int n, uint32_t seed, int bits) {
  std::vector<int> out;
  uint32_t state = seed;
  for (int i = 0; i < n; ++i) {
    // The product wraps modulo 2^32 and the mask keeps 31 bits, so any language with integers can
    // repeat it. The samples come from the top bits, because the low bits of such a generator
    // repeat after short periods.
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    out.push_back(static_cast<int>(state >> (31 - bits)));
  }
  return out;
}

std::vector<int16_t> LcgWords(int n, uint32_t seed) {
  std::vector<int16_t> words;
  for (int v : LcgSamples(n, seed, 16)) words.push_back(static_cast<int16_t>(v - 32768));
  return words;
}

std::vector<uint8_t> LcgBytes(int n, uint32_t seed) {
  std::vector<uint8_t> bytes;
  for (int v : LcgSamples(n, seed, 8)) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

std::vector<int16_t> ChirpWords(int n) {
  std::vector<int16_t> words;
  for (int i = 0; i < n; ++i) {
    // For n up to 1024 the squared term stays below 39 million, well inside an int. Phase 1537 at
    // i = 1 gives (1537 - 1024) * 30 = 15390; over all phases the words run from -30720 to 30690,
    // so the cast never wraps.
    const int phase = (i * i * 37 + i * 1500) % 4096;
    const int triangle = phase < 2048 ? phase : 4095 - phase;
    words.push_back(static_cast<int16_t>((triangle - 1024) * 30));
  }
  return words;
}

uint32_t Fnv(const int16_t* values, size_t count) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = static_cast<uint16_t>(values[i]);
    // FNV-1a over the low byte first, taken by shifts, so the hash doesn't depend on the byte
    // order of the machine.
    for (uint8_t byte : {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)})
      hash = (hash ^ byte) * 16777619u;
  }
  return hash;
}

struct Tables {
  InesWindowEntry Window[INES_FFT_MAX_LENGTH];
  InesTwiddlePair Twiddle[INES_TWIDDLE_MAX_PAIRS];
  explicit Tables(int n) {
    // EXPECT rather than ASSERT, since a fatal assertion returns from the function and can't be
    // used in a constructor; a failed build is reported and the test goes on.
    EXPECT_TRUE(BuildFftWindowTable(n, 1, INES_HAMMING_WINDOW, Window));
    EXPECT_GT(BuildFftTwiddleTable(n, Twiddle), 0);
  }
};

std::vector<int16_t> Column(int n, int bytesPerSample, const void* samples) {
  Tables tables(n);
  // One element more than the column needs, all preset to -1: the last is a sentinel that shows a
  // write past bin n/2 - 1, and it is dropped before the column is returned.
  std::vector<int16_t> magnitudes(n / 2 + 1, -1);
  ComputeSpectrumColumn(bytesPerSample, n, samples, magnitudes.data(), tables.Window,
                        tables.Twiddle);
  EXPECT_EQ(magnitudes[n / 2], -1) << "only bins 0 .. n/2 - 1 are written";
  magnitudes.resize(n / 2);
  return magnitudes;
}

TEST(InesFftTables, HammingWindowOf64) {
  // The window is periodic: its peak is entry 32 and entry 64 - i mirrors entry i, so the low
  // value 2621 occurs just once. Entries 8, 9 and 12 are one higher than their mirrors 56, 55 and
  // 52 (11926 against 11925), so a table filled by copying its first half would fail here.
  const int expected[64] = {
      2621,  2693,  2910,  3270,  3768,  4401,  5161,  6042,  7036,  8132,  9320,  10588, 11926,
      13318, 14753, 16216, 17694, 19171, 20634, 22069, 23462, 24799, 26068, 27256, 28352, 29345,
      30226, 30987, 31619, 32117, 32477, 32694, 32766, 32694, 32477, 32117, 31619, 30987, 30226,
      29345, 28352, 27256, 26068, 24799, 23462, 22069, 20634, 19171, 17694, 16216, 14753, 13318,
      11925, 10588, 9320,  8131,  7035,  6042,  5161,  4401,  3768,  3270,  2910,  2693};
  ASSERT_TRUE(BuildFftWindowTable(64, 1, INES_HAMMING_WINDOW));
  std::vector<bool> seen(64, false);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(gWindowTable[i].Value, expected[i]) << "entry " << i;
    const int place = gWindowTable[i].BitReversed2;
    ASSERT_EQ(place % 2, 0) << "a byte offset of a 16-bit word";
    ASSERT_FALSE(seen[place / 2]) << "places form a permutation";
    seen[place / 2] = true;
  }
  // Six bits reversed, times two.
  EXPECT_EQ(gWindowTable[1].BitReversed2, 64);
  // 3 is 000011, reversed 110000 = 48, as a byte offset 96; 6 is 000110, reversed 011000 = 24,
  // offset 48.
  EXPECT_EQ(gWindowTable[3].BitReversed2, 96);
  EXPECT_EQ(gWindowTable[6].BitReversed2, 48);
  EXPECT_EQ(gWindowTable[63].BitReversed2, 126);

  InesWindowEntry large[INES_FFT_MAX_LENGTH];
  ASSERT_TRUE(BuildFftWindowTable(1024, 1, INES_HAMMING_WINDOW, large));
  std::vector<int16_t> values;
  for (const InesWindowEntry& e : large) values.push_back(e.Value);
  EXPECT_EQ(Fnv(values.data(), values.size()), 0x378e69f7u);
  EXPECT_EQ(large[1].BitReversed2, 1024) << "ten bits for 1024";

  InesWindowEntry halved[64];
  ASSERT_TRUE(BuildFftWindowTable(64, 2, INES_HAMMING_WINDOW, halved));
  // Divisor 2 halves the entries of the plain table and drops the fraction: 2621 / 2 gives 1310,
  // 32766 / 2 gives 16383.
  EXPECT_EQ(halved[0].Value, 1310);
  EXPECT_EQ(halved[32].Value, 16383);
}

TEST(InesFftTables, TwiddlePairsPerGroupInButterflyOrder) {
  // Q15 cosine and sine, repeated for each group of a stage so that the table can be read straight
  // through: 8 groups of 1 pair, 4 of 3, 2 of 7 and 1 of 15, together 49. The angle steps are
  // pi/4, pi/8, pi/16 and pi/32; angle 0 has no entry.
  const int16_t expected[49][2] = {
      {23169, 23169}, {23169, 23169}, {23169, 23169}, {23169, 23169}, {23169, 23169},
      {23169, 23169}, {23169, 23169}, {23169, 23169}, {30272, 12539}, {23169, 23169},
      {12539, 30272}, {30272, 12539}, {23169, 23169}, {12539, 30272}, {30272, 12539},
      {23169, 23169}, {12539, 30272}, {30272, 12539}, {23169, 23169}, {12539, 30272},
      {32137, 6392},  {30272, 12539}, {27244, 18204}, {23169, 23169}, {18204, 27244},
      {12539, 30272}, {6392, 32137},  {32137, 6392},  {30272, 12539}, {27244, 18204},
      {23169, 23169}, {18204, 27244}, {12539, 30272}, {6392, 32137},  {32609, 3211},
      {32137, 6392},  {31356, 9511},  {30272, 12539}, {28897, 15446}, {27244, 18204},
      {25329, 20787}, {23169, 23169}, {20787, 25329}, {18204, 27244}, {15446, 28897},
      {12539, 30272}, {9511, 31356},  {6392, 32137},  {3211, 32609}};
  ASSERT_EQ(BuildFftTwiddleTable(64), 49);
  for (int i = 0; i < 49; ++i) {
    EXPECT_EQ(gTwiddleTable[i].Cos, expected[i][0]) << "pair " << i;
    EXPECT_EQ(gTwiddleTable[i].Sin, expected[i][1]) << "pair " << i;
  }
  ASSERT_EQ(BuildFftTwiddleTable(1024), INES_TWIDDLE_MAX_PAIRS);
  // Reads the pairs as one run of 16-bit words, Cos and Sin in turn, so another field or another
  // order in InesTwiddlePair breaks this check.
  EXPECT_EQ(Fnv(&gTwiddleTable[0].Cos, 2 * INES_TWIDDLE_MAX_PAIRS), 0x98bc3971u);
}

TEST(InesFftTables, LengthsTypesAndDivisorsThatDoNotExist) {
  // Four entries are enough only because a refused call writes nothing; the 7s show that the
  // output was left alone.
  InesWindowEntry window[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
  InesTwiddlePair twiddle[1] = {{7, 7}};
  struct Case {
    int N, Divisor, Type;
  };
  // 32 and 2048 are powers of two just outside the range 64 to 1024, 100 lies inside it but is no
  // power of two. The last three have a good length and fail on the divisor or the type alone.
  for (Case c : {Case{32, 1, 1}, Case{2048, 1, 1}, Case{100, 1, 1}, Case{0, 1, 1},
                 Case{64, 0, 1}, Case{64, 1, 0}, Case{64, 1, 2}}) {
    EXPECT_FALSE(BuildFftWindowTable(c.N, c.Divisor, c.Type, window)) << c.N << " " << c.Divisor << " " << c.Type;
    EXPECT_EQ(window[0].Value, 7);
  }
  for (int n : {0, 32, 96, 2048}) EXPECT_EQ(BuildFftTwiddleTable(n, twiddle), 0) << n;
  EXPECT_EQ(twiddle[0].Cos, 7);
}

TEST(InesFftColumns, GoldenColumnsOf64) {
  const int chirp[32] = {1382, 1400, 1405, 1180, 993, 753, 180, 703, 1245, 1231, 678,
                         384,  965,  661,  445,  995, 299, 871, 543, 611, 243,  566,
                         204,  477,  284,  120,  571, 427, 214, 144, 289, 329};
  const int lcg8[32] = {153,  425,  965, 506, 647, 589, 320, 633, 388, 690, 82,
                        987,  1112, 381, 886, 798, 1009, 991, 654, 277, 452, 136,
                        441,  1075, 645, 482, 819, 47,  860, 1166, 1227, 554};
  const std::vector<int16_t> words = ChirpWords(64);
  // The golden numbers belong to exactly these inputs: another seed or chirp formula needs new
  // values from the Python script.
  const std::vector<uint8_t> bytes = LcgBytes(64, 7);
  const std::vector<int16_t> fromWords = Column(64, 2, words.data());
  const std::vector<int16_t> fromBytes = Column(64, 1, bytes.data());
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(fromWords[k], chirp[k]) << "16-bit bin " << k;
    EXPECT_EQ(fromBytes[k], lcg8[k]) << "8-bit bin " << k;
  }
}

TEST(InesFftColumns, GoldenColumnsOfEveryLargerLength) {
  struct Case {
    int N;
    uint32_t Lcg16, Chirp, Lcg8;
  };
  for (Case c : {Case{128, 0x09fb2851u, 0xffc472cfu, 0x8ce4ea1bu},
                 Case{256, 0xa1d690ccu, 0x359c66f9u, 0xfe12e166u},
                 Case{512, 0xbf86fbb0u, 0x1ef17a53u, 0x733cbaabu},
                 Case{1024, 0xea5d9764u, 0xa824b8dau, 0xb2144d23u}}) {
    const std::vector<int16_t> lcg16 = LcgWords(c.N, 11 + c.N);
    const std::vector<int16_t> chirp = ChirpWords(c.N);
    const std::vector<uint8_t> lcg8 = LcgBytes(c.N, 3 + c.N);
    // A hash only tells that some bin differs; the 64-point test above shows which one. The
    // temporary column lives until the full expression ends, so its data pointer is still valid
    // inside Fnv.
    EXPECT_EQ(Fnv(Column(c.N, 2, lcg16.data()).data(), c.N / 2), c.Lcg16) << c.N;
    EXPECT_EQ(Fnv(Column(c.N, 2, chirp.data()).data(), c.N / 2), c.Chirp) << c.N;
    EXPECT_EQ(Fnv(Column(c.N, 1, lcg8.data()).data(), c.N / 2), c.Lcg8) << c.N;
  }
}

TEST(InesFftColumns, MagnitudeOfOneBin) {
  struct Case {
    int16_t Re, Im;
    int Expected;
  };
  // Expected values are written as (c * 256 + 255) * (|re| + |im|) >> 16, with c the table entry
  // for the ratio of the larger to the smaller part. For {60, -10} that is 54271 * 70 >> 16 = 57
  // where the true length is 60.8. With one part 0 the sum counts one more, hence 30 for {29, 0}.
  const Case cases[] = {
      {0, 0, 0},                                      // both parts 0: q = 0, c[0] = 0
      {30, 0, 31},      {-1000, 0, 1001},             // purely real from 30 on: v + 1
      {0, -500, 501},                                 // purely imaginary alike
      {29, 0, ((247 * 256 + 255) * 30) >> 16},        // q = 29 still takes the table
      {60, -10, ((211 * 256 + 255) * 70) >> 16},      // hi = 6 lo: the low entry 211
      {-70, 10, ((225 * 256 + 255) * 80) >> 16},      // q = 7 next to it
      {100, 100, ((180 * 256 + 255) * 200) >> 16},    // equal parts: 141 for 141.4
      {12000, -16000, ((180 * 256 + 255) * 28000) >> 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MagnitudeFromParts(c.Re, c.Im), c.Expected) << c.Re << " " << c.Im;
}

TEST(InesFftColumns, SilenceGivesAnAllZeroColumn) {
  for (int n : {64, 1024}) {
    // Unsigned 8-bit samples have their zero level at 128. The result must be exactly 0, which
    // needs the case of two zero parts to stay apart from the v + 1 of a single one.
    const std::vector<uint8_t> bytes(n, 128);
    const std::vector<int16_t> words(n, 0);
    for (int16_t m : Column(n, 1, bytes.data())) ASSERT_EQ(m, 0) << "8-bit, " << n;
    for (int16_t m : Column(n, 2, words.data())) ASSERT_EQ(m, 0) << "16-bit, " << n;
  }
}

// The windowed input exactly as the first step forms it, in natural order.
std::vector<double> WindowedInput(int n, const std::vector<int16_t>& words, const InesWindowEntry* window) {
  std::vector<double> v(n);
  // The shift must happen on the integer, before the conversion to double, to lose the same
  // fraction as the code under test. A Q15 window shifted by 16 also halves the sample: 32767 at
  // the peak 32766 becomes 16382.
  for (int i = 0; i < n; ++i) v[i] = (static_cast<int32_t>(words[i]) * window[i].Value) >> 16;
  return v;
}

TEST(InesFftAgainstFloat, TransformIsTheDftOverNWithinItsRounding) {
  for (int n : {64, 128, 256, 512, 1024}) {
    Tables tables(n);
    for (const std::vector<int16_t>& words : {ChirpWords(n), LcgWords(n, 5 * n + 1)}) {
      std::vector<int16_t> x(n);
      // Loading puts each windowed sample at its bit-reversed place, and the transform then works
      // in place on that order, so the two calls belong together and need tables of the same n.
      LoadWindowedSamples(2, n, words.data(), tables.Window, x.data());
      TransformWindowedSamples(n, x.data(), tables.Twiddle);
      const std::vector<double> v = WindowedInput(n, words, tables.Window);
      // Each of the log2 n halving stages rounds down by at most one step, the Q15 twiddles
      // add a little: log2 n + 2 steps bound the difference.
      const double tolerance = std::log2(n) + 2;
      double worst = 0;
      for (int k = 0; k <= n / 2; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
          const double angle = 2 * std::numbers::pi * k * i / n;
          re += v[i] * std::cos(angle);
          im -= v[i] * std::sin(angle);
        }
        // The fixed-point transform halves at each of its log2 n stages, which amounts to a
        // division by n; the plain sum has to be scaled alike.
        re /= n;
        im /= n;
        worst = std::max(worst, std::fabs(re - x[k]));
        // Real parts lie at x[k], imaginary parts mirrored at x[n - k]. Bins 0 and n/2 of a real
        // input have no imaginary part: for k = 0 the index would be past the end, and for n/2 it
        // would hit the real part again.
        if (k > 0 && k < n / 2) worst = std::max(worst, std::fabs(im - x[n - k]));
        // The magnitude estimate: within 7 % of the true value, plus the transform's rounding.
        if (k > 0 && k < n / 2) {
          // Each part may be off by the tolerance, so the magnitude gets twice that: 12 and 24
          // steps for n = 1024.
          const double truth = std::hypot(re, im);
          EXPECT_NEAR(MagnitudeFromParts(x[k], x[n - k]), truth, 0.07 * truth + 2 * tolerance)
              << "n " << n << " bin " << k;
        }
      }
      EXPECT_LE(worst, tolerance) << "n " << n;
    }
  }
}

TEST(InesFftAgainstFloat, ToneLandsInItsBin) {
  // A full-scale 8-bit tone on bin 37 of 256 and a 16-bit one on bin 200 of 1024.
  struct Case {
    int N, Bin, BytesPerSample;
  };
  for (Case c : {Case{256, 37, 1}, Case{1024, 200, 2}, Case{64, 1, 2}}) {
    std::vector<uint8_t> bytes(c.N);
    std::vector<int16_t> words(c.N);
    for (int i = 0; i < c.N; ++i) {
      // A whole number of periods fits into n samples, so the tone sits exactly on its bin and the
      // window spreads it only to the neighbours.
      const double s = std::sin(2 * std::numbers::pi * c.Bin * i / c.N);
      bytes[i] = static_cast<uint8_t>(std::lround(128 + 127 * s));
      words[i] = static_cast<int16_t>(std::lround(32767 * s));
    }
    const std::vector<int16_t> m = Column(c.N, c.BytesPerSample, c.BytesPerSample == 1 ? static_cast<const void*>(bytes.data()) : words.data());
    int peak = 0;
    for (int k = 1; k < c.N / 2; ++k)
      if (m[k] > m[peak]) peak = k;
    EXPECT_EQ(peak, c.Bin) << c.N;
    // Amplitude A windowed by Hamming (mean 0.54), halved on entry: about A/2 x 0.54 / 2.
    const double fullScale = c.BytesPerSample == 1 ? 127.0 * 32767 / 256 : 32767.0 * 32767 / 65536;
    // The 8-bit path is scaled up to nearly the same level: full scale is about 16255 against
    // 16383, so the peaks are expected near 4389 and 4423, each within 8 %.
    EXPECT_NEAR(m[c.Bin], fullScale * 0.54 / 2, 0.08 * fullScale * 0.54 / 2) << c.N;
  }
}

}  // namespace
