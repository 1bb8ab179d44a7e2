/*
 * Converts between calendar fields, day counts and 100-ns ticks using integer arithmetic alone.
 * The two day-count functions are inverses that count years from March, which puts the leap day
 * last. The file-time functions build on them, shifting the day origin between 1970 and 1601 and
 * handling the time of day separately. Validation guards only the way from fields to ticks; the
 * day-count functions take their arguments unchecked.
 */
#include "common/calendar.h"

// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t FILE_TIME_EPOCH_DAYS = 134774;
constexpr int64_t TICKS_PER_DAY = 86400 * FILE_TIME_TICKS_PER_SECOND;

int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are lowered first to round down: year -1
  // gives era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  // March to July has 153 days, and so has August to December, which lets one formula give the
  // days before a month. April 1 gives (153 * 1 + 2) / 5 = 31.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Leap days are taken out before dividing by 365. On the era's last day, 146096, this leaves
  // 145999 and year 399; without the final correction it would be year 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// The month must already be 1 to 12, since it indexes the table; IsValidCalendarTime checks it
// first.
static int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

int IsValidCalendarTime(const CalendarTime& t) {
  if (t.Year < 1601 || t.Year > 30827 || t.Month < 1 || t.Month > 12) return 0;
  if (t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month)) return 0;
  if (t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59) return 0;
  if (t.Second < 0 || t.Second > 59 || t.Millisecond < 0 || t.Millisecond > 999) return 0;
  return 1;
}

int CalendarTimeToFileTime(const CalendarTime& t, uint64_t* fileTime) {
  if (!IsValidCalendarTime(t)) return 0;
  const int64_t days = DaysFromCivil(t.Year, t.Month, t.Day) + FILE_TIME_EPOCH_DAYS;
  const int64_t seconds = ((days * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second;
  *fileTime = static_cast<uint64_t>(seconds * FILE_TIME_TICKS_PER_SECOND + t.Millisecond * 10000LL);
  return 1;
}

int FileTimeToCalendarTime(uint64_t fileTime, CalendarTime* t) {
  // A rejected value leaves the caller's fields untouched. Accepted ones are non-negative, so the
  // divisions and remainders below need no correction for sign.
  if (fileTime > static_cast<uint64_t>(INT64_MAX)) return 0;
  const int64_t ticks = static_cast<int64_t>(fileTime);
  int64_t rest = ticks % TICKS_PER_DAY;
  CivilFromDays(ticks / TICKS_PER_DAY - FILE_TIME_EPOCH_DAYS, &t->Year, &t->Month, &t->Day);
  t->Hour = static_cast<int>(rest / (3600 * FILE_TIME_TICKS_PER_SECOND));
  rest %= 3600 * FILE_TIME_TICKS_PER_SECOND;
  t->Minute = static_cast<int>(rest / (60 * FILE_TIME_TICKS_PER_SECOND));
  rest %= 60 * FILE_TIME_TICKS_PER_SECOND;
  t->Second = static_cast<int>(rest / FILE_TIME_TICKS_PER_SECOND);
  t->Millisecond = static_cast<int>(rest % FILE_TIME_TICKS_PER_SECOND / 10000);
  return 1;
}
