// Time programs: which moments a program is on (a table of rows and times), the change of a
// side's reference, the row texts of the dialog both ways, and the next time of a day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/calendar.h"
#include "field/field_services.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_clock.h"

namespace {

// Marks an unset day, hour or minute of a row. It lies outside the clock ranges, so 0 stays free
// to mean midnight or the full hour.
constexpr int32_t NONE = -1;
// A side that is relative to the sun has its own mark for an unset field. Offset(0) is a real
// offset of nothing, so "no offset given" needs a value of its own.
constexpr int32_t NO_OFFSET = -10000;
// Gives an offset in the form the rows hold it: Offset(-20) is 9980 and Offset(0) is 10000. Early
// offsets stay positive this way and can't be mistaken for NONE or for a clock value of 0 to 59.
int32_t Offset(int value) { return 10000 + value; }

// Starts each test from an empty table: rows disabled and unset, both sides of the programs on
// clock time, a fixed place and a zone one hour ahead of UTC. The tests then write their rows
// straight into the globals that IsTimeProgramActive reads.
class TimeProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keep has to come before the loops below, because they overwrite the tables whose former
    // contents it is given.
    kept_.Keep(gTimeIntervalTable, gTimeProgramSpans, gTimeTableLocation);
    // The first index of the table is the row and the second the program, so the inner loop walks
    // over the programs of one row.
    for (auto& rows : gTimeIntervalTable)
      for (TimeIntervalRow& row : rows) row = {0, NONE, NONE, NONE, NONE, NONE, NONE};
    // Index 0 holds the reference of a program's start, index 1 that of its end.
    for (auto& spans : gTimeProgramSpans) spans[0] = spans[1] = TIME_ABSOLUTE;
    gTimeTableLocation = {47.37f, 8.54f};
    // The offset is in minutes. Together with the location it decides the local sun times, so a
    // test that needs others must change one of the two.
    clock_.UseOffset(60);
  }

  // Whether the program is on at this local time (seconds since 1970 from the test zone).
  int At(int program, int year, int month, int day, int hour, int minute, int second = 0) {
    // The moment goes in as UTC seconds. IsTimeProgramActive has to turn it back into local time
    // itself, so both directions of the zone take part in each check.
    return IsTimeProgramActive(static_cast<uint8_t>(program),
                               TestZoneFromLocal({year, month, day, hour, minute, second, 0}));
  }

  // Declared before clock_, so it is destroyed after it: members go in the reverse of their order
  // here.
  KeptGlobals kept_;
  TestClock clock_;
};

// A local moment without its year, which the test sets to 2026, and the state expected then. In
// that year February has 28 days, which the short-month case relies on.
struct Moment {
  int Month, Day, Hour, Minute, Second;
  int On;
};

// One program with the rows it gets and the moments to try. Rows that are not listed stay
// disabled. Index 6 is the row the texts call row 7, the condition on the other six.
struct RowCase {
  const char* What;
  int Program;
  std::vector<std::pair<int, TimeIntervalRow>> Rows;  // row index 0..6 and its fields
  std::vector<Moment> Moments;
};

