// Time texts and times of day shared by the schedules, the playlist and the track logs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/calendar.h"
#include "common/time_stamps.h"
#include "field/field_services.h"

// Whole hours are passed on as minutes: -3 becomes -180.
void FormatIsoTimeWithOffset(uint64_t fileTime, char* text, int local, int utcOffsetHours) {
  FormatIsoTimeWithOffsetMinutes(fileTime, text, local, utcOffsetHours * 60);
}

// The offset is added before the split into fields, so the date moves along: 22:30 with +120
// minutes is 00:30 of the next day. When local is 0 the offset is ignored and the text is marked
// as UTC with T and Z. With a four-digit year, text needs room for 21 characters including the
// terminator.
void FormatIsoTimeWithOffsetMinutes(uint64_t fileTime, char* text, int local, int utcOffsetMinutes) {
  if (local) fileTime += static_cast<int64_t>(utcOffsetMinutes) * 60 * FILE_TIME_TICKS_PER_SECOND;
  CalendarTime t{};
  FileTimeToCalendarTime(fileTime, &t);
  if (local) {
    sprintf(text, "%i-%02i-%02i %02i:%02i:%02i", t.Year, t.Month, t.Day, t.Hour, t.Minute,
            t.Second);
  } else {
    sprintf(text, "%i-%02i-%02iT%02i:%02i:%02iZ", t.Year, t.Month, t.Day, t.Hour, t.Minute,
            t.Second);
  }
}

void FormatIsoTime(uint64_t fileTime, char* text, int local) {
  int offsetMinutes = 0;
  if (local) {
    const int64_t seconds = static_cast<int64_t>(fileTime / FILE_TIME_TICKS_PER_SECOND) - FILE_TIME_UNIX_EPOCH_SECONDS;
    // The local fields read as if they were UTC, minus the true seconds, give the offset at the
    // formatted moment: 14:00 local for 12:00 UTC is 7200 / 60 = 120.
    offsetMinutes = static_cast<int>((UtcFieldsToUnixSeconds(LocalTimeOf(seconds)) - seconds) / 60);
  }
  FormatIsoTimeWithOffsetMinutes(fileTime, text, local, offsetMinutes);
}

// Accepts seconds, minutes:seconds or hours:minutes:seconds, with fractions in the seconds.
// "-1:02:03.5" gives 3.5 + 120 + 3600 = 3723.5, then the sign. Text without a number gives 0.
float ParseTimeSeconds(const char* source) {
  char text[64];
  snprintf(text, sizeof text, "%s", source);
  char* lastColon = strrchr(text, ':');
  if (lastColon == nullptr) return static_cast<float>(strtod(text, nullptr));

  const char* first = text;
  while (*first == ' ') ++first;
  // The sign is taken once for the whole time and the parts are added by size. In "-0:30" the
  // minutes are zero and could not carry it.
  const bool negative = *first == '-';

  double result = fabs(strtod(lastColon + 1, nullptr));
  *lastColon = '\0';
  // The last colon has been replaced by a terminator, so this search finds the one before it.
  char* previousColon = strrchr(text, ':');
  if (previousColon == nullptr) {
    result += 60.0 * fabs(strtod(text, nullptr));
  } else {
    result += 60.0 * fabs(strtod(previousColon + 1, nullptr));
    result += 3600.0 * fabs(strtod(text, nullptr));  // the hours are read from the start
  }
  return static_cast<float>(negative ? -result : result);
}

// From midnight by the clock: 14:05:09 gives 50400 + 300 + 9 = 50709.
int GetSecondsOfDay() {
  const CalendarTime now = ReadLocalTime();
  return now.Hour * 3600 + now.Minute * 60 + now.Second;
}

// Takes today's date with the given time and moves 86400 seconds on if that has passed; a time
// equal to now stays today. The return value is the result cut to 32 bits, the full one is in out.
uint32_t GetNextTimeOfDay(int64_t* out, float secondsOfDay) {
  // Converting a float that does not fit an int is undefined, so such values count as midnight.
  // Fractions are dropped: 5400.7 is 01:30:00.
  const int s = std::isfinite(secondsOfDay) && std::fabs(secondsOfDay) < 1.0e9f ? static_cast<int>(secondsOfDay) : 0;
  const int64_t now = ReadUnixSeconds();
  CalendarTime t = LocalTimeOf(now);
  t.Hour = s / 3600;
  t.Minute = s % 3600 / 60;
  t.Second = s % 60;
  int64_t next = MakeLocalTime(t);
  if (next < now) next += 86400;
  *out = next;
  return static_cast<uint32_t>(next);
}
