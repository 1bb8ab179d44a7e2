// Time programs: which rows and times make a program active, and how the dialog's texts
// become a row.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "legacy/settings/time_programs.h"

namespace {

// These tests fill the global interval table, indexed by row and then by program, and ask whether
// a program is active at fixed moments or at the clock's present time. Others check the default
// table and the conversion between six dialog texts and a row. In a row, -1 stands for a field
// left open. The table keeps its contents after a test, so each test that uses it restores the
// defaults before it changes or checks rows.
constexpr TimeIntervalRow OFF = {0, -1, -1, -1, -1, -1, -1};

// Program is the second index of the table. What is printed when the expectation fails, since the
// loop runs many cases in one test.
struct Case {
  const char* What;
  int Program;
  LocalDateTime Now;
  bool Active;
};

class TimeProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come first because it rewrites the whole table. Program 0 keeps its default of
    // 08:00 to 09:00 for the "default" cases, and the rows not set below stay disabled.
    SetTimeProgramDefaults();
    // Program 1: 22:30 to 06:15 across midnight.
    gTimeIntervalTable[0][1] = {1, -1, 22, 30, -1, 6, 15};
    // Program 2: every hour from minute 50 to minute 10.
    gTimeIntervalTable[0][2] = {1, -1, -1, 50, -1, -1, 10};
    // Program 3: from the 25th to the 5th of the next month, at this time of day.
    gTimeIntervalTable[0][3] = {1, 25, -1, -1, 5, -1, -1};
    // Program 4: 08:00 to 18:00, and only between 12:00 and 13:00 (the seventh row).
    gTimeIntervalTable[0][4] = {1, -1, 8, 0, -1, 18, 0};
    // Index 6 is the row that narrows the others: 12:30 lies in both intervals and is active,
    // while 10:00 lies only in the first row's interval and is not.
    gTimeIntervalTable[6][4] = {1, -1, 12, 0, -1, 13, 0};
    // Program 5: a disabled first row; the fourth row 20:00 to 21:00.
    gTimeIntervalTable[0][5] = {0, -1, 0, 0, -1, 23, 59};
    // A row behind a disabled first one can make the program active by itself.
    gTimeIntervalTable[3][5] = {1, -1, 20, 0, -1, 21, 0};
    // Program 6: only the seventh row, which alone never makes a program active.
    gTimeIntervalTable[0][6] = OFF;
    // The interval covers 10:00, the time tested, so the inactive result can't come from the
    // hours.
    gTimeIntervalTable[6][6] = {1, -1, 0, 0, -1, 23, 59};
    // Program 7: the first half of every month.
    gTimeIntervalTable[0][7] = {1, 1, 0, 0, 15, 23, 59};
  }
};

