/*
 * Reads the C library's clock and turns tm's years since 1900 and zero-based month into calendar
 * numbers.
 */
#include "legacy/common/local_time.h"

#include <ctime>

LocalDateTime GetCurrentLocalDateTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (!local) return {};
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
          local->tm_sec};
}
