/*
 * Checks the formatting, conversion and parsing of dates, times, offsets and durations. Tests that
 * depend on the current time use a fixture that puts a fixed reading behind the global clock
 * source, and SetLocal or SetReading changes that reading within a test. The fixture also saves
 * gDecimalSeparator, which the stamps with milliseconds use. Tests of pure calculations run
 * without it, and the last test reads the real system clock.
 */
#include "common/time_stamps.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/calendar.h"
#include "common/number_text.h"
#include "tests/text/fixed_clock.h"

class TimeStamps : public FixedClockTest {
 protected:
  void SetUp() override {
    FixedClockTest::SetUp();
    savedSeparator_ = gDecimalSeparator;
  }
  void TearDown() override {
    gDecimalSeparator = savedSeparator_;
    FixedClockTest::TearDown();
  }

 private:
  char savedSeparator_ = ',';
};

TEST_F(TimeStamps, LocalDateTimeWithAndWithoutMilliseconds) {
  char text[TIME_STAMP_SIZE];
  gDecimalSeparator = ',';
  FormatLocalDateTime(text, 1);
  // Milliseconds are padded to three digits, so 7 appears as 007, behind the current decimal
  // separator.
  EXPECT_STREQ(text, "12/14/26 06:04:11,007");
  FormatLocalDateTime(text, 0);
  EXPECT_STREQ(text, "12/14/26 06:04:11");
  gDecimalSeparator = '.';
  SetLocal({2009, 1, 2, 23, 59, 5, 999});
  FormatLocalDateTime(text, 1);
  EXPECT_STREQ(text, "01/02/09 23:59:05.999");
  // Two-digit years also outside 2000..2099, so every stamp keeps 17 characters.
  SetLocal({2100, 3, 4, 0, 0, 0, 0});
  FormatLocalDateTime(text, 0);
  EXPECT_STREQ(text, "03/04/00 00:00:00");
}

TEST_F(TimeStamps, NowIsoDateTime) {
  char text[ISO_DATE_TIME_SIZE];
  FormatNowIsoDateTime(text);
  EXPECT_STREQ(text, "2026-12-14 06:04:11");
}

TEST_F(TimeStamps, ConvertDateFormatInAllSixFormats) {
  const struct {
    int format;
    const char* out;
  } cases[] = {
      {0, "12/14/26 06:04:11,007 Monitoring_started"},
      {1, "20261214 06:04:11,007 Monitoring_started"},
      {2, "14.12.26 06:04:11,007 Monitoring_started"},
      {3, "2026-12-14 06:04:11,007 Monitoring_started"},
      {4, "14.12.2026 06:04:11,007 Monitoring_started"},
      {5, "12/14/2026 06:04:11,007 Monitoring_started"},
      {6, "12/14/26 06:04:11,007 Monitoring_started"},
      {255, "12/14/26 06:04:11,007 Monitoring_started"},
  };
  for (const auto& c : cases) {
    // The conversion works in place, and formats 3 to 5 make the date two characters longer. The
    // buffer must have room for that, and the rest of the text has to move along.
    char text[64];
    std::strcpy(text, "12/14/26 06:04:11,007 Monitoring_started");
    ConvertDateFormat(static_cast<uint8_t>(c.format), text);
    EXPECT_STREQ(text, c.out) << "format " << c.format;
  }
}

TEST_F(TimeStamps, ConvertDateFormatTakesTheCenturyFromTheClock) {
  char text[32] = "07/04/98 12:00:00";
  ConvertDateFormat(3, text);
  // The century is that of the clock, without guessing a nearer year: 98 becomes 2098 in 2026 and
  // 2198 in 2101.
  EXPECT_STREQ(text, "2098-07-04 12:00:00");
  SetLocal({2101, 1, 1, 0, 0, 0, 0});
  std::strcpy(text, "07/04/98 12:00:00");
  ConvertDateFormat(1, text);
  EXPECT_STREQ(text, "21980704 12:00:00");
}