// An interval ends at second 0 of its end minute: 09:00:00 is still inside, 09:00:01 is not. An
// open field acts like the present value, so at 14:55 program 2 runs from 14:50 to 14:10. A start
// later than its end means the interval wraps, and then a time after the start or before the end
// is enough.
TEST_F(TimeProgramTest, RowsAndTimes) {
  const Case cases[] = {
      {"default, start", 0, {2026, 5, 3, 8, 0, 0}, true},
      {"default, inside", 0, {2026, 5, 3, 8, 59, 59}, true},
      {"default, end minute", 0, {2026, 5, 3, 9, 0, 0}, true},
      {"default, after the end", 0, {2026, 5, 3, 9, 0, 1}, false},
      {"default, before", 0, {2026, 5, 3, 7, 59, 59}, false},
      {"over midnight, late", 1, {2026, 5, 3, 23, 0, 0}, true},
      {"over midnight, early", 1, {2026, 5, 3, 5, 0, 0}, true},
      {"over midnight, end", 1, {2026, 5, 3, 6, 15, 0}, true},
      {"over midnight, after the end", 1, {2026, 5, 3, 6, 15, 1}, false},
      {"over midnight, before the start", 1, {2026, 5, 3, 22, 29, 0}, false},
      {"over midnight, noon", 1, {2026, 5, 3, 12, 0, 0}, false},
      {"over midnight on the month's last day", 1, {2026, 4, 30, 23, 45, 0}, true},
      {"minutes, after the start", 2, {2026, 5, 3, 14, 55, 0}, true},
      {"minutes, before the end", 2, {2026, 5, 3, 14, 5, 0}, true},
      {"minutes, between", 2, {2026, 5, 3, 14, 30, 0}, false},
      {"days, after the start day", 3, {2026, 5, 28, 10, 30, 20}, true},
      {"days, before the end day", 3, {2026, 5, 3, 10, 30, 20}, true},
      {"days, between", 3, {2026, 5, 10, 10, 30, 20}, false},
      {"and row inside", 4, {2026, 5, 3, 12, 30, 0}, true},
      {"and row outside", 4, {2026, 5, 3, 10, 0, 0}, false},
      {"disabled row", 5, {2026, 5, 3, 10, 0, 0}, false},
      {"fourth row", 5, {2026, 5, 3, 20, 30, 0}, true},
      {"only the and row", 6, {2026, 5, 3, 10, 0, 0}, false},
      {"first half, last minute", 7, {2026, 2, 15, 23, 58, 59}, true},
      {"first half, seconds past the end", 7, {2026, 2, 15, 23, 59, 30}, false},
      {"first half, the 16th", 7, {2026, 2, 16, 0, 0, 0}, false},
      {"no such program", 8, {2026, 5, 3, 8, 30, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTimeProgramActiveAt(c.Program, c.Now), c.Active) << c.What;
  // Switched off, the seventh row must stop restricting rather than count as a row that doesn't
  // match. 10:00 is then active through 08:00 to 18:00 alone.
  gTimeIntervalTable[6][4].Enable = 0;
  EXPECT_TRUE(IsTimeProgramActiveAt(4, {2026, 5, 3, 10, 0, 0})) << "and row off";
}

TEST_F(TimeProgramTest, TheClocksNow) {
  // Program 0 gets nearly the whole day and program 1 loses its only enabled row, so the expected
  // answers don't depend on when the test runs.
  gTimeIntervalTable[0][0] = {1, -1, 0, 0, -1, 23, 59};
  gTimeIntervalTable[0][1] = OFF;
  const std::time_t now = std::time(nullptr);
  // The interval ends at 23:59:00, so the seconds after it would fail the first expectation.
  if (std::localtime(&now)->tm_hour == 23 && std::localtime(&now)->tm_min == 59)
    GTEST_SKIP() << "the last minute of the day lies outside 00:00 to 23:59:00";
  EXPECT_TRUE(IsTimeProgramActive(0));
  EXPECT_FALSE(IsTimeProgramActive(1));
}

TEST(TimeProgramDefaults, FirstRowEveryDayEightToNine) {
  // This test stands outside the fixture and calls the defaults itself, which must also overwrite
  // rows that earlier tests left in the table.
  SetTimeProgramDefaults();
  for (int p = 0; p < TIME_PROGRAM_COUNT; ++p) {
    const TimeIntervalRow& first = gTimeIntervalTable[0][p];
    EXPECT_EQ(first.Enable, 1);
    EXPECT_EQ(first.DayFrom, -1);
    EXPECT_EQ(first.HourFrom, 8);
    EXPECT_EQ(first.MinuteFrom, 0);
    EXPECT_EQ(first.DayTo, -1);
    EXPECT_EQ(first.HourTo, 9);
    EXPECT_EQ(first.MinuteTo, 0);
    // Rows 1 and up must be both disabled and open, so that enabling one later doesn't bring old
    // times with it.
    for (int r = 1; r < TIME_PROGRAM_ROWS; ++r) {
      const TimeIntervalRow& row = gTimeIntervalTable[r][p];
      EXPECT_EQ(row.Enable, 0);
      EXPECT_EQ(row.HourFrom, -1);
      EXPECT_EQ(row.MinuteTo, -1);
    }
  }
}

// The texts come in the order day, hour, minute of the start, then the same for the end. Days and
// times are paired separately: "0011" and "3" give days 9 and 3 while the times stay open. A pair
// with one side missing is dropped whole, so the unusable hour "-3" also discards the end 5:07.
// "09" loses one zero and reads 9; "0011" becomes "011", which is octal for 9. Of thirteen
// characters only the first nine zeros count, giving day 0, not an open day.
TEST(TimeIntervalTexts, DialogTextsBecomeARow) {
  const struct {
    const char* What;
    const char* Texts[6];
    TimeIntervalRow Row;
  } cases[] = {
      {"hours without minutes", {"", "7", "", "", "9", ""}, {1, -1, 7, 0, -1, 9, 0}},
      {"a start without its end", {"", "08", "30", "", "", ""}, {1, -1, -1, -1, -1, -1, -1}},
      {"above the limits", {"99", "25", "75", "40", "24", "60"}, {1, 31, 23, 59, 31, 23, 59}},
      {"leading zeros are not octal", {"01", "08", "09", "05", "18", "00"}, {1, 1, 8, 9, 5, 18, 0}},
      {"texts without numbers", {"abc", "-3", "", "x", "5", "7"}, {1, -1, -1, -1, -1, -1, -1}},
      {"one zero goes, a second reads octal", {"0011", "", "", "3", "", ""}, {1, 9, -1, -1, 3, -1, -1}},
      {"midnight to the last minute", {"", "0", "0", "", "23", "59"}, {1, -1, 0, 0, -1, 23, 59}},
      {"only nine characters count", {"0000000000012", "", "", "2", "", ""}, {1, 0, -1, -1, 2, -1, -1}},
  };
  for (const auto& c : cases) {
    // The fives show up wherever -1 is expected but the call left a field unwritten, and Enable
    // starts opposite to the argument.
    TimeIntervalRow row = {0, 5, 5, 5, 5, 5, 5};
    ReadTimeIntervalRow(c.Texts, 1, &row);
    const int32_t got[7] = {row.Enable, row.DayFrom, row.HourFrom, row.MinuteFrom,
                            row.DayTo,  row.HourTo,  row.MinuteTo};
    const int32_t want[7] = {c.Row.Enable, c.Row.DayFrom, c.Row.HourFrom, c.Row.MinuteFrom,
                             c.Row.DayTo,  c.Row.HourTo,  c.Row.MinuteTo};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], want[i]) << c.What << ", field " << i;
  }
  TimeIntervalRow row{};
  const char* empty[6] = {"", "", "", "", "", ""};
  // Enable comes from the argument alone; the texts have no part in it.
  ReadTimeIntervalRow(empty, 0, &row);
  EXPECT_EQ(row.Enable, 0);
  EXPECT_EQ(row.HourFrom, -1);
}

TEST(TimeIntervalTexts, ARowShownInTheDialog) {
  char texts[6][12];
  // An open field becomes an empty text, while a real 0 becomes "00", so the two stay distinct
  // when the texts are read back.
  FormatTimeIntervalRow({1, -1, 8, 5, 31, 23, 0}, texts);
  const char* expected[6] = {"", "08", "05", "31", "23", "00"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(texts[i], expected[i]) << i;
}

}  // namespace
