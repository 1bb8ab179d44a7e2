/*
 * Writes playlist times as text and works out the moments at which rows start. The text functions
 * fill a buffer of the caller, which must hold PLAYLIST_TIME_TEXT_SIZE bytes where no size is
 * passed; moments are whole seconds since 1970. FindFirstTimetableRow gets each row's moment from
 * ComputePlaylistMoment and keeps the earliest, except relative to start, where row 0 is taken.
 * Nothing is remembered between calls, so the caller keeps the last start that
 * IsTimetableMomentDue compares with.
 */
#include "playback/playlist_times.h"

#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "common/time_stamps.h"
#include "field/field_services.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int64_t FIRST_ROW_HORIZON = 172800;  // 48 hours

// FormatDuration without its last two characters: tenths of a second remain.
void FormatTenths(double seconds, int forceHours, char* text) {
  char duration[DURATION_TEXT_SIZE];
  FormatDuration(duration, seconds, forceHours);
  size_t length = std::strlen(duration);
  // A text shorter than two characters stays whole, as the index would otherwise wrap round below
  // zero.
  if (length >= 2) duration[length - 2] = '\0';
  std::snprintf(text, PLAYLIST_TIME_TEXT_SIZE, "%s", duration);
}

void FormatSeconds(float seconds, char* text, size_t size) {
  char number[PLAYLIST_TIME_TEXT_SIZE];
  std::snprintf(number, sizeof number, "%f", seconds);
  TrimTrailingZeros(number);
  std::snprintf(text, size, "%s", number);
}

}  // namespace

void FormatPlaylistTime(float seconds, int format, int absoluteHours, char* text) {
  text[0] = '\0';
  if (format == 0) {
    char number[PLAYLIST_TIME_TEXT_SIZE];
    FormatSeconds(seconds, number, sizeof number);
    std::snprintf(text, PLAYLIST_TIME_TEXT_SIZE, "%s s", number);
  } else if (format == 1) {
    FormatTenths(seconds, absoluteHours, text);
  }
}

void FormatDelayText(float dt1, float dt2, int random, char* text, size_t size) {
  char first[PLAYLIST_TIME_TEXT_SIZE], second[PLAYLIST_TIME_TEXT_SIZE];
  char number[PLAYLIST_TIME_TEXT_SIZE];
  std::snprintf(number, sizeof number, "%.1f", dt1);
  TrimTrailingZeros(number);
  std::snprintf(first, sizeof first, "%s", number);
  if (!random) {
    std::snprintf(text, size, "%s s", first);
    return;
  }
  std::snprintf(number, sizeof number, "%.1f", dt2);
  TrimTrailingZeros(number);
  std::snprintf(second, sizeof second, "%s", number);
  std::snprintf(text, size, "%s ... %s s", first, second);
}

void FormatPlaylistLogLine(const char* stamp, const char* file, int started, char* line,
                           size_t size) {
  std::snprintf(line, size, "%s %s%s\r\n", stamp, file && file[0] ? file : "playlist",
                started >= 1 ? " started" : " stopped");
}

int64_t ComputePlaylistMoment(int base, int64_t startTime, float seconds) {
  int64_t moment = 0;
  switch (base) {
    case RELATIVE_TO_START:
      return startTime + static_cast<int64_t>(seconds);
    case ABSOLUTE_TIME:
      GetNextTimeOfDay(&moment, seconds);
      return moment;
    case RELATIVE_TO_SUNRISE:
    case RELATIVE_TO_SUNSET:
      // The sun's time is multiplied by 60 to match the row's seconds, and a negative start lies
      // before it: 360 with a start of -600 gives 21600 - 600 = 21000, which is 05:50.
      GetNextTimeOfDay(&moment, seconds + 60.0f * ComputeSunriseSunset(base == RELATIVE_TO_SUNSET ? 2 : 1));
      return moment;
    default:
      return startTime + static_cast<int64_t>(seconds);
  }
}

int FindFirstTimetableRow(const float* seconds, int count, int base, int64_t startTime,
                          int64_t now, int64_t* moment) {
  if (base == RELATIVE_TO_START) {
    if (count > 0) *moment = ComputePlaylistMoment(base, startTime, seconds[0]);
    return count > 0 ? 0 : count;
  }
  int found = count;
  for (int i = 0; i < count; ++i) {
    const int64_t m = ComputePlaylistMoment(base, startTime, seconds[i]);
    if (m >= now + FIRST_ROW_HORIZON) continue;
    // While found equals count no row has been taken, so *moment is not read before it is set
    // here.
    if (found == count || m < *moment) {
      found = i;
      *moment = m;
    }
  }
  return found;
}

bool IsTimetableMomentDue(int64_t now, int64_t next, int64_t lastFired) {
  // With a last start of 500, a next moment of 500 is due whatever the clock says, while 600 is
  // due from 601 on.
  if (next <= lastFired) return true;
  return now > next;
}

void FormatTimetableClock(double seconds, char* text) { FormatTenths(seconds, 1, text); }