TEST_F(TimeProgramTest, RowsAndMomentsTable) {
  // A row lists its enable flag, then day, hour and minute of the start, then the same three of
  // the end. A moment lists month, day, hour, minute, second and the expected state. An end holds
  // for its first second only: with an end of 09:00 the program is on at 09:00:00 and off at
  // 09:00:01.
  const RowCase cases[] = {
      {"a daily window, both bounds inclusive", 3,
       {{0, {1, NONE, 8, 0, NONE, 9, 0}}},
       {{5, 4, 7, 59, 59, 0}, {5, 4, 8, 0, 0, 1}, {5, 4, 9, 0, 0, 1}, {5, 4, 9, 0, 1, 0}, {5, 4, 12, 0, 0, 0}}},
      // Within one hour the minutes decide: the whole day but 20 minutes.
      {"a start later than the end in one hour", 4,
       {{0, {1, NONE, 22, 30, NONE, 22, 10}}},
       {{5, 4, 22, 9, 0, 1}, {5, 4, 22, 10, 0, 1}, {5, 4, 22, 10, 1, 0}, {5, 4, 22, 29, 59, 0}, {5, 4, 22, 30, 0, 1},
        {5, 4, 23, 59, 0, 1}, {5, 4, 0, 0, 0, 1}, {5, 4, 12, 0, 0, 1}}},
      {"a window across midnight", 5,
       {{0, {1, NONE, 22, 0, NONE, 6, 0}}},
       {{5, 4, 23, 30, 0, 1}, {5, 4, 5, 59, 0, 1}, {5, 4, 12, 0, 0, 0}, {5, 4, 6, 0, 0, 1},
        {5, 4, 6, 0, 1, 0}, {5, 4, 21, 59, 59, 0}, {5, 4, 22, 0, 0, 1}}},
      // The end of April and of February carry day 31 into the next month.
      {"across midnight at the end of a short month", 1,
       {{0, {1, NONE, 22, 0, NONE, 6, 0}}},
       {{4, 30, 23, 0, 0, 1}, {2, 28, 23, 59, 59, 1}, {3, 1, 0, 30, 0, 1}}},
      {"days 25 to 5 across the month's end and the year's end", 0,
       {{0, {1, 25, 0, 0, 5, 23, 59}}},
       {{1, 24, 23, 59, 59, 0}, {1, 25, 0, 0, 0, 1}, {2, 5, 23, 59, 0, 1}, {2, 5, 23, 59, 30, 0},
        {2, 6, 12, 0, 0, 0}, {2, 26, 3, 0, 0, 1}, {12, 28, 12, 0, 0, 1}, {1, 3, 12, 0, 0, 1}}},
      {"days 10 to 20 with hours: one span, not a daily window", 6,
       {{0, {1, 10, 8, 0, 20, 17, 0}}},
       {{7, 10, 7, 59, 0, 0}, {7, 10, 8, 0, 0, 1}, {7, 15, 3, 0, 0, 1}, {7, 20, 17, 0, 0, 1},
        {7, 20, 17, 1, 0, 0}, {7, 21, 9, 0, 0, 0}, {7, 9, 12, 0, 0, 0}}},
      // Our choice: an end day without a time counts whole.
      {"days without times", 2,
       {{0, {1, 10, NONE, NONE, 20, NONE, NONE}}},
       {{7, 10, 0, 0, 0, 1}, {7, 20, 15, 30, 20, 1}, {7, 20, 23, 59, 59, 1}, {7, 21, 0, 0, 0, 0}}},
      {"minutes only: a window of every hour", 4,
       {{0, {1, NONE, NONE, 15, NONE, NONE, 45}}},
       {{5, 4, 3, 15, 0, 1}, {5, 4, 17, 45, 0, 1}, {5, 4, 17, 45, 1, 0}, {5, 4, 9, 10, 0, 0}}},
      {"minutes across the full hour", 4,
       {{0, {1, NONE, NONE, 50, NONE, NONE, 10}}},
       {{5, 4, 3, 55, 0, 1}, {5, 4, 4, 5, 0, 1}, {5, 4, 4, 30, 0, 0}, {5, 4, 4, 10, 0, 1}}},
      {"row 7 is a condition on the others", 7,
       {{0, {1, NONE, 0, 0, NONE, 23, 59}}, {6, {1, NONE, 8, 0, NONE, 9, 0}}},
       {{5, 4, 7, 59, 0, 0}, {5, 4, 8, 30, 0, 1}, {5, 4, 9, 30, 0, 0}}},
      {"row 7 alone is never on", 7,
       {{6, {1, NONE, 0, 0, NONE, 23, 59}}},
       {{5, 4, 7, 59, 0, 0}, {5, 4, 12, 0, 0, 0}, {12, 31, 23, 0, 0, 0}}},
      {"rows 1 to 6 are alternatives; disabled rows do not count", 1,
       {{1, {1, NONE, 6, 0, NONE, 7, 0}}, {4, {1, NONE, 20, 0, NONE, 21, 0}},
        {2, {0, NONE, 0, 0, NONE, 23, 59}}},
       {{5, 4, 6, 30, 0, 1}, {5, 4, 20, 30, 0, 1}, {5, 4, 12, 0, 0, 0}}},
  };
  for (const RowCase& c : cases) {
    // The table is emptied again for each case; otherwise rows of an earlier case with the same
    // program, such as the three of program 4, would add their windows.
    for (auto& rows : gTimeIntervalTable)
      for (TimeIntervalRow& row : rows) row = {0, NONE, NONE, NONE, NONE, NONE, NONE};
    // Only the column of the case's program is filled, which is what the check on the neighbouring
    // program below depends on.
    for (const auto& [index, row] : c.Rows) gTimeIntervalTable[index][c.Program] = row;
    for (const Moment& m : c.Moments)
      EXPECT_EQ(At(c.Program, 2026, m.Month, m.Day, m.Hour, m.Minute, m.Second), m.On)
          << c.What << " at " << m.Month << "/" << m.Day << " " << m.Hour << ":" << m.Minute << ":" << m.Second;
    // The other programs stay off.
    EXPECT_EQ(At((c.Program + 1) % TIME_PROGRAM_COUNT, 2026, 5, 4, 12, 0), 0) << c.What;
  }
}

