/*
 * Checks the code that counts detected calls in list views, picks classes out of those counts,
 * shows a class entry in edit fields and appends rows to a call log. The fixture points the
 * program's globals at a test window with two statistics lists and two log lists, one of each per
 * position, and puts the globals back afterwards. Each test fills rows by hand, calls one function
 * and reads the cells back as text, so the counts are compared as strings.
 */
#include "analysis/call_lists.h"

#include <cstring>
#include <string>

#include "analysis/call_windows.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/text/fixed_clock.h"
#include "tests/text/list_view_fixture.h"

// The Detected Calls window with channels 2 and 5 active: channel 5 owns the lists of
// position 1, channel 2 those of position 0.
class CallLists : public ListViewWindowTest {
 protected:
  // The base SetUp comes first because window_ and AddList are used below. The globals are saved
  // before the first of them is changed.
  void SetUp() override {
    ListViewWindowTest::SetUp();
    std::memcpy(saved_.Active, gConfig.Active, sizeof saved_.Active);
    savedSettings_ = gCallSettings;
    savedWindow_ = gDetectedCallsWindow;
    savedFormat_ = gDateFormat;
    savedClock_ = gClockSource;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = ch == 2 || ch == 5;
    // Both flag words start at zero, so a test that needs an option such as FULL_PATH sets it
    // itself.
    gCallSettings.Flags = 0;
    gCallSettings.Flags2 = 0;
    gDetectedCallsWindow = window_;
    statistics0_ = AddList(1146, {"class", "total", "current"});
    statistics1_ = AddList(1154, {"class", "total", "current"});
    log0_ = AddList(1162, {"time", "file", "Pip", "Nyc", "n"});
    log1_ = AddList(1163, {"time", "file", "Pip", "Nyc", "n"});
  }
  void TearDown() override {
    std::memcpy(gConfig.Active, saved_.Active, sizeof saved_.Active);
    gCallSettings = savedSettings_;
    gDetectedCallsWindow = savedWindow_;
    gDateFormat = savedFormat_;
    gClockSource = savedClock_;
    ListViewWindowTest::TearDown();
  }
  // Only the Active array of this copy is filled and put back; other fields of gConfig that a test
  // changed would stay changed.
  static inline Configuration saved_;
  CallSettings savedSettings_{};
  HWND savedWindow_ = nullptr;
  uint8_t savedFormat_ = 0;
  ClockSource savedClock_ = nullptr;
  HWND statistics0_ = nullptr, statistics1_ = nullptr, log0_ = nullptr, log1_ = nullptr;
};

TEST_F(CallLists, IncrementListCountFindsTheRowOfTheChannelsPosition) {
  AppendListRow(statistics0_, {"Pip", "7", ""});
  AppendListRow(statistics1_, {"?", "1", ""});
  AppendListRow(statistics1_, {"Pip", "7", ""});
  // The last argument is the column: 1 raises the total from 7 to 8, 2 turns the empty current
  // cell into 1. "Pip" is in row 1 here but in row 0 of the other list, so a mix-up of the lists
  // would show.
  IncrementListCount(window_, 5, "Pip", 1);
  IncrementListCount(window_, 5, "Pip", 2);
  EXPECT_EQ(ListCell(statistics1_, 1, 1), "8");
  EXPECT_EQ(ListCell(statistics1_, 1, 2), "1");
  EXPECT_EQ(ListCell(statistics0_, 0, 1), "7");
  // Without MULTIPLE_CLASSES a class without a row is not counted.
  IncrementListCount(window_, 5, "Nyc", 1);
  EXPECT_EQ(ListRowCount(statistics1_), 2);
  // No window: nothing happens.
  IncrementListCount(nullptr, 5, "Pip", 1);
  EXPECT_EQ(ListCell(statistics1_, 1, 1), "8");
}

