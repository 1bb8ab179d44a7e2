/*
 * Supplies the current time and converts between moments and calendar fields. Readings of now go
 * through the replaceable gClockSource, and local conversions have a similar hook in gTimeZone,
 * which starts with the two system functions at the end. The UTC conversions use the day-count
 * arithmetic directly and do not depend on the zone.
 */
#include "common/clock.h"

#include <chrono>
#include <ctime>

#include "common/calendar.h"

ClockSource gClockSource = ReadSystemClock;
TimeZoneRules gTimeZone = {SystemToLocal, SystemFromLocal};

static CalendarTime ToCalendarTime(const std::tm& t, int millisecond) {
  return CalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millisecond};
}

static std::tm BreakLocal(std::time_t seconds) {
  std::tm local{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of localtime_r.
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

ClockReading ReadSystemClock() {
  using namespace std::chrono;
  // The clock is read once, and both local time and UTC come from this count, so they cannot fall
  // on different sides of a second.
  const long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  const int millisecond = static_cast<int>(ms % 1000);
  return ClockReading{ToCalendarTime(BreakLocal(seconds), millisecond), ToCalendarTime(utc, millisecond)};
}

int64_t UtcFieldsToUnixSeconds(const CalendarTime& t) {
  // Months first, so that the day count of the year and month is taken from a real month.
  int64_t month0 = static_cast<int64_t>(t.Month) - 1;
  // Month 13 becomes January of the next year. Month 0 gives month0 = -1, and (-1 - 11) / 12 = -1
  // leads to December of the year before.
  int64_t year = t.Year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
  month0 -= (year - t.Year) * 12;
  const int64_t days = DaysFromCivil(static_cast<int>(year), static_cast<int>(month0) + 1, 1) + t.Day - 1;
  return ((days * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second;
}

CalendarTime UnixSecondsToUtcFields(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Moments before 1970 leave a negative remainder: -1 becomes 86399 on day -1, which is
  // 1969-12-31 23:59:59.
  if (rest < 0) rest += 86400, --days;
  CalendarTime t{};
  CivilFromDays(days, &t.Year, &t.Month, &t.Day);
  t.Hour = static_cast<int>(rest / 3600);
  t.Minute = static_cast<int>(rest % 3600 / 60);
  t.Second = static_cast<int>(rest % 60);
  return t;
}

int64_t ReadUnixSeconds() { return UtcFieldsToUnixSeconds(gClockSource().Utc); }

int UtcOffsetMinutesOf(const ClockReading& reading) {
  // Both sets of fields are read as if UTC, so their difference is the zone's offset: two hours
  // ahead gives 7200 / 60 = 120, and zones behind UTC come out negative.
  const int64_t local = UtcFieldsToUnixSeconds(reading.Local);
  const int64_t utc = UtcFieldsToUnixSeconds(reading.Utc);
  return static_cast<int>((local - utc) / 60);
}

int GetUtcOffsetMinutes() { return UtcOffsetMinutesOf(gClockSource()); }

CalendarTime SystemToLocal(int64_t unixSeconds) {
  return ToCalendarTime(BreakLocal(static_cast<std::time_t>(unixSeconds)), 0);
}

int64_t SystemFromLocal(const CalendarTime& local) {
  std::tm t{};
  t.tm_year = local.Year - 1900;
  t.tm_mon = local.Month - 1;
  t.tm_mday = local.Day;
  t.tm_hour = local.Hour;
  t.tm_min = local.Minute;
  t.tm_sec = local.Second;
  t.tm_isdst = -1;  // the zone's own rule for that day
  // mktime carries over fields outside their ranges. It returns -1 when it cannot represent the
  // time, which is also the value for one second before 1970.
  return static_cast<int64_t>(std::mktime(&t));
}
