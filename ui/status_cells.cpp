/*
 * Does the arithmetic and text work for a table of counts, durations and alert words without
 * touching a window. Counts and the word list live in the caller's cell text, which is parsed
 * again for each change, while durations add up in gRecentDurations, since a cell rounded to
 * tenths could not carry the fractions.
 */
#include "ui/status_cells.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/time_stamps.h"

const char* const STATUS_ROW_LABELS[STATUS_ROW_LIMIT] = {
    "file number:", "recent files:", "recent duration:", "free storage:",
    "errors:",      "since:",        "reference level:", "trigger level update:",
};

double gRecentDurations[CHANNEL_COUNT];

int CountStatusRows(int referenceLevel, int calibrateTrigger) {
  // Row numbers serve as counts here. Rows are dropped from the end only, so the numbers of the
  // remaining ones stay valid whether there are 6, 7 or 8.
  if (!referenceLevel) return STATUS_ROW_REFERENCE_LEVEL;
  return calibrateTrigger ? STATUS_ROW_LIMIT : STATUS_ROW_TRIGGER_UPDATE;
}

int ReadStatusCount(const char* cell) {
  if (!cell) return 0;
  const char* p = cell;
  while (*p == ' ') ++p;
  if (!*p) return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  while (*end == ' ') ++end;
  // Other text after the number voids it: "12 " gives 12, "12a" gives 0.
  return *end ? 0 : static_cast<int>(value);
}

void FormatNextStatusCount(const char* cell, int amount, char* out, int size) {
  if (size <= 0) return;
  long long next = static_cast<long long>(ReadStatusCount(cell)) + amount;
  if (next > INT_MAX) next = INT_MAX;
  if (next < INT_MIN) next = INT_MIN;
  std::snprintf(out, size, "%i", static_cast<int>(next));
}

double AddRecentDuration(int channel, double seconds) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0.0;
  // A NaN or infinity added once would stay in the total until it is cleared.
  if (std::isfinite(seconds) && seconds >= 0.0) gRecentDurations[channel] += seconds;
  return gRecentDurations[channel];
}

void ClearRecentDurations() {
  for (double& total : gRecentDurations) total = 0.0;
}

void FormatRecentDuration(double seconds, char* out) {
  // Beyond some ten thousand years the text would not fit; no recording run gets there.
  if (!(seconds >= 0.0) || seconds > 1e12) seconds = 0.0;
  // Tenths first, so that 59.96 s reads one minute rather than 60.0 seconds.
  seconds = std::floor(seconds * 10.0 + 0.5) / 10.0;
  char text[STATUS_DURATION_TEXT_SIZE * 2];
  FormatHoursMinutesSeconds(text, seconds, 0, 0, 1, 1);
  std::snprintf(out, STATUS_DURATION_TEXT_SIZE, "%s", text);
}

int AppendStatusAlertWord(char* cell, int size, const char* word) {
  if (!cell || size <= 0 || !word || !*word) return 0;
  cell[size - 1] = 0;
  if (std::strstr(cell, word)) return 0;
  const size_t length = std::strlen(cell);
  const size_t separator = length ? 2 : 0;
  // Equality is refused too, to leave room for the final zero: "DISK" and "AUTOSTART" need 4 + 2 +
  // 9 = 15 characters, so size 16 fits and 15 does not.
  if (length + separator + std::strlen(word) >= static_cast<size_t>(size)) return 0;
  if (separator) std::strcat(cell, ", ");
  std::strcat(cell, word);
  return 1;
}