TEST_F(CallLists, ClassCountersOfTheLastCallLogRow) {
  AppendListRow(log1_, {"03/17/26 08:00:00", "a.wav", "4", "4", "8"});
  AppendListRow(log1_, {"03/17/26 08:01:00", "b.wav", "0", "", "0"});
  // From 0, empty and 0, the cells Pip, Nyc and n go to 1, empty, 1; then 2, 1, 2; then n alone to
  // 3; then 2, 2, 4. A joined name raises n once, and the empty part after "Nyc_" adds nothing.
  IncrementClassCounters(window_, 5, "Pip");
  IncrementClassCounters(window_, 5, "Pip_Nyc");  // no column of its own: counts in both parts
  IncrementClassCounters(window_, 5, "Myo");      // no column at all: only "n"
  IncrementClassCounters(window_, 5, "Nyc_");
  EXPECT_EQ(ListCell(log1_, 1, 2), "2");
  EXPECT_EQ(ListCell(log1_, 1, 3), "2");
  EXPECT_EQ(ListCell(log1_, 1, 4), "4");
  EXPECT_EQ(ListCell(log1_, 0, 4), "8");  // earlier rows stay
  EXPECT_EQ(ListCell(log0_, 0, 4), "");
  IncrementClassCounters(window_, 2, "Pip");  // empty list: nothing
  EXPECT_EQ(ListRowCount(log0_), 0);
}

TEST_F(CallLists, MostFrequentRowTakesTheFirstOfEqualCounts) {
  AppendListRow(statistics1_, {"?", "3", "0"});
  AppendListRow(statistics1_, {"Pip", "5", "0"});
  AppendListRow(statistics1_, {"Nyc", "5", "-2"});
  char name[1024] = "x";
  EXPECT_EQ(FindMostFrequentListRow(window_, 5, 1, name), 1);
  EXPECT_STREQ(name, "Pip");
  std::strcpy(name, "x");
  // Column 2 holds 0, 0 and -2. Without a count above zero the result is 0 and the name is
  // emptied, so the name, not the result, tells this from a find in row 0.
  EXPECT_EQ(FindMostFrequentListRow(window_, 5, 2, name), 0);
  EXPECT_STREQ(name, "");
  AppendListRow(statistics0_, {"Myo", "1", ""});
  EXPECT_EQ(FindMostFrequentListRow(window_, 2, 1, name), 0);  // row 0 itself
  EXPECT_STREQ(name, "Myo");
}

