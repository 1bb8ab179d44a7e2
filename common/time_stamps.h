// Time stamp texts of LOG lines, recordings and lists, all in local time.
// The base stamp is MM/DD/YY hh:mm:ss, optionally followed by the decimal separator
// and three millisecond digits; the other date forms are made from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/clock.h"

// Buffer sizes, NUL included.
constexpr int TIME_STAMP_SIZE = 22;         // MM/DD/YY hh:mm:ss,fff
constexpr int DATE_FORMAT_GROWTH = 2;       // the formats with a four-digit year
constexpr int ISO_DATE_TIME_SIZE = 20;      // YYYY-MM-DD hh:mm:ss
constexpr int DURATION_TEXT_SIZE = 32;

enum TimeFieldKind {
  TIME_FIELD_DAY = 0,
  TIME_FIELD_HOUR = 1,
  TIME_FIELD_MINUTE = 2,
  TIME_FIELD_SECOND = 3,
};

void FormatLocalDateTime(char* text, int withMilliseconds);

// Rewrites the MM/DD/YY date at the start of a text into a DateFormat; the rest of the
// text moves with it. Four-digit years take the current century. A text shorter than
// the date and its blank stays unchanged.
void ConvertDateFormat(uint8_t format, char* text);

void FormatNowIsoDateTime(char* text);

// Writes the date as YYYY-MM-DD, cut to the buffer.
void FormatIsoDate(const CalendarTime& date, char* out, size_t size);

// Reads YYYY-MM-DD?hh:mm:ss[.fff] at fixed positions into a file time (see
// common/calendar.h); 0 when the text is too short, a field is no number or the date
// is not valid.
int ParseDateTimeText(const char* text, uint64_t* fileTime);

// Adds seconds to a MM/DD/YY hh:mm:ss stamp in place; the result has 17 characters.
// A text that cannot be read stays unchanged.
void AddSecondsToDateText(char* text, double seconds);

// Offsets are stored as 10000 + value; -10000 stands for none.
void AddOffsetToMinuteOfDay(int* minuteOfDay, int storedHours, int storedMinutes);
// The stored offset in minutes, as the above adds it (before the wrap into the day).
int StoredOffsetMinutes(int storedHours, int storedMinutes);

int GetUtcOffsetHours();

// [-][h:][m:]s.sss; a value that is no finite number below 1e12 s is written as 0.
void FormatDuration(char* text, double seconds, int alwaysShowHours);

// The value of a day, hour, minute or second field as typed: one leading "0" dropped,
// "%i", then limited to the field's range (see ClampTimeFieldValue).
int ParseTimeFieldText(const char* text, int kind);
int ClampTimeFieldValue(int value, int kind);
// The value of a spin field stepped past its range, wrapped to the other end: a day below 0
// becomes 31 and above 31 becomes 1, an hour 23 and 0, a minute or second 59 and 0. Other
// kinds are left as they are.
int WrapTimeFieldValue(int value, int kind);