// Sun-relative sides: the offsets move today's sun time, a negative hour offset gives the
// minute its sign, and a sunset pushed past midnight wraps into the day.
TEST_F(TimeProgramTest, SunRelativeSides) {
  // Fixes the day before the sun times are asked for, since ComputeSunriseSunset works on today.
  // The moments below lie on the same date.
  clock_.SetLocal(2026, 8, 12, 12, 0);
  const int sunrise = ComputeSunriseSunset(1);
  const int sunset = ComputeSunriseSunset(2);
  // These bounds keep the cases meaningful. A sunrise after 04:00 leaves room for the 91 minutes
  // tried before it without leaving the day, and a sunset before 22:00 lies ahead of the window's
  // end at 23:00.
  ASSERT_GT(sunrise, 240);
  ASSERT_LT(sunset, 1320);
  // Turns a minute of the test day into UTC seconds: 720 becomes 12:00 local time. The second
  // argument reaches the last second before a bound, as in local(sunrise - 91, 59), one second
  // before sunrise - 90.
  auto local = [](int minuteOfDay, int second = 0) {
    return TestZoneFromLocal({2026, 8, 12, minuteOfDay / 60, minuteOfDay % 60, second, 0});
  };
  // Formats are 0 for clock time, 1 for sunrise and 2 for sunset. With an hour offset of -1 the
  // stored minute 30 counts backwards as well, giving 90 minutes before sunrise and not 30.
  // Without an hour the minute carries its own sign.
  struct Case {
    const char* What;
    TimeIntervalRow Row;
    int StartFormat, EndFormat;
    std::vector<std::pair<int64_t, int>> Moments;
  } cases[] = {
      {"-1 h 30 min before sunrise until 12:00", {1, NONE, Offset(-1), Offset(30), NONE, 12, 0}, 1, 0,
       {{local(sunrise - 90), 1}, {local(sunrise - 91, 59), 0}, {local(720), 1}, {local(721), 0}}},
      {"+1 h 30 min after sunrise until 12:00", {1, NONE, Offset(1), Offset(30), NONE, 12, 0}, 1, 0,
       {{local(sunrise + 89, 59), 0}, {local(sunrise + 90), 1}}},
      {"20 min before sunrise (minute offset alone)", {1, NONE, NO_OFFSET, Offset(-20), NONE, 12, 0}, 1, 0,
       {{local(sunrise - 21), 0}, {local(sunrise - 20), 1}}},
      {"sunset itself until 23:00", {1, NONE, Offset(0), Offset(0), NONE, 23, 0}, 2, 0,
       {{local(sunset - 1, 59), 0}, {local(sunset), 1}}},
      {"an hour before sunset until sunrise", {1, NONE, Offset(-1), Offset(0), NONE, Offset(0), Offset(0)}, 2, 1,
       {{local(sunset - 61), 0}, {local(sunset - 60), 1}, {local(1439), 1}, {local(sunrise), 1},
        {local(sunrise + 1), 0}, {local(720), 0}}},
      // Sunset + 5 h lies after midnight: 02:xx today, and the hours wrap across midnight.
      {"20:00 until sunset + 5 h", {1, NONE, 20, 0, NONE, Offset(5), Offset(0)}, 0, 2,
       {{local(sunset + 300 - 1440), 1}, {local(sunset + 301 - 1440), 0}, {local(1200), 1}, {local(1199), 0}}},
  };
  for (const Case& c : cases) {
    // Row and references belong together, since the same stored numbers mean something else under
    // another format. All three are replaced before the moments are tried; the other rows stay
    // disabled from SetUp.
    gTimeIntervalTable[0][2] = c.Row;
    gTimeProgramSpans[2][0] = c.StartFormat;
    gTimeProgramSpans[2][1] = c.EndFormat;
    for (const auto& [moment, on] : c.Moments)
      EXPECT_EQ(IsTimeProgramActive(2, moment), on)
          << c.What << " at " << (moment - local(0)) / 60 << " min (sunrise " << sunrise << ", sunset " << sunset << ")";
  }
}

