// Numbers and texts of the trigger level calibration: the RMS level of a channel from its
// level envelope, the trigger level that a wanted sound pressure gives, and the column texts.
// Platform-free.
#pragma once
#include <cstddef>

// RMS level in percent of full scale from a channel's level envelope. Devices of 2, 3 or 4
// bytes keep a power envelope in 16-bit units; an 8-bit device keeps a magnitude envelope in
// 8-bit units, taken as the mean magnitude of a sine (a reference signal is one), so that the
// same sine gives the same level at every sample width.
double CalibrationLevelPercent(double envelope, int bytesPerSample);

// Peak trigger level in percent for a reference channel at v percent RMS: v x 10^(level/20),
// in mode 1 also x 10^(-reference/20), then x 1.41 (a sine's peak from its RMS value).
double CalibratedTriggerLevel(double v, double level, double reference, int mode);

// 20 log10(percent / 100).
double PercentToDbfs(double percent);

// "%.2f" below 10, else "%.1f": a reference level column.
void FormatLevelPercent(double percent, char* text, size_t size);
// "%.3f" below 1, "%.2f" below 10, else "%.1f": a trigger level column.
void FormatTriggerPercent(double percent, char* text, size_t size);
// "%.1f" with trailing zeros and the point dropped.
void FormatTrimmedTenths(double value, char* text, size_t size);

// A typed number: commas read as points, blanks around it ignored. 0 when unreadable.
double ReadTypedNumber(const char* text);

// The middle one (index count / 2) of the readings sorted in place; 0 for none.
float MedianOfReadings(float* readings, int count);
