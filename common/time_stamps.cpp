/*
 * Writes, converts and reads time stamp texts, with MM/DD/YY hh:mm:ss as the base from which the
 * other date forms are made by moving characters at fixed positions. Adding seconds runs through
 * the other parts: the stamp becomes an ISO text, is parsed into a file time, shifted and written
 * back as a base stamp. Values of single time fields are either limited when typed or wrapped when
 * stepped. Output buffers without a size parameter must have the sizes given in the header.
 */
#include "common/time_stamps.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/calendar.h"
#include "common/clock.h"
#include "common/number_text.h"

constexpr int BASE_STAMP_LENGTH = 17;  // MM/DD/YY hh:mm:ss
constexpr int DATE_WITH_BLANK = 9;     // MM/DD/YY and the blank

void FormatLocalDateTime(char* text, int withMilliseconds) {
  const CalendarTime now = ReadLocalTime();
  // The two-digit year stays two digits in every century.
  int length = std::snprintf(text, TIME_STAMP_SIZE, "%02d/%02d/%02d %02d:%02d:%02d", now.Month, now.Day,
                             now.Year % 100, now.Hour, now.Minute, now.Second);
  // The base stamp takes 17 characters; separator, three digits and the NUL fill the remaining 5
  // of TIME_STAMP_SIZE.
  if (withMilliseconds) {
    std::snprintf(text + length, TIME_STAMP_SIZE - length, "%c%03d", gDecimalSeparator, now.Millisecond);
  }
}

// Writes exactly two characters and no NUL, because the target lies inside a longer text. The year
// 2025 gives 25 hundreds short of nothing else than "20".
static void WriteCentury(char* to) {
  char century[8];
  std::snprintf(century, sizeof century, "%02d", ReadLocalTime().Year / 100 % 100);
  std::memcpy(to, century, 2);
}

void ConvertDateFormat(uint8_t format, char* text) {
  const size_t length = std::strlen(text);
  if (length < DATE_WITH_BLANK) return;
  // All three parts are saved first, since the new form overwrites their places in a different
  // order.
  char month[2], day[2], year[2];
  std::memcpy(month, text, 2);
  std::memcpy(day, text + 3, 2);
  std::memcpy(year, text + 6, 2);
  auto put = [](char* to, const char* two) { std::memcpy(to, two, 2); };
  switch (format) {
    // The new date is as long as the old one, so nothing behind it moves: 03/09/25 becomes
    // 20250309.
    case 1:  // CCYYMMDD, the blank stays
      WriteCentury(text);
      put(text + 2, year);
      put(text + 4, month);
      put(text + 6, day);
      break;
    case 2:  // DD.MM.YY
      put(text, day);
      text[2] = '.';
      put(text + 3, month);
      text[5] = '.';
      put(text + 6, year);
      break;
    case 3:
    case 4:
    case 5:
      // Makes room for the two century digits; length + 1 takes the NUL along. The caller's buffer
      // needs DATE_FORMAT_GROWTH bytes beyond the text.
      std::memmove(text + DATE_FORMAT_GROWTH, text, length + 1);
      if (format == 3) {  // CCYY-MM-DD
        WriteCentury(text);
        put(text + 2, year);
        text[4] = '-';
        put(text + 5, month);
        text[7] = '-';
        put(text + 8, day);
      } else {  // DD.MM.CCYY or MM/DD/CCYY
        const char separator = format == 4 ? '.' : '/';
        put(text, format == 4 ? day : month);
        text[2] = separator;
        put(text + 3, format == 4 ? month : day);
        text[5] = separator;
        WriteCentury(text + 6);
        put(text + 8, year);
      }
      text[10] = ' ';
      break;
    default:
      break;
  }
}

void FormatNowIsoDateTime(char* text) {
  const CalendarTime now = ReadLocalTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d:%02d:%02d", now.Year % 100, now.Month, now.Day,
                now.Hour, now.Minute, now.Second);
  std::memcpy(text, stamp, ISO_DATE_TIME_SIZE - 1);
  text[ISO_DATE_TIME_SIZE - 1] = 0;
}