// A time of 0 stands for the current moment and not for 1970, so the same call changes its answer
// when the clock is moved from 08:30 to 09:30.
TEST_F(TimeProgramTest, TimeZeroIsNowAndUnknownProgramsAreOff) {
  gTimeIntervalTable[0][6] = {1, NONE, 8, 0, NONE, 9, 0};
  clock_.SetLocal(2026, 2, 2, 8, 30);
  EXPECT_EQ(IsTimeProgramActive(6, 0), 1);
  clock_.SetLocal(2026, 2, 2, 9, 30);
  EXPECT_EQ(IsTimeProgramActive(6, 0), 0);
  // Goes back inside the window, so the hour can't be the reason for the two zeros that follow.
  // The programs tried are the first number past the last program and the largest a uint8_t can
  // hold.
  clock_.SetLocal(2026, 2, 2, 8, 30);
  EXPECT_EQ(IsTimeProgramActive(8, 0), 0);
  EXPECT_EQ(IsTimeProgramActive(255, 0), 0);
}

// On the night the clock goes back, 02:00-03:00 comes twice: a row 02:30-02:45 holds in both
// passes, its bounds taken with the offset of the pass that now is in.
TEST_F(TimeProgramTest, TheRepeatedHourHoldsInBothPasses) {
  const int64_t change = UtcFieldsToUnixSeconds({2026, 10, 25, 1, 0, 0, 0});  // 03:00 summer time
  // Offsets of 120 minutes before the change and 60 from it on.
  clock_.UseChange(120, 60, change);
  gTimeIntervalTable[0][1] = {1, NONE, 2, 30, NONE, 2, 45};
  // The moments are given in UTC because a local time of 02:40 would name two of them: 20 minutes
  // before the change it is 00:40 UTC plus two hours, 40 minutes after it 01:40 UTC plus one hour.
  struct Case {
    int64_t Utc;  // seconds after the change (negative: before)
    int On;
  } cases[] = {
      {-40 * 60, 0},  // 02:20 summer time
      {-20 * 60, 1},  // 02:40 summer time
      {20 * 60, 0},   // 02:20 winter time
      {40 * 60, 1},   // 02:40 winter time
      {45 * 60, 1},   // 02:45:00 winter time
      {50 * 60, 0},
  };
  for (const Case& c : cases) {
    // Only for the message, which would otherwise not show the local hour.
    const CalendarTime local = TestZoneToLocal(change + c.Utc);
    EXPECT_EQ(IsTimeProgramActive(1, change + c.Utc), c.On) << local.Hour << ":" << local.Minute << " (" << c.Utc / 60
                                                            << " min from the change)";
  }
}

// ---------------------------------------------------------------------------------------
// Converting a side's times to another reference. The sun times are set exactly through the
// zone's offset (and, for a pair, the latitude that gives the day its length).

