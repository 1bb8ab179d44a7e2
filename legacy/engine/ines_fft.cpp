/*
 * Computes a magnitude spectrum from 8- or 16-bit samples with a fixed-point, in-place FFT for
 * real input. Samples are windowed and stored in bit-reversed order, transformed, and each pair of
 * real and imaginary parts becomes one estimated magnitude. The window and twiddle tables must be
 * built for the same length that is transformed; neither is checked against it.
 */
#include "legacy/engine/ines_fft.h"

#include <cmath>
#include <cstdlib>

InesWindowEntry gWindowTable[INES_FFT_MAX_LENGTH];
InesTwiddlePair gTwiddleTable[INES_TWIDDLE_MAX_PAIRS];
int16_t gMagnitudes[INES_FFT_MAX_LENGTH / 2 + 1];

namespace {

// c[q] of the magnitude estimate: |z| ~ (c[q] + 255/256) / 256 x (hi + lo) for hi / lo = q.
// Entry 6 is below both neighbours; it stays, the columns depend on it.
constexpr uint16_t MAGNITUDE_RATIO_TABLE[30] = {
    0,   180, 190, 201, 210, 216, 211, 225, 228, 231, 233, 235, 236, 237, 239,
    239, 240, 241, 242, 243, 243, 244, 244, 244, 245, 246, 246, 246, 246, 247};

// Sums, differences and results live in 16 bits: a value out of range wraps as stored.
inline int16_t Wrap16(int value) { return static_cast<int16_t>(value); }

// The 0.01 keeps a logarithm that comes out just below a whole number from losing a bit: 256 gives
// 8.
int BitCount(int n) { return static_cast<int>(std::log2(static_cast<double>(n)) + 0.01); }

int ReverseBits(int value, int bits) {
  int reversed = 0;
  for (int b = 0; b < bits; ++b) reversed |= ((value >> b) & 1) << (bits - 1 - b);
  return reversed;
}

}  // namespace

bool IsInesFftLength(int n) {
  // A power of two shares no bit with its predecessor: 512 & 511 is 0.
  return n >= INES_FFT_MIN_LENGTH && n <= INES_FFT_MAX_LENGTH && (n & (n - 1)) == 0;
}

bool BuildFftWindowTable(int n, int divisor, int windowType, InesWindowEntry* table) {
  if (!IsInesFftLength(n) || divisor < 1 || windowType != INES_HAMMING_WINDOW) return false;
  const int bits = BitCount(n);
  for (int i = 0; i < n; ++i) {
    // At i = 0 this is 0.08 x 32767, stored as 2621 with divisor 1.
    const double w = (0.54 - 0.46 * std::cos(2.0 * 3.1416 * i / n)) * 32767.0;
    table[i].Value = static_cast<int16_t>(static_cast<int>(w) / divisor);
    // Stored doubled; LoadWindowedSamples halves it again. For n = 256, i = 1 reverses to 128 and
    // is stored as 256.
    table[i].BitReversed2 = static_cast<int16_t>(ReverseBits(i, bits) * 2);
  }
  return true;
}

int BuildFftTwiddleTable(int n, InesTwiddlePair* table) {
  if (!IsInesFftLength(n)) return 0;
  constexpr float PI = 3.1415927f;
  int count = 0;
  // The pairs lie in the order in which TransformWindowedSamples uses them, repeated for each
  // group. For n = 256, d = 2 gives 32 groups of one pair and d = 64 one group of 63. Changing
  // either loop nest alone would misalign the table.
  for (int d = 2; d <= n / 4; d *= 2) {
    for (int group = 0; group < n / (4 * d); ++group) {
      for (int j = 1; j < d; ++j) {
        // The angle in single precision, as the table was always built.
        const float angle = static_cast<float>(j) * 2.0f * PI / static_cast<float>(4 * d);
        table[count].Cos = static_cast<int16_t>(std::cos(static_cast<double>(angle)) * 32767.0);
        table[count].Sin = static_cast<int16_t>(std::sin(static_cast<double>(angle)) * 32767.0);
        ++count;
      }
    }
  }
  return count;
}

// The shifts bring both widths to about the same scale: at window value 32767, a byte of 255 gives
// 127 x 32767 >> 8 = 16255 and a word of 32767 gives 16383.
void LoadWindowedSamples(int bytesPerSample, int n, const void* samples,
                         const InesWindowEntry* window, int16_t* work) {
  if (bytesPerSample == 1) {
    const uint8_t* bytes = static_cast<const uint8_t*>(samples);
    for (int i = 0; i < n; ++i)
      work[window[i].BitReversed2 / 2] = Wrap16(((bytes[i] - 128) * window[i].Value) >> 8);
  } else {
    const int16_t* words = static_cast<const int16_t*>(samples);
    for (int i = 0; i < n; ++i)
      work[window[i].BitReversed2 / 2] =
          Wrap16((static_cast<int32_t>(words[i]) * window[i].Value) >> 16);
  }
}

