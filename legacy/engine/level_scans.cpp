/*
 * Measures sample blocks and spectrum bands for level, peak and overload. The two scans report
 * 8-bit and 16-bit input on one 16-bit scale and only ever raise the caller's peak, which
 * therefore carries over from block to block. The band functions work on bins from LowerBin up to,
 * but not including, UpperBin, and return a fixed value for an empty band.
 */
#include "legacy/engine/level_scans.h"

#include <cmath>

namespace {

constexpr int MARKER_EVEN_SAMPLES = 20;
constexpr int MARKER_SHARE_DIVISOR = 8;

void RaisePeak(int32_t* peak, int32_t min, int32_t max) {
  if (max > *peak) *peak = max;
  if (-min > *peak) *peak = -min;
}

}  // namespace

int ScanLevels16(const int16_t* samples, int count, int32_t* min, int32_t* max, int32_t* peak,
                 int32_t* marker) {
  int32_t low = 32767, high = -32768;
  int even = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t v = samples[i];
    if (v < low) low = v;
    if (v > high) high = v;
    if ((v & 1) == 0) ++even;
  }
  *min = low;
  *max = high;
  // The flag is only set here, never cleared. For 80 samples 11 even values are enough, since 80 /
  // 8 = 10; from 160 samples on, the fixed 20 decides.
  if (marker && (even > MARKER_EVEN_SAMPLES || even > count / MARKER_SHARE_DIVISOR)) *marker = 1;
  RaisePeak(peak, low, high);
  return low < -OVERLOAD_LIMIT || high > OVERLOAD_LIMIT;
}

int ScanLevels8(const uint8_t* samples, int count, int32_t* min, int32_t* max, int32_t* peak) {
  int32_t low = 127, high = -128;
  for (int i = 0; i < count; ++i) {
    const int32_t v = samples[i] - 128;
    if (v < low) low = v;
    if (v > high) high = v;
  }
  *min = low * 256;
  *max = high * 256;
  RaisePeak(peak, *min, *max);
  return *min < -OVERLOAD_LIMIT || *max > OVERLOAD_LIMIT;
}

int32_t ComputeBandLevel(const int16_t* magnitudes, TriggerBand band, bool energy) {
  if (band.Empty()) return 0;
  if (energy) {
    double sum = 0;
    for (int b = band.LowerBin; b < band.UpperBin; ++b)
      sum += static_cast<double>(magnitudes[b]) * magnitudes[b];
    // Magnitudes 3 and 4 give sqrt(25 / 2) x 10 = 35 here; the largest-bin branch gives 2 x 4 = 8.
    return static_cast<int32_t>(std::sqrt(sum / (band.UpperBin - band.LowerBin)) * 10);
  }
  int32_t largest = 0;
  for (int b = band.LowerBin; b < band.UpperBin; ++b)
    if (magnitudes[b] > largest) largest = magnitudes[b];
  return 2 * largest;
}

int32_t ComputeWaveformLevel(int32_t min, int32_t max) { return (max > -min ? max : -min) / 4; }

// Mean over root mean square: equal nonzero bins give 1, one filled bin out of four gives 0.5, and
// an all-zero band gives 0.
double ComputeEntropyRatio(const int16_t* magnitudes, TriggerBand band) {
  if (band.Empty()) return 0;
  double sum = 0, squares = 0;
  for (int b = band.LowerBin; b < band.UpperBin; ++b) {
    sum += magnitudes[b];
    squares += static_cast<double>(magnitudes[b]) * magnitudes[b];
  }
  const int bins = band.UpperBin - band.LowerBin;
  const double root = std::sqrt(squares / bins);
  return root > 0 ? sum / bins / root : 0;
}

int FindBandPeakBin(const int16_t* magnitudes, TriggerBand band) {
  if (band.Empty()) return -1;
  int best = band.LowerBin;
  // The strict comparison keeps the lowest bin on a tie.
  for (int b = band.LowerBin + 1; b < band.UpperBin; ++b)
    if (magnitudes[b] > magnitudes[best]) best = b;
  return best;
}
