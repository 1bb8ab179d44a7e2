/*
 * Parses frequency and gain pairs from text and resamples them onto FFT bins. ParseFlfResponse
 * must run first: it frames the pairs with silent points, decides whether the gains are decibels
 * or factors, and records the peak. FillFlfBinGains then walks the points and bins together, which
 * relies on frequencies in ascending order.
 */
#include "engine/flf_response.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int NUMBER_CHARACTERS = 16;

// Control characters and NUL count as blanks too. The unsigned cast keeps bytes from 128 up from
// turning negative and passing as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Reads the number at the start of the token text[pos .. end) from at most its first 16
// characters; false when it is not a finite number.
bool ReadNumber(const char* text, size_t pos, size_t end, double* value) {
  char digits[NUMBER_CHARACTERS + 1];
  size_t n = 0;
  while (pos + n < end && n < NUMBER_CHARACTERS && !IsBlank(text[pos + n])) {
    // "1,5" reads as 1.5, so a comma cannot separate two values.
    digits[n] = text[pos + n] == ',' ? '.' : text[pos + n];
    ++n;
  }
  digits[n] = '\0';
  char* stop = nullptr;
  double v = std::strtod(digits, &stop);
  // Text behind the number is accepted: "100Hz" gives 100.
  if (stop == digits || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

size_t SkipBlanks(const char* text, size_t pos, size_t end) {
  while (pos < end && IsBlank(text[pos])) ++pos;
  return pos;
}

size_t SkipToken(const char* text, size_t pos, size_t end) {
  while (pos < end && !IsBlank(text[pos])) ++pos;
  return pos;
}

double ToFactor(const FlfResponse& r, double gain) { return r.Decibels ? std::pow(10.0, 0.05 * gain) : gain; }

}  // namespace

int ParseFlfResponse(const char* text, size_t length, double sampleRate, FlfResponse* r) {
  std::memset(r, 0, sizeof(*r));
  size_t end = length < FLF_MAX_BYTES ? length : FLF_MAX_BYTES;
  r->Truncated = length >= FLF_MAX_BYTES;
  size_t pos = SkipBlanks(text, 0, end);
  int pairs = 0;
  while (pos < end) {
    // Tested when more text follows, so exactly 512 pairs are not marked as truncated, but a 513th
    // token is.
    if (pairs == FLF_MAX_PAIRS) {
      r->Truncated = 1;
      break;
    }
    double frequency = 0, gain = 0;
    bool frequencyRead = ReadNumber(text, pos, end, &frequency);
    pos = SkipBlanks(text, SkipToken(text, pos, end), end);
    if (pos >= end) break;  // a frequency without its gain
    bool gainRead = ReadNumber(text, pos, end, &gain);
    pos = SkipBlanks(text, SkipToken(text, pos, end), end);
    // Both tokens are already consumed here, so the pairing stays in step: "100 x 200 3" drops the
    // first pair and keeps 200 with 3.
    if (!frequencyRead || !gainRead) continue;
    r->Frequency[2 + pairs] = static_cast<float>(frequency);
    r->Gain[2 + pairs] = static_cast<float>(gain);
    ++pairs;
  }
  r->PairCount = pairs;
  r->PointCount = pairs + 3;
  if (pairs == 0) return 0;

  double nyquist = sampleRate / 2;
  double largest = -1000, smallest = 1000;
  bool negative = false, below = false;
  for (int i = 2; i < 2 + pairs; ++i) {
    if (r->Gain[i] < 0) negative = true;
    if (r->Frequency[i] < nyquist) {
      below = true;
      if (r->Gain[i] > largest) largest = r->Gain[i];
      if (r->Gain[i] < smallest) smallest = r->Gain[i];
    }
  }
  // The text names no unit, so the values decide: gains 0.5 and 2 are taken as factors, -6 and 0
  // as decibels. A negative gain counts at any frequency, a zero only below the Nyquist frequency.
  r->Decibels = negative || largest <= 0 || smallest <= 0;
  if (below) {
    r->Peak = ToFactor(*r, largest);
    r->Minimum = ToFactor(*r, smallest);
  } else {
    // Nothing below the Nyquist frequency: no gain range to speak of.
    r->Peak = r->Minimum = 1;
  }
  float zero = r->Decibels ? -200.0f : 0.0f;
  r->Frequency[0] = 0;
  r->Gain[0] = zero;
  // A silent point 0.01 Hz ahead of the first pair makes a steep edge. Without it the gain would
  // ramp up all the way from 0 Hz.
  r->Frequency[1] = r->Frequency[2] - 0.01f;
  r->Gain[1] = zero;
  r->Frequency[2 + pairs] = static_cast<float>(nyquist);
  r->Gain[2 + pairs] = zero;

  double ratio = r->Minimum > 0 ? r->Peak / r->Minimum : INFINITY;
  // A peak of 2 and a minimum of 0.5 give the ratio 4 and the code 40. A minimum of 0 gives an
  // infinite ratio and so the code 1.
  int code = ratio < 40 ? static_cast<int>(10 * ratio) : 1;
  r->GainCode = code < 1 ? 1 : code;
  return pairs;
}

void FillFlfBinGains(const FlfResponse& r, int n, double sampleRate, float* gains) {
  int last = r.PointCount - 1;
  // j is the right end of the current segment and only moves forward, as the bin frequencies rise.
  // It starts at 1 so that j - 1 is valid.
  int j = 1;
  double dc = 0;
  float lastGain = 0;
  for (int i = 1; i < n / 2; ++i) {
    double f = i * sampleRate / n;
    while (j < last && (r.Frequency[j] < f || r.Frequency[j] == r.Frequency[j - 1])) ++j;
    double f0 = r.Frequency[j - 1], f1 = r.Frequency[j];
    double g0 = r.Gain[j - 1], g1 = r.Gain[j];
    // Points of equal frequency would divide by zero, so the right one counts. Interpolation runs
    // in the table's unit, which for decibels means before the conversion to a factor.
    double t = f1 != f0 ? (f - f0) / (f1 - f0) : 1.0;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    double g = ToFactor(r, g0 + (g1 - g0) * t);
    if (r.Peak > 1) g /= r.Peak;
    // Bin 0 takes the gain of the point to the left of bin 1, or 0 when that is the leading point
    // at 0 Hz.
    if (i == 1) dc = j - 1 == 0 ? 0.0 : ToFactor(r, g0);
    gains[i] = gains[n - i] = lastGain = static_cast<float>(g);
  }
  gains[0] = static_cast<float>(dc);
  // The loop ends at n / 2 - 1, so the middle bin repeats its neighbour.
  gains[n / 2] = lastGain;
}