class ConvertTimesTest : public TimeProgramTest {
 protected:
  // Today's sunrise and sunset (either -1: any) at these local minutes.
  void SetSunTimes(int sunrise, int sunset = -1) {
    // Days since 1 January, counted from 0: 10 April gives 99.
    const int day = static_cast<int>(DaysFromCivil(2026, 4, 10) - DaysFromCivil(2026, 1, 1));
    // This latitude serves when only one of the two times is asked for; the zone's offset alone
    // can then move that event to the wanted minute.
    float latitude = 30.0f;
    if (sunrise >= 0 && sunset >= 0) {
      bool found = false;
      // An offset moves sunrise and sunset alike, so it can't change the time between them. The
      // search therefore looks for a latitude whose day has the wanted length, in steps of a tenth
      // of a degree from -66 to 66. Counting in whole tenths keeps rounding errors from adding up.
      for (int tenth = -660; tenth <= 660 && !found; ++tenth) {
        latitude = tenth / 10.0f;
        found = ComputeSunEventMinute(2, day, latitude, 0.0f, 0) - ComputeSunEventMinute(1, day, latitude, 0.0f, 0) ==
                sunset - sunrise;
      }
      // A failed ASSERT leaves only this helper. The caller has to ask HasFatalFailure if it must
      // not go on with wrong sun times.
      ASSERT_TRUE(found) << "no latitude with a day of " << sunset - sunrise << " min";
    }
    gTimeTableLocation = {latitude, 0.0f};
    // The offset is the wanted local minute less the event's minute in UTC: for a wanted 370 and
    // an event at 350 it is 20. With a pair, sunset follows by itself because the day's length
    // already fits.
    clock_.UseOffset(sunrise >= 0 ? sunrise - ComputeSunEventMinute(1, day, latitude, 0.0f, 0)
                                  : sunset - ComputeSunEventMinute(2, day, latitude, 0.0f, 0));
    // Noon in UTC keeps the local date on 10 April for offsets of less than twelve hours either
    // way.
    clock_.SetNow(UtcFieldsToUnixSeconds({2026, 4, 10, 12, 0, 0, 0}));
    // Reads the times back through the function that works with the clock and the location, so a
    // wrong setup shows here and not as a wrong conversion.
    if (sunrise >= 0) ASSERT_EQ(ComputeSunriseSunset(1), sunrise);
    if (sunset >= 0) ASSERT_EQ(ComputeSunriseSunset(2), sunset);
  }
};

TEST_F(ConvertTimesTest, EdgeCasesTable) {
  // Results follow from minutes of the day. 05:00 against 06:10 is 300 - 370 = -70, stored as hour
  // -1 and minute 10. Sunset at 20:30 plus 4 h is 1470, which wraps to 00:30. Twenty minutes
  // before a sunrise at 360 is 340, or -740 against a sunset at 1080; a day more gives 700, which
  // is 11 h 40 min.
  struct Case {
    const char* What;
    int Sunrise, Sunset;  // -1: any
    int FromSide, Old, New;
    int32_t Hour, Minute;
    int32_t NewHour, NewMinute;
  } cases[] = {
      {"05:00 before a sunrise at 06:10", 370, -1, 1, 0, 1, 5, 0, Offset(-1), Offset(10)},
      {"sunset + 2 h to clock time", -1, 1230, 0, 2, 0, Offset(2), Offset(0), 22, 30},
      {"sunset + 4 h passes midnight (from side)", -1, 1230, 1, 2, 0, Offset(4), Offset(0), 0, 30},
      {"20 min before sunrise folds to 11 h 40 after sunset", 360, 1080, 1, 1, 2, Offset(0), Offset(-20),
       Offset(11), Offset(40)},
      {"a minute alone is read as 00:30", 360, -1, 0, 0, 1, NONE, 30, Offset(-5), Offset(30)},
      {"both unset stay unset", 360, -1, 1, 0, 1, NONE, NONE, NONE, NONE},
      {"equal references change nothing", 360, -1, 1, 1, 1, Offset(-2), Offset(15), Offset(-2), Offset(15)},
      {"within the first hour the minute carries the sign", 400, -1, 1, 0, 1, 6, 20, Offset(0), Offset(-20)},
      {"back to clock time before midnight", 400, -1, 0, 1, 0, Offset(-7), Offset(0), 23, 40},
      {"-1 h 30 min from a sunrise at 06:10 to clock time", 370, -1, 1, 1, 0, Offset(-1), Offset(30), 4, 40},
  };
  for (const Case& c : cases) {
    SetSunTimes(c.Sunrise, c.Sunset);
    if (HasFatalFailure()) return;
    // Fills the rows with values that differ between days, start and end, so a write to the wrong
    // side or field can be seen.
    for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) gTimeIntervalTable[r][4] = {1, 3, 7, 7, 9, 8, 8};
    TimeIntervalRow& row = gTimeIntervalTable[5][4];
    // References into the row: the inputs are written through them and the results read through
    // them, on whichever side the case names. A FromSide of 0 means the end.
    int32_t& hour = c.FromSide ? row.HourFrom : row.HourTo;
    int32_t& minute = c.FromSide ? row.MinuteFrom : row.MinuteTo;
    hour = c.Hour;
    minute = c.Minute;
    // Copied after the inputs are in place, so it shows the row exactly as the conversion finds
    // it.
    const TimeIntervalRow before = row;
    // Old and new reference come as arguments. gTimeProgramSpans stays on clock time here, even in
    // the cases that convert from a sun reference.
    ConvertTimeProgramTimes(4, c.FromSide, c.Old, c.New);
    EXPECT_EQ(hour, c.NewHour) << c.What;
    EXPECT_EQ(minute, c.NewMinute) << c.What;
    // The other side, the days and the enable flag stay as they were.
    EXPECT_EQ(row.Enable, before.Enable);
    EXPECT_EQ(row.DayFrom, before.DayFrom);
    EXPECT_EQ(row.DayTo, before.DayTo);
    EXPECT_EQ(c.FromSide ? row.HourTo : row.HourFrom, c.FromSide ? before.HourTo : before.HourFrom) << c.What;
    EXPECT_EQ(c.FromSide ? row.MinuteTo : row.MinuteFrom, c.FromSide ? before.MinuteTo : before.MinuteFrom)
        << c.What;
  }
}