TEST_F(CallLists, DetectedClassesAreJoinedWithoutTheUnknownClass) {
  AppendListRow(statistics1_, {"?", "2", ""});
  AppendListRow(statistics1_, {"Pip", "1", ""});
  AppendListRow(statistics1_, {"Nyc", "0", ""});
  AppendListRow(statistics1_, {"Myo", "4", ""});
  char text[2048] = "x";
  // "?" is left out in spite of its count of 2, and "Nyc" because its count is 0. The result is
  // the number of names joined.
  EXPECT_EQ(ListDetectedClasses(window_, 1, 1, text), 2);
  EXPECT_STREQ(text, "Pip Myo");
  EXPECT_EQ(ListDetectedClasses(window_, 1, 2, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(ListDetectedClasses(window_, 7, 1, text), 0);  // no list at that position
}

TEST_F(CallLists, DetectedClassesStayInsideTheirText) {
  const std::string longName(1000, 'a');
  for (int i = 0; i < 5; ++i) AppendListRow(statistics1_, {longName.c_str(), "1", ""});
  char text[2048 + 8];
  std::memset(text, '#', sizeof text);
  // Two names and the space between them take 2001 characters; a third would need 3002, more than
  // the 2048 the text may hold. The result counts the names written, not the five that have calls.
  EXPECT_EQ(ListDetectedClasses(window_, 1, 1, text), 2);
  EXPECT_EQ(std::strlen(text), 2001u);
  EXPECT_EQ(text[2048], '#');
}

TEST_F(CallLists, ShowCallClassEntryFillsTheEdits) {
  HWND classes = AddList(1145, {"class", "f1 from", "f1 to", "d from", "d to"});
  AppendListRow(classes, {"Pip", "40", "55", "1", "5"});
  AppendListRow(classes, {"Nyc", "18", "25", "5", "20"});
  for (int id : {1480, 1380, 1381, 1400, 1401}) {
    CreateWindowExA(0, "EDIT", "old", WS_CHILD, 0, 0, 50, 20, window_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  }
  // Row 1 with two pairs: columns 1 and 2 go to 1380 and 1400, columns 3 and 4 to 1381 and 1401.
  ShowCallClassEntry(window_, 1, 2);
  auto text = [&](int id) {
    char t[64] = "";
    GetDlgItemTextA(window_, id, t, sizeof t);
    return std::string(t);
  };
  EXPECT_EQ(text(1480), "Nyc");
  EXPECT_EQ(text(1380), "18");
  EXPECT_EQ(text(1400), "25");
  EXPECT_EQ(text(1381), "5");
  EXPECT_EQ(text(1401), "20");
  EXPECT_EQ(SendDlgItemMessageA(window_, 1480, EM_GETLIMITTEXT, 0, 0), 30);
  ShowCallClassEntry(window_, 0, 1);
  EXPECT_EQ(text(1380), "40");
  // Row 0 has "1" in that column, so the "5" left from the call before proves that the edit was
  // not written.
  EXPECT_EQ(text(1381), "5");  // beyond the pairs asked for: unchanged
}

TEST_F(CallLists, CallLogRowsWithStampsInTheDateFormat) {
  gClockSource = ReadFixedClock;
  gFixedReading.Local = {2026, 12, 14, 6, 4, 11, 7};
  gCallSettings.MaxCallEntries = 100;
  gDateFormat = 3;
  AppendCallLogRow(log0_, "03/17/26 08:00:00,250", "C:\\data\\bats\\rec 1.wav");
  ASSERT_EQ(ListRowCount(log0_), 1);
  EXPECT_EQ(ListCell(log0_, 0, 0), "2026-03-17 08:00:00,250");
  EXPECT_EQ(ListCell(log0_, 0, 1), "rec 1.wav");
  gCallSettings.Flags2 = static_cast<int32_t>(CallFlags2::FULL_PATH);
  gDateFormat = 2;
  // A null stamp takes the local time of the fixed clock, whose 7 milliseconds are padded to three
  // digits.
  AppendCallLogRow(log0_, nullptr, "C:\\data\\bats\\rec 2.wav");  // now, with milliseconds
  EXPECT_EQ(ListCell(log0_, 1, 0), "14.12.26 06:04:11,007");
  EXPECT_EQ(ListCell(log0_, 1, 1), "C:\\data\\bats\\rec 2.wav");
  // An over-long stamp is cut, leaving room for the four-digit year.
  const std::string longStamp = "03/17/26 08:00:00" + std::string(100, 'x');
  gDateFormat = 5;
  AppendCallLogRow(log0_, longStamp.c_str(), "x.wav");
  EXPECT_EQ(ListCell(log0_, 2, 0).substr(0, 19), "03/17/2026 08:00:00");
  // 45 of the 117 characters are kept, and the year grows by two.
  EXPECT_EQ(ListCell(log0_, 2, 0).size(), 47u);
  AppendCallLogRow(nullptr, nullptr, "x.wav");  // no list: nothing
}

TEST_F(CallLists, CallLogKeepsMaxCallEntriesPlusOneRows) {
  gCallSettings.MaxCallEntries = 100;
  char name[16];
  for (int i = 0; i < 103; ++i) {
    std::snprintf(name, sizeof name, "%d.wav", i);
    AppendCallLogRow(log1_, "03/17/26 08:00:00", name);
    // The row count reaches 101 at i = 100. The two appends after that each drop the oldest row,
    // so "2.wav" becomes row 0.
    EXPECT_EQ(ListRowCount(log1_), i < 101 ? i + 1 : 101);
  }
  EXPECT_EQ(ListCell(log1_, 0, 1), "2.wav");
  EXPECT_EQ(ListCell(log1_, 100, 1), "102.wav");
  // The top row plus the rows per page equals the row count only when the list is scrolled to its
  // end, with the newest row in view.
  EXPECT_EQ(SendMessageA(log1_, LVM_GETTOPINDEX, 0, 0) + SendMessageA(log1_, LVM_GETCOUNTPERPAGE, 0, 0), 101);
}
