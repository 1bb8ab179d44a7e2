// The measurements of one analysis step of a channel: the sample range with the overload and
// marker tests, and the level, peak bin and entropy ratio of the trigger band of a spectrum
// column. Platform-free.
#pragma once
#include <cstdint>

// Samples beyond this on either side are an overload.
constexpr int32_t OVERLOAD_LIMIT = 32000;

struct LevelScan {
  int32_t Min;
  int32_t Max;
  int Overload;
};

// 16-bit samples: min and max (from 32767 and -32768 on), the overload test, the marker flag
// (set, never cleared, when more than 20 or more than count / 8 samples have their least
// significant bit 0) and the peak (raised to max and -min). Returns 1 on overload.
int ScanLevels16(const int16_t* samples, int count, int32_t* min, int32_t* max, int32_t* peak,
                 int32_t* marker);
// 8-bit samples around 128: the same on the 16-bit scale (byte - 128, times 256); no marker.
int ScanLevels8(const uint8_t* samples, int count, int32_t* min, int32_t* max, int32_t* peak);

// The band [lowerBin, upperBin) of a column. Empty when upperBin <= lowerBin.
struct TriggerBand {
  int LowerBin;
  int UpperBin;
  bool Empty() const { return UpperBin <= LowerBin; }
};

// The level of the band: with energy, trunc(sqrt(mean of the squared magnitudes) x 10), else
// twice the largest magnitude. 0 for an empty band.
int32_t ComputeBandLevel(const int16_t* magnitudes, TriggerBand band, bool energy);
// The level without a spectrum: the larger of max and -min, over 4, toward zero.
int32_t ComputeWaveformLevel(int32_t min, int32_t max);
// Mean magnitude over the root of the mean squared magnitude of the band; 0 when that root is
// 0 or the band is empty. A pure tone gives a small ratio, noise one near 1.
double ComputeEntropyRatio(const int16_t* magnitudes, TriggerBand band);
// The bin of the largest magnitude of the band (the first of equals); -1 for an empty band.
int FindBandPeakBin(const int16_t* magnitudes, TriggerBand band);
