/*
 * Both parsers let the C library read the number and write the result only on success, so a
 * caller's default survives a failed parse.
 */
#include "legacy/common/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

bool ParseIntegerText(const char* text, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose: "010" gives 8, "0x10" gives 16.
  const long long parsed = std::strtoll(text, &end, 0);
  if (end == text || errno == ERANGE) return false;
  if (parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
    return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseFloatText(const char* text, double* value) {
  char* end = nullptr;
  const double parsed = std::strtod(text, &end);
  if (end == text || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}