void FormatIsoDate(const CalendarTime& date, char* out, size_t size) {
  std::snprintf(out, size, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
}

// Copies at most width characters of a field; a leading "0" becomes a blank so that
// "%i" does not read the field as octal.
static void CopyField(const char* text, size_t length, size_t at, size_t width, bool blankLeadingZero,
                        char* field) {
  // A field that starts behind the end of the text comes out empty, and ScanInteger then refuses
  // it. The target must hold width + 1 characters.
  size_t count = at < length ? length - at : 0;
  if (count > width) count = width;
  std::memcpy(field, text + at, count);
  field[count] = 0;
  // "%i" would read "08" as octal and stop at the 8 with the value 0; " 8" is read as 8 because
  // leading blanks are skipped.
  if (blankLeadingZero && field[0] == '0') field[0] = ' ';
}

static bool ScanInteger(const char* field, int* value, int* consumed) {
  // "%n" is not counted in sscanf's result, so 1 means that the number was read. An empty field
  // gives EOF and fails as well.
  int used = 0;
  if (std::sscanf(field, "%i%n", value, &used) != 1) return false;
  if (consumed) *consumed = used;
  return true;
}

int ParseDateTimeText(const char* text, uint64_t* fileTime) {
  const size_t length = std::strlen(text);
  // 19 is the length up to the seconds. The separators between the fields are not checked.
  if (length < 19) return 0;
  CalendarTime time{};
  char field[8];
  const struct {
    size_t At;
    size_t Width;
    int* Value;
  } fields[] = {
      {5, 2, &time.Month}, {8, 2, &time.Day}, {11, 2, &time.Hour}, {14, 2, &time.Minute},
  };
  CopyField(text, length, 0, 4, false, field);
  if (!ScanInteger(field, &time.Year, nullptr)) return 0;
  for (const auto& f : fields) {
    CopyField(text, length, f.At, f.Width, true, field);
    if (!ScanInteger(field, f.Value, nullptr)) return 0;
  }
  // Six characters cover "ss.fff". The count in used includes a blank put in place of a zero:
  // "05.250" becomes " 5.250", used is 2 and field[2] is the point.
  CopyField(text, length, 17, 6, true, field);
  int used = 0;
  if (!ScanInteger(field, &time.Second, &used)) return 0;
  // The fraction's first three digits are its milliseconds, truncated.
  if (field[used] == '.') {
    // The digits weigh 100, 10 and 1, so ".25" gives 200 + 50 = 250 ms and missing digits count as
    // 0.
    int scale = 100;
    for (const char* c = field + used + 1; scale > 0 && *c >= '0' && *c <= '9'; ++c, scale /= 10) {
      time.Millisecond += (*c - '0') * scale;
    }
  }
  return CalendarTimeToFileTime(time, fileTime);
}

void AddSecondsToDateText(char* text, double seconds) {
  const size_t length = std::strlen(text);
  if (length < BASE_STAMP_LENGTH) return;
  const double ticks = seconds * FILE_TIME_TICKS_PER_SECOND;
  // Written as a negated comparison so that NaN is refused too. The bound lies below the largest
  // int64_t, which keeps the cast further down defined.
  if (!(std::fabs(ticks) < 9.0e18)) return;
  // The same stamp as YYYY-MM-DDThh:mm:ss..., read with the ISO parser.
  char iso[40];
  // Only the date and its blank are converted: "03/09/25 " grows to "2025-03-09 ", whose blank at
  // index 10 then becomes the T.
  std::memcpy(iso, text, DATE_WITH_BLANK);
  iso[DATE_WITH_BLANK] = 0;
  ConvertDateFormat(3, iso);
  iso[10] = 'T';
  std::snprintf(iso + 11, sizeof iso - 11, "%.16s", text + DATE_WITH_BLANK);
  uint64_t fileTime = 0;
  if (!ParseDateTimeText(iso, &fileTime)) return;
  // Signed arithmetic lets negative seconds move the stamp back; a sum before the start of file
  // time is refused below.
  const int64_t sum = static_cast<int64_t>(fileTime) + static_cast<int64_t>(ticks);
  CalendarTime t{};
  if (sum < 0 || !FileTimeToCalendarTime(static_cast<uint64_t>(sum), &t)) return;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", t.Month, t.Day, t.Year % 100, t.Hour,
                t.Minute, t.Second);
  // The text is written only after every step has succeeded, which keeps an unreadable stamp as it
  // was. Anything behind the seconds is cut off.
  std::memcpy(text, stamp, BASE_STAMP_LENGTH);
  text[BASE_STAMP_LENGTH] = 0;
}