// Each pass halves its values to hold the growth of the sums within 16 bits. Afterwards x[k] holds
// the real part of bin k and x[n - k] its imaginary part, for k from 1 to n / 2 - 1.
void TransformWindowedSamples(int n, int16_t* x, const InesTwiddlePair* twiddle) {
  for (int m = 0; m < n; m += 2) {
    const int a = x[m], b = x[m + 1];
    x[m] = Wrap16(Wrap16(a + b) >> 1);
    x[m + 1] = Wrap16(Wrap16(a - b) >> 1);
  }
  for (int m = 0; m < n; m += 4) {
    const int a = x[m], b = x[m + 1], c = x[m + 2], e = x[m + 3];
    x[m] = Wrap16(Wrap16(a + c) >> 1);
    x[m + 1] = Wrap16(b >> 1);
    x[m + 2] = Wrap16(Wrap16(a - c) >> 1);
    x[m + 3] = Wrap16(Wrap16(-e) >> 1);
  }
  const InesTwiddlePair* pair = twiddle;
  for (int h = 4; h <= n / 2; h *= 2) {
    const int quarter = h / 2;
    for (int g = 0; g < n; g += 2 * h) {
      const int a = x[g];
      x[g] = Wrap16(Wrap16(a + x[g + h]) >> 1);
      x[g + h] = Wrap16(Wrap16(a - x[g + h]) >> 1);
      x[g + h + quarter] = Wrap16(Wrap16(-x[g + h + quarter]) >> 1);
      x[g + quarter] = Wrap16(x[g + quarter] >> 1);
      for (int j = 1; j < quarter; ++j, ++pair) {
        const int32_t c = pair->Cos, s = pair->Sin;
        const int32_t p = x[g + h + j], q = x[g + 2 * h - j];
        // Each product is shifted before the sum; shifting the sum instead would round
        // differently.
        const int t1 = Wrap16(((c * p) >> 16) + ((s * q) >> 16));
        const int t2 = Wrap16(((s * p) >> 16) - ((c * q) >> 16));
        // The order matters: x[g + h - j] is read twice before it is overwritten, and x[g + j] is
        // overwritten last.
        x[g + 2 * h - j] = Wrap16((x[g + h - j] >> 1) - t2);
        x[g + h + j] = Wrap16(-(x[g + h - j] >> 1) - t2);
        x[g + h - j] = Wrap16((x[g + j] >> 1) - t1);
        x[g + j] = Wrap16((x[g + j] >> 1) + t1);
      }
    }
  }
}

// For parts 300 and 400, q is 1 and the sum 700, so (180 x 256 + 255) x 700 >> 16 gives 494,
// against an exact 500.
int16_t MagnitudeFromParts(int16_t re, int16_t im) {
  const uint32_t a = static_cast<uint16_t>(std::abs(static_cast<int>(re)));
  const uint32_t b = static_cast<uint16_t>(std::abs(static_cast<int>(im)));
  const uint32_t hi = a > b ? a : b;
  uint32_t lo = a > b ? b : a;
  // Avoids a division by zero; it also adds 1 to the sum, so parts 100 and 0 give 101.
  if (lo == 0) lo = 1;
  const uint32_t q = hi / lo;
  const uint32_t s = (hi + lo) & 0xFFFFu;
  if (q > 29) return static_cast<int16_t>(s);
  return static_cast<int16_t>(((MAGNITUDE_RATIO_TABLE[q] * 256u + 255u) * s) >> 16);
}

void ComputeSpectrumColumn(int bytesPerSample, int n, const void* samples, int16_t* magnitudes,
                           const InesWindowEntry* window, const InesTwiddlePair* twiddle) {
  if (!IsInesFftLength(n)) return;
  int16_t x[INES_FFT_MAX_LENGTH];
  LoadWindowedSamples(bytesPerSample, n, samples, window, x);
  TransformWindowedSamples(n, x, twiddle);
  // Bin 0 has no imaginary part, so its absolute value is exact and needs no estimate.
  magnitudes[0] = Wrap16(std::abs(static_cast<int>(x[0])));
  for (int k = 1; k < n / 2; ++k) magnitudes[k] = MagnitudeFromParts(x[k], x[n - k]);
}