TEST_F(TimeStamps, ConvertDateFormatLeavesTextsShorterThanTheDate) {
  for (int format = 0; format <= 5; ++format) {
    // The guard bytes behind each text show that nothing is written beyond it.
    for (const char* in : {"", "12/14/26", "12/1"}) {
      char text[16];
      std::memset(text, '#', sizeof text);
      std::strcpy(text, in);
      ConvertDateFormat(static_cast<uint8_t>(format), text);
      EXPECT_STREQ(text, in);
      // This is the first byte behind the terminating zero.
      EXPECT_EQ(text[std::strlen(in) + 1], '#');
    }
    char dateOnly[16] = "12/14/26 ";
    ConvertDateFormat(static_cast<uint8_t>(format), dateOnly);
    // With a blank behind it the date is converted: ten characters and the blank make 11 in
    // formats 3 to 5, eight and the blank make 9 in the others.
    EXPECT_EQ(std::strlen(dateOnly), format >= 3 ? 11u : 9u);
  }
}

TEST_F(TimeStamps, ParseDateTimeText) {
  const struct {
    const char* text;
    int ok;
    // A fraction counts behind a point and is cut to milliseconds: .5 gives 500 and .0079 gives 7.
    // Behind a comma it is ignored. February 29 passes in 2024 and fails in 2026, and 1600 fails
    // because file times begin with 1601.
    CalendarTime expected;
  } cases[] = {
      {"2026-03-17 08:09:05", 1, {2026, 3, 17, 8, 9, 5, 0}},
      {"2026-03-17T23:59:59.250", 1, {2026, 3, 17, 23, 59, 59, 250}},
      {"2026-03-17 23:59:59.0079", 1, {2026, 3, 17, 23, 59, 59, 7}},
      {"2026-03-17 00:00:00,500", 1, {2026, 3, 17, 0, 0, 0, 0}},
      {"2026-03-17 00:00:07.5", 1, {2026, 3, 17, 0, 0, 7, 500}},
      {"2024-02-29 12:00:00", 1, {2024, 2, 29, 12, 0, 0, 0}},
      {"2026-13-01 00:00:00", 0, {}},
      {"2026-01-32 00:00:00", 0, {}},
      {"2026-02-29 00:00:00", 0, {}},
      {"2026-01-01 24:00:00", 0, {}},
      {"2026-01-01 00:60:00", 0, {}},
      {"2026-01-01 00:00:60", 0, {}},
      {"1600-12-31 00:00:00", 0, {}},
      {"2026-01-01 00:00", 0, {}},
      {"", 0, {}},
      {"2026-xx-01 00:00:00", 0, {}},
  };
  for (const auto& c : cases) {
    uint64_t fileTime = 0;
    ASSERT_EQ(ParseDateTimeText(c.text, &fileTime), c.ok) << c.text;
    // For a refused text the value in fileTime is not looked at.
    if (!c.ok) continue;
    uint64_t expected = 0;
    ASSERT_EQ(CalendarTimeToFileTime(c.expected, &expected), 1);
    EXPECT_EQ(fileTime, expected) << c.text;
  }
}

TEST_F(TimeStamps, AddSecondsToDateText) {
  const struct {
    const char* in;
    // The sum is cut to whole seconds, and text behind the time is dropped. A fraction counts
    // behind a point: 0.600 + 0.5 = 1.1 gives one second. Behind a comma it does not: with ",123"
    // and 1.9 the result is one second, where 2.023 would give two. An offset as large as 1e300
    // leaves the text alone.
    double seconds;
    const char* out;
  } cases[] = {
      {"12/31/26 23:59:30", 45.0, "01/01/27 00:00:15"},
      {"01/01/27 00:00:15", -45.0, "12/31/26 23:59:30"},
      {"02/28/24 23:00:00", 3600.0, "02/29/24 00:00:00"},
      {"03/17/26 08:00:00,123 more words", 1.9, "03/17/26 08:00:01"},
      {"03/17/26 08:00:00.600", 0.5, "03/17/26 08:00:01"},
      {"03/17/26 08:00:00", 0.0, "03/17/26 08:00:00"},
      // Not readable: stays as it is.
      {"13/17/26 08:00:00", 5.0, "13/17/26 08:00:00"},
      {"03/17/26 08:00", 5.0, "03/17/26 08:00"},
      {"", 5.0, ""},
      {"03/17/26 08:00:00", 1e300, "03/17/26 08:00:00"},
  };
  for (const auto& c : cases) {
    char text[48];
    std::strcpy(text, c.in);
    AddSecondsToDateText(text, c.seconds);
    EXPECT_STREQ(text, c.out) << c.in << " + " << c.seconds;
  }
}

