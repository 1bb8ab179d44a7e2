// The texts of a time program row in the "Time Interval Definition" dialog, both ways.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"
#include "field/field_services.h"

namespace {

constexpr int FIELD_TEXT_LIMIT = 10;

// Indexes of a row's six texts, in the order of the dialog's field ids. A change here would put
// texts into the wrong fields.
enum RowField { DAY_FROM, HOUR_FROM, MINUTE_FROM, DAY_TO, HOUR_TO, MINUTE_TO };

void FormatPadded(char* text, int value) {
  std::snprintf(text, TIME_ROW_TEXT_SIZE, "%i", value);
  PadToTwoDigits(text);
}

// Offsets are stored shifted by SUN_OFFSET_BASE, so that a negative one is still a non-negative
// number in the table and differs from an empty field.
void FormatOffset(char* text, int32_t stored, bool plus) {
  std::snprintf(text, TIME_ROW_TEXT_SIZE, "%i", stored - SUN_OFFSET_BASE);
  if (plus) PrefixPlusSign(text);
}

// The stored number itself tells the two kinds apart: hours up to 24 and minutes up to 60 are
// clock values, larger ones are shifted offsets. Negative values leave the field empty.
void FormatSide(int32_t day, int32_t hour, int32_t minute, char* dayText, char* hourText,
                char* minuteText) {
  dayText[0] = hourText[0] = minuteText[0] = '\0';
  if (day >= 0) FormatPadded(dayText, day);
  if (hour >= 0) {
    if (hour < 25) FormatPadded(hourText, hour);
    else FormatOffset(hourText, hour, true);
  }
  if (minute >= 0) {
    if (minute < 61) {
      FormatPadded(minuteText, minute);
    } else if (hour < 1) {
      // Without an hour offset the minute carries the sign.
      FormatOffset(minuteText, minute, true);
    } else {
      // The hour shows the direction here, so the minute gets no plus sign.
      FormatOffset(minuteText, minute, false);
      PadToTwoDigits(minuteText);
    }
  }
}

// "%i" of at most 10 characters, one leading zero dropped (08 is not octal); preset when the
// text holds no number.
int32_t ParseField(const char* source, int32_t preset) {
  char text[FIELD_TEXT_LIMIT + 1];
  // Cuts to ten characters and treats a null source as empty text.
  std::snprintf(text, sizeof text, "%s", source ? source : "");
  StripLeadingZero(text);
  int value = 0;
  // Text behind the number is ignored: "7h" gives 7.
  return std::sscanf(text, "%i", &value) == 1 ? value : preset;
}

// Empty text gives -1, meaning no day; days above 31 become 31.
int32_t ParseDay(const char* text) {
  const int32_t day = ParseField(text, -1);
  return day > 31 ? 31 : day;
}

// A clock value is clipped at the limit and is -1 when empty. An offset has no limit and is
// shifted: "-45" is stored as the base minus 45.
int32_t ParseTime(const char* text, bool absolute, int32_t limit) {
  if (absolute) {
    const int32_t value = ParseField(text, -1);
    return value > limit ? limit : value;
  }
  // The preset cannot be -1 here, since "-1" is a valid offset. The marker is returned unshifted,
  // so it stays negative and counts as empty.
  const int32_t value = ParseField(text, NO_SUN_OFFSET);
  return value == NO_SUN_OFFSET ? value : value + SUN_OFFSET_BASE;
}

// Called for the hours and again for the minutes. An empty clock value on one side clears the same
// value on the other: start hour 8 with an empty end hour leaves neither. An empty sun-relative
// value clears nothing, as it can stand for no offset.
void CoupleAbsolute(int32_t* start, int32_t* end, bool startAbsolute, bool endAbsolute) {
  if (startAbsolute && *start < 0) *end = -1;
  if (endAbsolute && *end < 0) *start = -1;
}

// A non-zero hour offset gives the direction; the minute offset keeps only its size.
void FixMinuteDirection(int32_t hour, int32_t* minute) {
  // Hour -1 with minute -30 is stored as -1 and +30, which DecodeOffsetMinutes reads as -60 - 30 =
  // -90. With a zero hour offset the minute keeps its own sign.
  if (hour > 24 && hour != SUN_OFFSET_BASE && *minute >= 0)
    *minute = SUN_OFFSET_BASE + std::abs(*minute - SUN_OFFSET_BASE);
}

// An hour alone means the full hour, or an offset of whole hours. A minute without an hour is left
// as it is.
void FillMissingMinute(int32_t hour, int32_t* minute, bool absolute) {
  if (hour >= 0 && *minute < 0) *minute = absolute ? 0 : SUN_OFFSET_BASE;
}

}  // namespace

void FormatTimeIntervalRow(const TimeIntervalRow& row, char texts[6][TIME_ROW_TEXT_SIZE]) {
  FormatSide(row.DayFrom, row.HourFrom, row.MinuteFrom, texts[DAY_FROM], texts[HOUR_FROM],
             texts[MINUTE_FROM]);
  FormatSide(row.DayTo, row.HourTo, row.MinuteTo, texts[DAY_TO], texts[HOUR_TO], texts[MINUTE_TO]);
}

// Turns the six texts into a row in which empty fields are negative. The later steps depend on
// each other through those negative values.
TimeIntervalRow ParseTimeIntervalRow(const char* const texts[6], int enable, int startFormat,
                                     int endFormat) {
  const bool startAbsolute = startFormat == TIME_ABSOLUTE;
  const bool endAbsolute = endFormat == TIME_ABSOLUTE;
  TimeIntervalRow row{};
  row.DayFrom = ParseDay(texts[DAY_FROM]);
  row.HourFrom = ParseTime(texts[HOUR_FROM], startAbsolute, 23);
  row.MinuteFrom = ParseTime(texts[MINUTE_FROM], startAbsolute, 59);
  row.DayTo = ParseDay(texts[DAY_TO]);
  row.HourTo = ParseTime(texts[HOUR_TO], endAbsolute, 23);
  row.MinuteTo = ParseTime(texts[MINUTE_TO], endAbsolute, 59);
  row.Enable = enable ? 1 : 0;

  // A day range needs both ends, so a missing one clears the other.
  if (row.DayFrom < 0) row.DayTo = -1;
  if (row.DayTo < 0) row.DayFrom = -1;
  // Coupling must come before the missing minutes are filled in: afterwards an empty minute would
  // look like a typed 0.
  CoupleAbsolute(&row.HourFrom, &row.HourTo, startAbsolute, endAbsolute);
  CoupleAbsolute(&row.MinuteFrom, &row.MinuteTo, startAbsolute, endAbsolute);
  FixMinuteDirection(row.HourFrom, &row.MinuteFrom);
  FixMinuteDirection(row.HourTo, &row.MinuteTo);
  FillMissingMinute(row.HourFrom, &row.MinuteFrom, startAbsolute);
  FillMissingMinute(row.HourTo, &row.MinuteTo, endAbsolute);
  return row;
}
