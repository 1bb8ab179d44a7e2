/*
 * Keeps the table of time programs and tells whether a program is active at a given moment. A row
 * holds a start and an end whose day, hour and minute may each be left open as a negative value.
 * RowContains fills open parts from the current time and compares everything as seconds on one
 * scale. The dialog's texts enter through ReadTimeIntervalRow, which brings values into the paired
 * form the comparison expects.
 */
#include "legacy/settings/time_programs.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "legacy/common/number_text.h"
#include "legacy/common/text_utils.h"

TimeIntervalRow gTimeIntervalTable[TIME_PROGRAM_ROWS][TIME_PROGRAM_COUNT];

namespace {

constexpr TimeIntervalRow FIRST_ROW_DEFAULT = {1, -1, 8, 0, -1, 9, 0};
constexpr TimeIntervalRow OTHER_ROW_DEFAULT = {0, -1, -1, -1, -1, -1, -1};

// Days since 1970-01-01 of the first of a month (proleptic Gregorian calendar).
int64_t DaysOfMonthStart(int year, int month) {
  // The year is taken to begin in March, so the leap day falls at its end; January and February
  // belong to the year before.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int monthFromMarch = (month + 9) % 12;
  // Days before the month in a year starting in March: March 0, April 31, May 61, January 306.
  const int dayOfYear = (153 * monthFromMarch + 2) / 5;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 is the count reached for 1970-01-01: era 4 gives
  // 584388, the day of the era 135080, together 719468, so the result is 0.
  return static_cast<int64_t>(era) * 146097 + dayOfEra - 719468;
}

// Seconds of a wall-clock time; days beyond the month's end run on into the next month, as
// the calendar normalises them.
int64_t SerialSeconds(int year, int month, int day, int hour, int minute, int second) {
  const int64_t days = DaysOfMonthStart(year, month) + day - 1;
  return days * 86400 + static_cast<int64_t>(hour) * 3600 + minute * 60 + second;
}

int Given(int32_t field, int current) { return field >= 0 ? field : current; }

bool RowContains(const TimeIntervalRow& row, const LocalDateTime& now) {
  const int startDay = Given(row.DayFrom, now.Day);
  const int startHour = Given(row.HourFrom, now.Hour);
  const int startMinute = Given(row.MinuteFrom, now.Minute);
  const int endDay = Given(row.DayTo, now.Day);
  const int endHour = Given(row.HourTo, now.Hour);
  const int endMinute = Given(row.MinuteTo, now.Minute);
  int64_t start = SerialSeconds(now.Year, now.Month, startDay, startHour, startMinute, 0);
  int64_t end = SerialSeconds(now.Year, now.Month, endDay, endHour, endMinute, 0);
  // An end before the start in the interval's own unit wraps over the next larger unit.
  if (row.DayTo >= 0) {
    // Days 28 to 3: on the 1st the start moves back to 1 January and the 3rd still lies ahead; on
    // the 30th the end moves to 31 December. On the 15th the start moves back too, but the end on
    // the 3rd has passed, so the row does not match.
    if (endDay < startDay) {
      if (now.Day < startDay)
        start = SerialSeconds(now.Year, 1, 1, 0, 0, 0);
      else
        end = SerialSeconds(now.Year, 12, 31, 23, 59, 59);
    }
  } else if (row.HourTo >= 0) {
    // The same for hours 22 to 6: at 03:00 the start moves back to the first of the month, at
    // 23:00 the end moves forward.
    if (endHour < startHour) {
      if (now.Hour < startHour)
        start = SerialSeconds(now.Year, now.Month, 1, 0, 0, 0);
      else
        end = SerialSeconds(now.Year, now.Month, 31, 23, 59, 59);
    }
  } else if (endMinute < startMinute) {
    if (now.Minute < startMinute)
      start = SerialSeconds(now.Year, now.Month, now.Day, 0, 0, 0);
    else
      end = SerialSeconds(now.Year, now.Month, now.Day, 23, 59, 59);
  }
  const int64_t moment =
      SerialSeconds(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
  // Both ends count, and the end has second 0: a row ending at 09:00 matches at 09:00:00 but no
  // longer at 09:00:01.
  return start <= moment && moment <= end;
}

// Field 0 is Enable and 1..6 are the times, one more than their index in the text arrays below.
// The index is not checked. The pointer leads into the caller's row.
int32_t* FieldOf(TimeIntervalRow& row, int field) {
  int32_t* fields[] = {&row.Enable, &row.DayFrom, &row.HourFrom, &row.MinuteFrom,
                       &row.DayTo,  &row.HourTo,  &row.MinuteTo};
  return fields[field];
}

// Both values of a pair, or neither.
void KeepPair(int32_t& from, int32_t& to) {
  if (from < 0 || to < 0) from = to = -1;
}

}  // namespace

void SetTimeProgramDefaults() {
  for (int program = 0; program < TIME_PROGRAM_COUNT; ++program) {
    gTimeIntervalTable[0][program] = FIRST_ROW_DEFAULT;
    for (int row = 1; row < TIME_PROGRAM_ROWS; ++row)
      gTimeIntervalTable[row][program] = OTHER_ROW_DEFAULT;
  }
}

int32_t GetTimeIntervalDefault(int row, int field) {
  TimeIntervalRow value = row == 0 ? FIRST_ROW_DEFAULT : OTHER_ROW_DEFAULT;
  return *FieldOf(value, field);
}

bool IsTimeProgramActiveAt(int program, const LocalDateTime& now) {
  if (program < 0 || program >= TIME_PROGRAM_COUNT) return false;
  const TimeIntervalRow& andRow = gTimeIntervalTable[TIME_PROGRAM_AND_ROW][program];
  // An enabled AND row can just veto: when it matches, one of the rows below it must still match,
  // so on its own it never makes a program active.
  if (andRow.Enable && !RowContains(andRow, now)) return false;
  for (int row = TIME_PROGRAM_AND_ROW - 1; row >= 0; --row) {
    const TimeIntervalRow& entry = gTimeIntervalTable[row][program];
    if (entry.Enable && RowContains(entry, now)) return true;
  }
  return false;
}

bool IsTimeProgramActive(int program) {
  // The clock is read once, so that the rows are judged by the same moment.
  return IsTimeProgramActiveAt(program, GetCurrentLocalDateTime());
}

void FormatTimeIntervalRow(const TimeIntervalRow& row, char texts[6][12]) {
  const int32_t values[6] = {row.DayFrom, row.HourFrom, row.MinuteFrom,
                             row.DayTo,   row.HourTo,   row.MinuteTo};
  for (int i = 0; i < 6; ++i) {
    texts[i][0] = 0;
    // An open value stays an empty text, which ReadTimeIntervalRow is given back as a field
    // without a number.
    if (values[i] < 0) continue;
    std::snprintf(texts[i], sizeof texts[i], "%i", static_cast<int>(values[i]));
    PadToTwoDigits(texts[i]);
  }
}

void ReadTimeIntervalRow(const char* const texts[6], int32_t enable, TimeIntervalRow* row) {
  // Start day, hour, minute, end day, hour, minute, with the largest value each may take.
  int32_t* fields[6] = {&row->DayFrom, &row->HourFrom, &row->MinuteFrom,
                        &row->DayTo,   &row->HourTo,   &row->MinuteTo};
  constexpr int32_t LIMITS[6] = {31, 23, 59, 31, 23, 59};
  for (int i = 0; i < 6; ++i) {
    char text[10];
    CopyText(text, sizeof text, texts[i]);
    *fields[i] = -1;
    // One leading zero goes, so that "08" is eight and not an octal number.
    StripLeadingZero(text);
    int32_t value;
    if (ParseIntegerText(text, &value)) *fields[i] = value;
    // Too large a value is capped, so hour 45 becomes 23. Negative ones need no cap, as KeepPair
    // makes them -1.
    if (*fields[i] > LIMITS[i]) *fields[i] = LIMITS[i];
  }
  row->Enable = enable;
  // The pairs come before the zero minutes. With hours 8 to 17 and just one minute given, both
  // minutes are dropped and then set to 0, giving 08:00 to 17:00. Left open, they would follow the
  // clock, and 17:20:00 would still match.
  KeepPair(row->DayFrom, row->DayTo);
  KeepPair(row->HourFrom, row->HourTo);
  KeepPair(row->MinuteFrom, row->MinuteTo);
  if (row->HourFrom >= 0 && row->MinuteFrom < 0) row->MinuteFrom = 0;
  if (row->HourTo >= 0 && row->MinuteTo < 0) row->MinuteTo = 0;
}