TEST_F(ConvertTimesTest, EveryRowOfTheProgramAndNoOther) {
  SetSunTimes(370);
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    // Rows with an even index are disabled. They must be converted too, or they would hold clock
    // values under a sun reference once they are enabled.
    gTimeIntervalTable[r][1] = {r % 2, NONE, 5 + r, 0, NONE, 12, 0};
    // The neighbouring program starts with the same kind of times, so a conversion that reached
    // too far would change them.
    gTimeIntervalTable[r][2] = {1, NONE, 5, 0, NONE, 12, 0};
  }
  ConvertTimeProgramTimes(1, 1, TIME_ABSOLUTE, TIME_REL_SUNRISE);
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    // 05:00 + r hours against 06:10.
    const int d = 300 + 60 * r - 370;
    const int hours = d / 60;
    // Division truncates towards zero. Row 1 gives d = -70, so hour -1 and remainder -10, stored
    // as 10 because the hour has the sign. Row 2 gives -10, so hour 0, and the minute must keep
    // its minus. Row 3 gives 50 and stays as it is.
    const int minutes = hours != 0 && d % 60 < 0 ? -(d % 60) : d % 60;
    EXPECT_EQ(gTimeIntervalTable[r][1].HourFrom, Offset(hours)) << "row " << r + 1;
    EXPECT_EQ(gTimeIntervalTable[r][1].MinuteFrom, Offset(minutes)) << "row " << r + 1;
    EXPECT_EQ(gTimeIntervalTable[r][2].HourFrom, 5) << "program 3, row " << r + 1;
  }
}

// A converted side names the same moments: the program's state stays over the whole day.
TEST_F(ConvertTimesTest, TheSameMomentsUnderTheNewReference) {
  SetSunTimes(350, 1210);
  gTimeIntervalTable[0][0] = {1, NONE, 5, 5, NONE, 21, 40};
  // This start lies 1000 minutes after the sunrise at 05:50, more than half a day, so the row also
  // covers an offset that far from its reference.
  gTimeIntervalTable[1][0] = {1, NONE, 22, 30, NONE, 23, 15};
  // The states under clock time are the yardstick. The four bounds are multiples of five minutes,
  // so the samples hit each inclusive bound itself.
  std::vector<int> before;
  for (int minute = 0; minute < 1440; minute += 5)
    before.push_back(At(0, 2026, 4, 10, minute / 60, minute % 60));
  // The conversion changes the stored times and the line after it the reference they are read
  // under. The state is meaningful only once both are done, so nothing is sampled in between.
  ConvertTimeProgramTimes(0, 1, TIME_ABSOLUTE, TIME_REL_SUNRISE);
  gTimeProgramSpans[0][0] = TIME_REL_SUNRISE;
  ConvertTimeProgramTimes(0, 0, TIME_ABSOLUTE, TIME_REL_SUNSET);
  gTimeProgramSpans[0][1] = TIME_REL_SUNSET;
  // i runs along with the minute, so each sample is compared with the one taken at the same time
  // before.
  for (int minute = 0, i = 0; minute < 1440; minute += 5, ++i)
    EXPECT_EQ(At(0, 2026, 4, 10, minute / 60, minute % 60), before[i]) << minute / 60 << ":" << minute % 60;
}