TEST(AddOffsetToMinuteOfDay, AppliesStoredOffsets) {
  const struct {
    int minute;
    // Offsets are stored with 10000 added, so 9999 means -1 and 10020 means +20; -10000 stands for
    // no offset. The result wraps at the ends of the day: 10 - 60 = -50 becomes 1390, and 1430 +
    // 20 = 1450 becomes 10.
    int hours;
    int minutes;
    int out;
  } cases[] = {
      {600, -10000, -10000, 600},   // no offsets
      {1430, 10000, 10010, 1440},   // 1440 stays 1440
      {1430, 10000, 10020, 10},
      {10, 9999, 10000, 1390},      // minus one hour
      {600, 10001, 9970, 690},      // +1 h, the minutes follow the hour's sign: +30
      {600, 9999, 10030, 510},      // -1 h, the minutes follow the hour's sign: -30
      {600, 10000, 9970, 570},      // no hours: the minutes keep their own sign
      {20, 10000, 9970, 1430},
      {600, -10000, 10015, 615},
  };
  for (const auto& c : cases) {
    int minute = c.minute;
    AddOffsetToMinuteOfDay(&minute, c.hours, c.minutes);
    EXPECT_EQ(minute, c.out) << c.minute << " " << c.hours << " " << c.minutes;
  }
}

TEST_F(TimeStamps, UtcOffsetStaysTheSameAcrossUtcMidnight) {
  const struct {
    CalendarTime local;
    CalendarTime utc;
    // The dates must take part: 19:30 against 00:30 of the next UTC day is -5 hours, though the
    // hours alone differ by 19. In the half-hour zone 05:10 less 23:40 of the day before is 5:30,
    // which gives 5.
    int hours;
  } cases[] = {
      {{2026, 3, 17, 0, 59, 59, 0}, {2026, 3, 16, 23, 59, 59, 0}, 1},
      {{2026, 3, 17, 1, 0, 1, 0}, {2026, 3, 17, 0, 0, 1, 0}, 1},
      {{2027, 1, 1, 1, 30, 0, 0}, {2026, 12, 31, 23, 30, 0, 0}, 2},
      {{2026, 3, 16, 19, 30, 0, 0}, {2026, 3, 17, 0, 30, 0, 0}, -5},
      {{2026, 2, 28, 19, 30, 0, 0}, {2026, 3, 1, 0, 30, 0, 0}, -5},
      {{2026, 3, 17, 12, 0, 0, 0}, {2026, 3, 17, 12, 0, 0, 0}, 0},
      // Half-hour zones give their whole hours at every minute of the hour.
      {{2026, 3, 17, 5, 10, 0, 0}, {2026, 3, 16, 23, 40, 0, 0}, 5},
      {{2026, 3, 17, 5, 40, 0, 0}, {2026, 3, 17, 0, 10, 0, 0}, 5},
  };
  for (const auto& c : cases) {
    SetReading(c.local, c.utc);
    EXPECT_EQ(GetUtcOffsetHours(), c.hours);
  }
}

TEST(FormatDuration, Examples) {
  const struct {
    double seconds;
    // With 1 the text has hours, minutes and seconds with two digits each. With 0 it starts at the
    // first field needed, without padding: 75.5 gives 1:15.500. The fields are chosen before
    // rounding, so 59.9996 shows as 60.000 without minutes.
    int hours;
    const char* out;
  } cases[] = {
      {75.5, 0, "1:15.500"},        {3605.25, 0, "1:00:05.250"}, {3605.25, 1, "01:00:05.250"},
      {9.5, 0, "9.500"},            {-75.5, 0, "-1:15.500"},     {59.9996, 0, "60.000"},
      {0.0, 0, "0.000"},            {0.0, 1, "00:00:00.000"},    {36000.0, 1, "10:00:00.000"},
      {36000.0, 0, "10:00:00.000"}, {600.001, 0, "10:00.001"},   {-0.25, 1, "-00:00:00.250"},
  };
  for (const auto& c : cases) {
    char text[DURATION_TEXT_SIZE];
    FormatDuration(text, c.seconds, c.hours);
    EXPECT_STREQ(text, c.out) << c.seconds;
  }
}

TEST(FormatDuration, StaysInsideItsBufferForAnyValue) {
  for (double v : {1e11, -9.99e11, 1e12, 1e300, -1e300, __builtin_inf(), __builtin_nan("")}) {
    // The extra bytes take up a text that is slightly too long, so it fails the length check below
    // instead of running over the array.
    char text[DURATION_TEXT_SIZE + 8];
    std::memset(text, '#', sizeof text);
    FormatDuration(text, v, 1);
    EXPECT_LT(std::strlen(text), static_cast<size_t>(DURATION_TEXT_SIZE)) << v;
  }
  char text[DURATION_TEXT_SIZE];
  FormatDuration(text, __builtin_nan(""), 0);
  EXPECT_STREQ(text, "0.000");
}

