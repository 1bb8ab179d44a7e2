// The status window's cells without the window: counts read from what a cell shows, the
// duration totals and their text, the alert list and the rows the list has.
#include "ui/status_cells.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StatusCount, EmptyAndNonNumericCellsCountAsZero) {
  const struct {
    const char* cell;
    int count;
    const char* next;  // after adding 1
  } cases[] = {
      {"", 0, "1"},          {"   ", 0, "1"},       {"abc", 0, "1"},     {"12abc", 0, "1"},
      {"41", 41, "42"},      {" 7 ", 7, "8"},      {"010", 10, "11"},   {"0x10", 0, "1"},
      {"1.5", 0, "1"},       {"-3", -3, "-2"},     {"2147483647", INT_MAX, "2147483647"},
      {"99999999999", 0, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadStatusCount(c.cell), c.count) << '"' << c.cell << '"';
    char next[32];
    FormatNextStatusCount(c.cell, 1, next, sizeof next);
    EXPECT_STREQ(next, c.next) << '"' << c.cell << '"';
  }
  EXPECT_EQ(ReadStatusCount(nullptr), 0);
}

TEST(StatusDuration, TotalsPerChannelAndTheirText) {
  ClearRecentDurations();
  EXPECT_DOUBLE_EQ(AddRecentDuration(2, 1.375), 1.375);
  EXPECT_DOUBLE_EQ(AddRecentDuration(2, 61.5), 62.875);
  EXPECT_DOUBLE_EQ(AddRecentDuration(0, 3.0), 3.0);
  EXPECT_DOUBLE_EQ(gRecentDurations[2], 62.875) << "channels add up apart";
  // What no recording can last is left out of the total.
  EXPECT_DOUBLE_EQ(AddRecentDuration(2, -5.0), 62.875);
  EXPECT_DOUBLE_EQ(AddRecentDuration(2, std::nan("")), 62.875);
  EXPECT_DOUBLE_EQ(AddRecentDuration(2, INFINITY), 62.875);
  EXPECT_EQ(AddRecentDuration(-1, 1.0), 0.0);
  EXPECT_EQ(AddRecentDuration(CHANNEL_COUNT, 1.0), 0.0);
  ClearRecentDurations();
  for (double total : gRecentDurations) EXPECT_EQ(total, 0.0);

  const struct {
    double seconds;
    const char* text;
  } texts[] = {
      {0.0, "00:00:00.0"},  {1.375, "00:00:01.4"},  {62.875, "00:01:02.9"},
      // Rounded before it is split: no "60.0" seconds.
      {59.96, "00:01:00.0"}, {3599.97, "01:00:00.0"},
      {3600.0, "01:00:00.0"}, {90061.5, "25:01:01.5"}, {-1.0, "00:00:00.0"},
  };
  for (const auto& t : texts) {
    char text[STATUS_DURATION_TEXT_SIZE];
    FormatRecentDuration(t.seconds, text);
    EXPECT_STREQ(text, t.text) << t.seconds;
  }
}

TEST(StatusAlerts, AWordComesOnceAndTheNextFollowsAfterAComma) {
  char cell[64] = "";
  EXPECT_EQ(AppendStatusAlertWord(cell, sizeof cell, "HDD"), 1);
  EXPECT_STREQ(cell, "HDD");
  EXPECT_EQ(AppendStatusAlertWord(cell, sizeof cell, "HDD"), 0);
  EXPECT_STREQ(cell, "HDD");
  EXPECT_EQ(AppendStatusAlertWord(cell, sizeof cell, "GPS"), 1);
  EXPECT_STREQ(cell, "HDD, GPS");
  // The test is on the text: a word inside another one counts as there.
  EXPECT_EQ(AppendStatusAlertWord(cell, sizeof cell, "DD"), 0);
  EXPECT_EQ(AppendStatusAlertWord(cell, sizeof cell, ""), 0);
  EXPECT_EQ(AppendStatusAlertWord(cell, sizeof cell, nullptr), 0);
  EXPECT_STREQ(cell, "HDD, GPS");

  // A word that does not fit whole is left out; the cell stays a valid text.
  char small[12] = "HDD, GPS";
  EXPECT_EQ(AppendStatusAlertWord(small, sizeof small, "TMOUT"), 0);
  EXPECT_STREQ(small, "HDD, GPS");
  EXPECT_EQ(AppendStatusAlertWord(small, sizeof small, "SH"), 0) << "\"HDD, GPS, SH\" needs 13 bytes";
  char exact[13] = "HDD, GPS";
  EXPECT_EQ(AppendStatusAlertWord(exact, sizeof exact, "SH"), 1);
  EXPECT_STREQ(exact, "HDD, GPS, SH");
}

TEST(StatusRows, ReferenceRowsOnlyWithTheReferenceMeasurement) {
  EXPECT_EQ(CountStatusRows(0, 0), 6);
  EXPECT_EQ(CountStatusRows(0, 1), 6) << "the trigger update needs the reference level";
  EXPECT_EQ(CountStatusRows(1, 0), 7);
  EXPECT_EQ(CountStatusRows(1, 1), 8);
  EXPECT_STREQ(STATUS_ROW_LABELS[STATUS_ROW_ERRORS], "errors:");
  EXPECT_STREQ(STATUS_ROW_LABELS[STATUS_ROW_TRIGGER_UPDATE], "trigger level update:");
}

}  // namespace