// ---------------------------------------------------------------------------------------
// Row texts of the dialog.

TEST(TimeIntervalRowTexts, ReadingTable) {
  // The texts are day, hour and minute of the start, then of the end. What an empty field becomes
  // depends on the side's format: NONE for clock time, NO_OFFSET for the sun. In the last case the
  // first ten characters are a plus and nine zeros, so 0 is read and not 12.
  struct Case {
    const char* What;
    std::vector<const char*> Texts;
    int StartFormat, EndFormat;
    TimeIntervalRow Row;
  } cases[] = {
      {"08 is eight, not octal", {"", "08", "09", "", "17", "30"}, 0, 0, {1, NONE, 8, 9, NONE, 17, 30}},
      {"clock times and days are clamped", {"40", "99", "75", "32", "24", "60"}, 0, 0, {1, 31, 23, 59, 31, 23, 59}},
      {"text that is no number is unset", {"x", "ab", "", "", "-", "?"}, 0, 0, {1, NONE, NONE, NONE, NONE, NONE, NONE}},
      {"a day without its pair is dropped", {"12", "06", "00", "", "07", "00"}, 0, 0, {1, NONE, 6, 0, NONE, 7, 0}},
      {"a clock time without its pair is dropped", {"", "", "", "", "18", "00"}, 0, 0, {1, NONE, NONE, NONE, NONE, NONE, NONE}},
      {"a missing minute becomes 0", {"", "7", "", "", "8", ""}, 0, 0, {1, NONE, 7, 0, NONE, 8, 0}},
      {"sun offsets are stored + 10000", {"", "-1", "30", "", "+2", ""}, 1, 2,
       {1, NONE, Offset(-1), Offset(30), NONE, Offset(2), Offset(0)}},
      {"an hour offset gives the minute its direction", {"", "-1", "-30", "", "+1", "-15"}, 1, 1,
       {1, NONE, Offset(-1), Offset(30), NONE, Offset(1), Offset(15)}},
      {"a minute alone keeps its sign", {"", "", "-20", "", "+0", "45"}, 2, 2,
       {1, NONE, NO_OFFSET, Offset(-20), NONE, Offset(0), Offset(45)}},
      {"sun hours are not coupled", {"", "", "", "", "+3", ""}, 2, 2, {1, NONE, NO_OFFSET, NO_OFFSET, NONE, Offset(3), Offset(0)}},
      {"only ten characters are read", {"", "+000000000012", "", "", "", ""}, 1, 1,
       {1, NONE, Offset(0), Offset(0), NONE, NO_OFFSET, NO_OFFSET}},
  };
  for (const Case& c : cases) {
    const TimeIntervalRow row = ParseTimeIntervalRow(c.Texts.data(), 1, c.StartFormat, c.EndFormat);
    const TimeIntervalRow& e = c.Row;
    // Comparing the fields as one list prints the whole row when a case fails.
    EXPECT_EQ(std::vector<int32_t>({row.Enable, row.DayFrom, row.HourFrom, row.MinuteFrom, row.DayTo, row.HourTo,
                                    row.MinuteTo}),
              std::vector<int32_t>({e.Enable, e.DayFrom, e.HourFrom, e.MinuteFrom, e.DayTo, e.HourTo, e.MinuteTo}))
        << c.What;
  }
  // The enable flag is handed through as given, here 0, and does not depend on the texts.
  const char* const empty[6] = {"", "", "", "", "", ""};
  EXPECT_EQ(ParseTimeIntervalRow(empty, 0, 0, 0).Enable, 0);
}