// The hours decide the sign and the minutes add to their size: stored 9998 and 10030 mean -2 hours
// and 30 minutes, together -150. With no hours, the minutes keep their own sign, so 9970 gives
// -30.
int StoredOffsetMinutes(int storedHours, int storedMinutes) {
  const int hours = storedHours == -10000 ? 0 : storedHours - 10000;
  const int minutes = storedMinutes == -10000 ? 0 : storedMinutes - 10000;
  // A negative offset below an hour is given as minutes alone.
  if (hours < 0) return 60 * hours - std::abs(minutes);
  if (hours > 0) return 60 * hours + std::abs(minutes);
  return minutes;
}

void AddOffsetToMinuteOfDay(int* minuteOfDay, int storedHours, int storedMinutes) {
  int result = *minuteOfDay + StoredOffsetMinutes(storedHours, storedMinutes);
  // One day at most is taken off or added, so the offset must stay within a day: 1400 + 120 = 1520
  // becomes 80.
  if (result > 1440) result -= 1440;
  if (result < 0) result += 1440;
  *minuteOfDay = result;
}

// The division drops part hours toward zero: 330 minutes give 5 and -210 give -3.
int GetUtcOffsetHours() { return GetUtcOffsetMinutes() / 60; }

void FormatDuration(char* text, double seconds, int alwaysShowHours) {
  // The negated comparison also catches NaN and infinity, which could not be cast to whole hours
  // below.
  if (!(std::fabs(seconds) < 1e12)) seconds = 0.0;
  const double a = std::fabs(seconds);
  const long long hours = static_cast<long long>(a / 3600.0);
  const long long minutes = static_cast<long long>((a - 3600.0 * hours) / 60.0);
  const double rest = a - 3600.0 * hours - 60.0 * minutes;
  int n = 0;
  if (seconds < 0) text[n++] = '-';
  // Once a larger unit is shown, the smaller ones follow padded to two digits: 3725.5 s gives
  // "1:02:05.500", or "01:02:05.500" with alwaysShowHours, while 5.5 s alone gives "5.500".
  const bool hoursShown = alwaysShowHours || hours > 0;
  if (hoursShown) {
    n += std::snprintf(text + n, DURATION_TEXT_SIZE - n, alwaysShowHours && hours < 10 ? "0%lld:" : "%lld:", hours);
  }
  if (hoursShown || minutes > 0) {
    n += std::snprintf(text + n, DURATION_TEXT_SIZE - n, hoursShown && minutes < 10 ? "0%lld:" : "%lld:", minutes);
    if (rest < 10.0) text[n++] = '0';
  }
  std::snprintf(text + n, DURATION_TEXT_SIZE - n, "%.3f", rest);
}

// A value above the range falls to its start, not to its upper limit: minute 75 becomes 0 and day
// 40 becomes 1. Negative values become 0, for days too.
int ClampTimeFieldValue(int value, int kind) {
  if (value < 0) value = 0;
  switch (kind) {
    case TIME_FIELD_DAY:
      return value >= 32 ? 1 : value;
    case TIME_FIELD_HOUR:
      return value > 23 ? 0 : value;
    case TIME_FIELD_MINUTE:
    case TIME_FIELD_SECOND:
      return value > 59 ? 0 : value;
    default:
      return value;
  }
}

// Goes to the opposite end however far the value lies outside, so minute 65 gives 0 and not 5. Day
// 0 lies within the range and stays.
int WrapTimeFieldValue(int value, int kind) {
  switch (kind) {
    case TIME_FIELD_DAY:
      return value < 0 ? 31 : value > 31 ? 1 : value;
    case TIME_FIELD_HOUR:
      return value < 0 ? 23 : value > 23 ? 0 : value;
    case TIME_FIELD_MINUTE:
    case TIME_FIELD_SECOND:
      return value < 0 ? 59 : value > 59 ? 0 : value;
    default:
      return value;
  }
}

int ParseTimeFieldText(const char* text, int kind) {
  char field[129];
  std::snprintf(field, sizeof field, "%s", text);
  StripLeadingZero(field);
  // strtol with base 0 reads as "%i" does, but saturates instead of overflowing.
  long value = std::strtol(field, nullptr, 0);
  // Matters where long is wider than int; the cast below would otherwise change the value.
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return ClampTimeFieldValue(static_cast<int>(value), kind);
}
