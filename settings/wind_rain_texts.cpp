/*
 * Converts wind/rain values to trimmed text and back.
 */
#include "settings/wind_rain_texts.h"

#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "common/text.h"

void FormatWindRainValue(double value, char* text, size_t size) {
  std::snprintf(text, size, "%6.3f", value);
  // 2.5 arrives as " 2.500" and leaves as "2.5".
  TrimBlanks(text);
  TrimTrailingZeros(text);
}

bool ParseWindRainValue(const char* text, float* value) {
  char copy[128];
  std::snprintf(copy, sizeof copy, "%s", text);
  // Without this, "2,5" would scan as 2 in a point-decimal locale.
  CommasToPoints(copy);
  float scanned;
  if (std::sscanf(copy, "%f", &scanned) != 1) return false;
  *value = scanned;
  return true;
}