TEST(TimeIntervalRowTexts, ShowingTableAndRoundTrip) {
  // The formatter gets the row without its formats, so the stored value alone must tell an offset
  // from a clock value. A minute shows a sign where the hour gives it none: "-20" beside "+0" and
  // "+20" beside an empty hour, but "05" beside "+2".
  struct Case {
    TimeIntervalRow Row;
    int StartFormat, EndFormat;
    std::vector<std::string> Texts;
  } cases[] = {
      {{1, 5, 8, 0, 25, 17, 30}, 0, 0, {"05", "08", "00", "25", "17", "30"}},
      {{1, NONE, Offset(-1), Offset(30), NONE, Offset(2), Offset(5)}, 1, 2, {"", "-1", "30", "", "+2", "05"}},
      {{1, NONE, Offset(0), Offset(-20), NONE, NO_OFFSET, Offset(20)}, 1, 1, {"", "+0", "-20", "", "", "+20"}},
      {{0, NONE, NO_OFFSET, Offset(-45), NONE, 6, 0}, 2, 0, {"", "", "-45", "", "06", "00"}},
      {{1, 31, NONE, NONE, 1, NONE, NONE}, 0, 0, {"31", "", "", "01", "", ""}},
  };
  for (const Case& c : cases) {
    char texts[6][TIME_ROW_TEXT_SIZE];
    FormatTimeIntervalRow(c.Row, texts);
    std::vector<std::string> shown(texts, texts + 6);
    EXPECT_EQ(shown, c.Texts);
    // The parser takes an array of pointers, which a two-dimensional char array doesn't convert
    // to. The pointers lead into texts, which must outlive the call.
    const char* fields[6];
    for (int f = 0; f < 6; ++f) fields[f] = texts[f];
    // Reading needs the formats again, since an empty text alone can't say which unset mark
    // belongs there.
    const TimeIntervalRow back = ParseTimeIntervalRow(fields, c.Row.Enable, c.StartFormat, c.EndFormat);
    EXPECT_EQ(back.DayFrom, c.Row.DayFrom);
    EXPECT_EQ(back.HourFrom, c.Row.HourFrom) << c.Texts[1];
    EXPECT_EQ(back.MinuteFrom, c.Row.MinuteFrom) << c.Texts[2];
    EXPECT_EQ(back.DayTo, c.Row.DayTo);
    EXPECT_EQ(back.HourTo, c.Row.HourTo) << c.Texts[4];
    EXPECT_EQ(back.MinuteTo, c.Row.MinuteTo) << c.Texts[5];
  }
}

// ---------------------------------------------------------------------------------------

TEST(TimesOfDay, SecondsOfTheDayAndTheNextTimeOfADay) {
  TestClock clock;
  // Four hours behind UTC, so local day and UTC day differ in the evening and a mix-up of the two
  // would show.
  clock.UseOffset(-240);
  clock.SetLocal(2026, 12, 31, 10, 0, 0);
  EXPECT_EQ(GetSecondsOfDay(), 36000);
  int64_t next = 0;
  // The moment itself stays today; a moment just before it is tomorrow (the fraction dropped).
  EXPECT_EQ(GetNextTimeOfDay(&next, 36000.0f), static_cast<uint32_t>(clock.Now()));
  EXPECT_EQ(next, clock.Now());
  // 35999.9 is cut to 35999, or 09:59:59, which at 10:00:00 has just passed. The result moves to
  // the next day and here into the next year.
  GetNextTimeOfDay(&next, 35999.9f);
  EXPECT_EQ(next, TestZoneFromLocal({2027, 1, 1, 9, 59, 59, 0}));
  // 50000 seconds are 13 h 53 min 20 s, still ahead today.
  GetNextTimeOfDay(&next, 50000.0f);
  EXPECT_EQ(next, TestZoneFromLocal({2026, 12, 31, 13, 53, 20, 0}));
  clock.SetLocal(2026, 12, 31, 23, 59, 59);
  EXPECT_EQ(GetSecondsOfDay(), 86399);
}

}  // namespace
