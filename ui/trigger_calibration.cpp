/*
 * Arithmetic and number texts for the trigger calibration, without any state of its own.
 */
#include "ui/trigger_calibration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"
#include "engine/levels.h"

namespace {

// RMS over mean magnitude of a sine: pi / (2 sqrt 2).
constexpr double SINE_FORM_FACTOR = 1.1107207345395915;

}  // namespace

double CalibrationLevelPercent(double envelope, int bytesPerSample) {
  // Written as a negated comparison so that NaN gives 0 as well.
  if (!(envelope > 0.0)) return 0.0;
  // In 8-bit, 64 x 256 x 1.11 is about 18198, or 55.5 percent. Wider samples take the root: a
  // power of 16384 squared gives 50 percent.
  const double rms16 = bytesPerSample == 1 ? envelope * 256.0 * SINE_FORM_FACTOR : std::sqrt(envelope);
  return 100.0 * rms16 / 32768.0;
}

double CalibratedTriggerLevel(double v, double level, double reference, int mode) {
  double l = v * std::pow(10.0, 0.05 * level);
  // With v 10 and both level and reference 94, the two factors cancel and the result is 14.1.
  if (mode == 1) l *= std::pow(10.0, -0.05 * reference);
  return l * 1.41;
}

double PercentToDbfs(double percent) { return 20.0 * std::log10(percent * 0.01); }

void FormatLevelPercent(double percent, char* text, size_t size) {
  std::snprintf(text, size, percent < 10.0 ? "%.2f" : "%.1f", percent);
}

void FormatTriggerPercent(double percent, char* text, size_t size) {
  std::snprintf(text, size, percent < 1.0 ? "%.3f" : percent < 10.0 ? "%.2f" : "%.1f", percent);
}

void FormatTrimmedTenths(double value, char* text, size_t size) {
  std::snprintf(text, size, "%.1f", value);
  TrimTrailingZeros(text);
}

double ReadTypedNumber(const char* text) {
  char copy[64];
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  CommasToPoints(copy);
  char* end = nullptr;
  const double value = std::strtod(copy, &end);
  // strtod also accepts "inf" and "nan", which must not get into the settings.
  if (end == copy || !std::isfinite(value)) return 0.0;
  return value;
}

float MedianOfReadings(float* readings, int count) {
  if (count <= 0) return 0.0f;
  SortFloatsAscending(readings, count);
  // For an even count this is the upper of the two middle values: index 2 of 4.
  return readings[count / 2];
}
