/*
 * Checks the conversions between calendar fields and file times, first at fixed moments and then
 * there and back over sampled days of the years 1601 to 2400.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

TEST(Calendar, FileTimesOfKnownMoments) {
  uint64_t fileTime = 0;
  ASSERT_EQ(CalendarTimeToFileTime({1601, 1, 1, 0, 0, 0, 0}, &fileTime), 1);
  EXPECT_EQ(fileTime, 0u);
  ASSERT_EQ(CalendarTimeToFileTime({1970, 1, 1, 0, 0, 0, 0}, &fileTime), 1);
  EXPECT_EQ(fileTime, 116444736000000000ull);
  ASSERT_EQ(CalendarTimeToFileTime({2026, 12, 31, 23, 59, 30, 250}, &fileTime), 1);
  CalendarTime back{};
  // 45 seconds after 23:59:30.250 on 31 December carry from the seconds up to the year: 30 + 45 =
  // 75 gives second 15, milliseconds kept.
  ASSERT_EQ(FileTimeToCalendarTime(fileTime + 45 * FILE_TIME_TICKS_PER_SECOND, &back), 1);
  EXPECT_EQ(back.Year, 2027);
  EXPECT_EQ(back.Month, 1);
  EXPECT_EQ(back.Day, 1);
  EXPECT_EQ(back.Hour, 0);
  EXPECT_EQ(back.Minute, 0);
  EXPECT_EQ(back.Second, 15);
  EXPECT_EQ(back.Millisecond, 250);
  EXPECT_EQ(FileTimeToCalendarTime(~0ull, &back), 0);
}

TEST(Calendar, RoundTripsDaysAcrossEightCenturies) {
  int lastYear = 0;
  for (int64_t days = DaysFromCivil(1601, 1, 1); days < DaysFromCivil(2401, 1, 1); days += 37) {
    uint64_t fileTime = static_cast<uint64_t>(days - DaysFromCivil(1601, 1, 1)) * 864000000000ull;
    CalendarTime t{};
    ASSERT_EQ(FileTimeToCalendarTime(fileTime, &t), 1);
    EXPECT_EQ(DaysFromCivil(t.Year, t.Month, t.Day), days);
    uint64_t again = 0;
    ASSERT_EQ(CalendarTimeToFileTime(t, &again), 1);
    EXPECT_EQ(again, fileTime);
    lastYear = t.Year;
  }
  // The last step lands 292189 days after the start, on 27 December 2400.
  EXPECT_EQ(lastYear, 2400);
}