TEST(ParseTimeFieldText, LeadingZeroAndRanges) {
  const struct {
    const char* text;
    int kind;
    // A value above the range becomes the lowest one, 0 or for days 1, while negative or
    // unreadable text gives 0 for days as well. Kind 7 is none of the known fields: it has no
    // upper limit, but negative values still become 0.
    int value;
  } cases[] = {
      {"08", TIME_FIELD_HOUR, 8},     {"09", TIME_FIELD_MINUTE, 9},  {"23", TIME_FIELD_HOUR, 23},
      {"24", TIME_FIELD_HOUR, 0},     {"59", TIME_FIELD_SECOND, 59}, {"60", TIME_FIELD_MINUTE, 0},
      {"31", TIME_FIELD_DAY, 31},     {"32", TIME_FIELD_DAY, 1},     {"-5", TIME_FIELD_HOUR, 0},
      {"", TIME_FIELD_MINUTE, 0},     {"x", TIME_FIELD_DAY, 0},      {"0", TIME_FIELD_SECOND, 0},
      {"75", 7, 75},                  {"-3", 7, 0},                  {"99999999999999", TIME_FIELD_DAY, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTimeFieldText(c.text, c.kind), c.value) << c.text;
  const std::string longText(300, '1');
  // 300 digits exceed any integer type, and the result is still that of a day that is too large.
  EXPECT_EQ(ParseTimeFieldText(longText.c_str(), TIME_FIELD_DAY), 1);
}

// Spin fields step past either end of their range and come back at the other.
TEST(WrapTimeFieldValue, EachKindWrapsAtBothEnds) {
  const struct {
    int value;
    // Kinds are told apart by their range; an unknown one such as 4 returns the value unchanged.
    // Day 0 is left alone, although stepping up from 31 leads to 1.
    int kind;
    int wrapped;
  } cases[] = {
      {-1, TIME_FIELD_DAY, 31},    {32, TIME_FIELD_DAY, 1},       {0, TIME_FIELD_DAY, 0},
      {31, TIME_FIELD_DAY, 31},    {-1, TIME_FIELD_HOUR, 23},     {24, TIME_FIELD_HOUR, 0},
      {23, TIME_FIELD_HOUR, 23},   {-1, TIME_FIELD_MINUTE, 59},   {60, TIME_FIELD_MINUTE, 0},
      {-1, TIME_FIELD_SECOND, 59}, {60, TIME_FIELD_SECOND, 0},    {59, TIME_FIELD_SECOND, 59},
      {-7, 4, -7},                 {99, 4, 99},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapTimeFieldValue(c.value, c.kind), c.wrapped) << c.value << " kind " << c.kind;
}

TEST(SystemClock, LocalAndUtcOfOneMoment) {
  const ClockReading now = ReadSystemClock();
  EXPECT_GE(now.Local.Year, 2024);
  EXPECT_TRUE(IsValidCalendarTime(now.Local));
  EXPECT_TRUE(IsValidCalendarTime(now.Utc));
  // The day difference is included, so the result also holds while local time and UTC are on
  // different dates.
  const int64_t minutes =
      (DaysFromCivil(now.Local.Year, now.Local.Month, now.Local.Day) -
       DaysFromCivil(now.Utc.Year, now.Utc.Month, now.Utc.Day)) * 1440 +
      (now.Local.Hour - now.Utc.Hour) * 60 + (now.Local.Minute - now.Utc.Minute);
  // Time zones differ from UTC by multiples of 15 minutes, such as 345 for +5:45, and by at most
  // 14 hours.
  EXPECT_EQ(minutes % 15, 0);
  EXPECT_LE(minutes < 0 ? -minutes : minutes, 14 * 60);
  // Offsets are whole minutes, so equal seconds show that both times come from one moment.
  EXPECT_EQ(now.Local.Second, now.Utc.Second);
  char text[TIME_STAMP_SIZE];
  FormatLocalDateTime(text, 1);
  // Eight characters of date, a blank, eight of time, the separator and three digits make 21.
  EXPECT_EQ(std::strlen(text), 21u);
}
