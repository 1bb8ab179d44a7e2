// The class table's columns, the class file written and read back, and the classification
// of calls on a real Detected Calls window.
#include "tests/calls_classes/class_fixture.h"

#include "analysis/call_class_table.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"

namespace {

using namespace CallFlags;

constexpr uint32_t BASE = MEASUREMENTS_ON | CLASSIFY;

TEST_F(ClassTest, ColumnsFollowTheFlagsWithPositionTwins) {
  HWND list = NewList();
  // Four of these flags have a pair of bounds, which with the name makes 9 columns. TIMESTAMP adds
  // none.
  SetFlags(BASE | DURATION | MIN_FREQ | ENERGY | CURVATURE | TIMESTAMP);
  SetUpClassListColumns(list);
  EXPECT_EQ(ReadListColumnTitles(list), (Texts{"class", "duration >", "duration <", "min frequency >",
                                               "min frequency <", "energy >", "energy <", "curvature >",
                                               "curvature <"}));
  // POSITIONS gives a second pair to min frequency, peak amplitude and max slope, but none to
  // interval and mean frequency: 5 pairs plus 3 twins and the name are 17 columns.
  SetFlags(BASE | INTERVAL | MIN_FREQ | MEAN_FREQ | PEAK_AMPLITUDE | MAX_SLOPE | POSITIONS);
  SetUpClassListColumns(list);
  EXPECT_EQ(ReadListColumnTitles(list),
            (Texts{"class", "interval >", "interval <", "min frequency >", "min frequency <", "t min frequency >",
                   "t min frequency <", "mean frequency >", "mean frequency <", "peak amplitude >",
                   "peak amplitude <", "t peak amplitude >", "t peak amplitude <", "max slope >", "max slope <",
                   "t max slope >", "t max slope <"}));
  // Every parameter with positions gives the editor's full 20 rows.
  SetFlags(BASE | 0xfffc | POSITIONS);
  SetUpClassListColumns(list);
  // 20 parameters with two bounds each plus the name column: 20 * 2 + 1 = 41.
  EXPECT_EQ(GetListColumnCount(list), 41);
}

// Classification on the Detected Calls window: the classifier's table 1161 and the channel's
// last call list row.
class Classification : public ClassTest {
 protected:
  void SetUp() override {
    ClassTest::SetUp();
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      // Only channel index 1 is active, the one that Calls() and ClassifyCall(1) refer to.
      gConfig.Active[c] = c == 1;
      gConfig.DeviceType[c] = 0;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
    }
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\", folder_.string().c_str());
    // Follows the base SetUp, which resets the flags. The cases rely on duration and max frequency
    // being the two value columns.
    SetFlags(BASE | DURATION | MAX_FREQ);
    gLogResetEnabled = 0;
  }
  void TearDown() override {
    // Destroyed ahead of the base TearDown, which removes main_ and restores the settings.
    // Clearing the global keeps a dead handle from reaching the next test.
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    ClassTest::TearDown();
  }
  void OpenWindow() {
    // The class file is read while the window is created, so a test that needs classes from a file
    // must write it first.
    OpenDetectedCallsWindow(main_);
    ASSERT_NE(gDetectedCallsWindow, nullptr);
  }
  static HWND Table() { return GetCallClassTable(gDetectedCallsWindow); }
  static HWND Calls() { return GetChannelCallList(gDetectedCallsWindow, 1); }
};

// One row of the table test. The bounds follow the column order of the class table, and the call's
// cells start at column 2 because columns 0 and 1 hold the call's number and its class.
struct ClassCase {
  const char* what;
  uint32_t extraFlags;
  std::vector<Texts> classes;  // name, duration >, duration <, max frequency >, max frequency <
  Texts call;                  // the value cells from column 2 on
  const char* expected;
};

// A value fits when it is above the lower bound and not above the upper one. For 1 to 5, a 1 fails
// and a 5 passes, so two classes meeting at 5 do not both claim it. A bound or call value that
// cannot be read sets no limit, and "?" means no class fits.
TEST_F(Classification, TableOfCallsAndBounds) {
  // The comma cases show that a comma works as a decimal sign: were "12,5" cut to 12, the value
  // 12.5 would lie above it and get class A. In the groups case the 3 sits in the extra column;
  // compared as the duration it would fail 5 to 15, while the real duration 10 passes.
  const ClassCase cases[] = {
      {"inside both ranges", 0, {{"A", "1", "5", "40", "50"}}, {"2", "45"}, "A"},
      {"equal to the lower bound", 0, {{"A", "1", "5", "40", "50"}}, {"1", "45"}, "?"},
      {"equal to the upper bound", 0, {{"A", "1", "5", "40", "50"}}, {"5", "50"}, "A"},
      {"above the upper bound", 0, {{"A", "1", "5", "40", "50"}}, {"2", "50.5"}, "?"},
      {"open lower end", 0, {{"A", "", "5", "", ""}}, {"-3", "1000"}, "A"},
      {"open upper end", 0, {{"A", "1", "", "", ""}}, {"1000000", "0"}, "A"},
      {"comma bound and value", 0, {{"A", "12,5", "13", "", ""}}, {"12,6", "1"}, "A"},
      {"comma bound equal to the value", 0, {{"A", "12,5", "13", "", ""}}, {"12.5", "1"}, "?"},
      {"unreadable bounds do not limit", 0, {{"A", "abc", "x", "", ""}}, {"7", "7"}, "A"},
      {"unreadable call value passes", 0, {{"A", "1", "5", "40", "50"}}, {"", "45"}, "A"},
      {"unreadable value, other value outside", 0, {{"A", "1", "5", "40", "50"}}, {"", "60"}, "?"},
      {"all-empty class hides the ones behind", 0, {{"any", "", "", "", ""}, {"B", "1", "5", "", ""}}, {"2", "45"},
       "any"},
      {"first match ends the search", 0, {{"C", "10", "20", "", ""}, {"A", "1", "5", "", ""}, {"B", "0", "9", "", ""}},
       {"2", "45"}, "A"},
      {"multiple classes joined", MULTIPLE_CLASSES,
       {{"A", "1", "5", "", ""}, {"C", "10", "20", "", ""}, {"B", "0", "9", "", ""}}, {"2", "45"}, "A_B"},
      {"multiple classes, none matches", MULTIPLE_CLASSES, {{"A", "1", "5", "", ""}, {"B", "0", "1", "", ""}},
       {"9", "45"}, "?"},
      {"no classes", 0, {}, {"2", "45"}, "?"},
      {"groups shift the values by one column", GROUPS, {{"A", "5", "15", "40", "50"}}, {"3", "10", "45"}, "A"},
  };
  // One window serves all cases; each case sets its own flags, columns and rows.
  OpenWindow();
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetFlags(BASE | DURATION | MAX_FREQ | c.extraFlags);
    // Setting up the columns also empties the lists. Without that, rows of the previous case would
    // stay and the fixed indexes 0 and 1 below would point at them.
    SetUpCallListColumns(Calls());
    SetUpClassListColumns(Table());
    for (const Texts& row : c.classes) AppendListRow(Table(), row);
    Texts call{"1", "?"};
    call.insert(call.end(), c.call.begin(), c.call.end());
    // Only the last row may be classified. Some cases have a class without limits that 77 would
    // fit too, so the "?" here shows that the row was not looked at.
    AppendListRow(Calls(), {"0", "?", "77", "77", "77"});  // an earlier call keeps its class
    AppendListRow(Calls(), call);
    ClassifyCall(1);
    EXPECT_EQ(ListRowCells(Calls(), 1)[1], c.expected);
    EXPECT_EQ(ListRowCells(Calls(), 0)[1], "?");
  }
}

TEST_F(Classification, TheWindowClassifiesWithTheFileReadAtItsCreation) {
  WriteFile("classes.cli",
            "[class0]\r\nclass=Pip\r\nduration_>=1\r\nduration_<=5\r\nmax_frequency_>=40,5\r\n"
            "max_frequency_<=50\r\n[class1]\r\nclass=Noc\r\nduration_>=5\r\n[class2]\r\nclass=\r\n");
  OpenWindow();
  EXPECT_EQ(ListRowCount(Table()), 2);
  // Duration 2 lies within Pip's range but also below Noc's lower bound of 5, so the frequency
  // alone decides between Pip and no class.
  AppendListRow(Calls(), {"1", "?", "2", "40,5"});
  ClassifyCall(1);
  EXPECT_EQ(ListRowCells(Calls(), 0)[1], "?");  // 40,5 in the file is 40.5, not above it
  AppendListRow(Calls(), {"2", "?", "2", "40,6"});
  ClassifyCall(1);
  EXPECT_EQ(ListRowCells(Calls(), 1)[1], "Pip");
  // The duration 9 is above Pip's upper bound and above Noc's lower bound. Noc has no frequency
  // bounds, so the 1 does not matter.
  AppendListRow(Calls(), {"3", "?", "9", "1"});
  ClassifyCall(1);
  EXPECT_EQ(ListRowCells(Calls(), 2)[1], "Noc");
}

TEST_F(ClassTest, WrittenFileReadsBackByTheProgramAndAnIniReader) {
  SetFlags(BASE | DURATION | MIN_FREQ | POSITIONS | MULTIPLE_CLASSES);
  // These values differ from the fixture's defaults, so a default written by mistake would show.
  gCallSettings.SlopeCalcDistance = 3;
  gCallSettings.MinCallDuration = 0.0025f;
  gCallSettings.RejectThreshold = -36.5f;
  gCallSettings.GroupTime = 0.25f;
  HWND list = NewList();
  SetUpClassListColumns(list);
  // Seven cells: the name, then lower and upper bound of duration, min frequency and its position
  // twin.
  AppendListRow(list, {"Pip", "1", "5", "40", "50", "0", "2"});
  AppendListRow(list, {"Myo sp", "", "9.5", "20", "", "", ""});
  AppendListRow(list, {"Noc", "3", "", "", "", "1,5", ""});
  ASSERT_EQ(WriteCallClassFile(list), 1);

  const IniDocument file = ReadBack("classes.cli");
  EXPECT_EQ(RawIniValue(file, "settings", "flags"), std::to_string(gCallSettings.Flags));
  EXPECT_EQ(RawIniValue(file, "settings", "slopecalcdistance"), "3");
  // The file holds the floats with six decimals.
  EXPECT_EQ(RawIniValue(file, "settings", "minduration"), "0.002500");
  EXPECT_EQ(RawIniValue(file, "settings", "rejectthreshold"), "-36.500000");
  EXPECT_EQ(RawIniValue(file, "settings", "grouptime"), "0.250000");
  EXPECT_EQ(RawIniValue(file, "class0", "class"), "Pip");
  EXPECT_EQ(RawIniValue(file, "class0", "duration_>"), "1");
  EXPECT_EQ(RawIniValue(file, "class0", "duration_<"), "5");
  EXPECT_EQ(RawIniValue(file, "class0", "min_frequency_>"), "40");
  EXPECT_EQ(RawIniValue(file, "class0", "min_frequency_<"), "50");
  // Keys are the column titles with underscores for spaces, so "t min frequency >" becomes this
  // key.
  EXPECT_EQ(RawIniValue(file, "class0", "t_min_frequency_>"), "0");
  EXPECT_EQ(RawIniValue(file, "class0", "t_min_frequency_<"), "2");
  EXPECT_EQ(RawIniValue(file, "class1", "class"), "Myo sp");
  // An open bound is written as a key with an empty value. The end marker [class3] differs: it has
  // the class key alone, so its bounds are absent altogether.
  EXPECT_EQ(RawIniValue(file, "class1", "duration_>"), "");
  // The bound is stored as text, so the comma survives instead of becoming a point.
  EXPECT_EQ(RawIniValue(file, "class2", "t_min_frequency_>"), "1,5");
  EXPECT_EQ(RawIniValue(file, "class3", "class"), "");  // the end of the list
  EXPECT_EQ(RawIniValue(file, "class3", "duration_>"), std::nullopt);

  HWND back = NewList();
  ASSERT_EQ(ReadCallClassFile(back, 0), 1);
  // The reader builds the columns from the flags, which have not changed since the list was
  // written.
  EXPECT_EQ(ReadListColumnTitles(back), ReadListColumnTitles(list));
  ASSERT_EQ(ListRowCount(back), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(ListRowCells(back, row), ListRowCells(list, row)) << row;

  // A shorter table written over it: the old [class2] stays in the file, unread.
  SendMessageA(list, LVM_DELETEITEM, 2, 0);
  SendMessageA(list, LVM_DELETEITEM, 1, 0);
  WriteCallClassFile(list);
  const IniDocument shorter = ReadBack("classes.cli");
  // [class1] now carries the empty name that ends the list, so the reader stops there and never
  // reaches the Noc left behind it.
  EXPECT_EQ(RawIniValue(shorter, "class1", "class"), "");
  EXPECT_EQ(RawIniValue(shorter, "class2", "class"), "Noc");
  ASSERT_EQ(ReadCallClassFile(back, 0), 1);
  // The list held three rows from the read before, so one row shows that reading replaces the
  // content and does not append.
  ASSERT_EQ(ListRowCount(back), 1);
  EXPECT_EQ(ListRowCells(back, 0), ListRowCells(list, 0));
}

TEST_F(ClassTest, NamelessRowIsLeftOutSoTheClassesBehindItStayReadable) {
  // Written as it stands, an empty name would end the list for the reader at that row.
  SetFlags(BASE | DURATION);
  HWND list = NewList();
  SetUpClassListColumns(list);
  AppendListRow(list, {"A", "1", "2"});
  AppendListRow(list, {"", "3", "4"});
  AppendListRow(list, {"C", "5", "6"});
  WriteCallClassFile(list);
  HWND back = NewList();
  ReadCallClassFile(back, 0);
  // Three rows go out and two come back: the bounds 3 and 4 are dropped with their nameless row,
  // and C follows A directly.
  ASSERT_EQ(ListRowCount(back), 2);
  EXPECT_EQ(ListRowCells(back, 0), (Texts{"A", "1", "2"}));
  EXPECT_EQ(ListRowCells(back, 1), (Texts{"C", "5", "6"}));
}

TEST_F(ClassTest, ImportTakesOnlyTheMaskedMeasurementBits) {
  // Stored: duration, energy, min slope, timestamp, file timestamp, multiple classes.
  const uint32_t stored = DURATION | ENERGY | MIN_SLOPE | TIMESTAMP | FILE_OFFSET | MULTIPLE_CLASSES;
  // The flags are kept as a signed 32-bit number, so the text is made from the signed value too.
  WriteFile("classes.cli", "[settings]\r\nflags=" + std::to_string(static_cast<int32_t>(stored)) +
                               "\r\nslopecalcdistance=4\r\nminduration=0.005000\r\nrejectthreshold=-30.000000\r\n"
                               "grouptime=0.500000\r\n[class0]\r\nclass=Pip\r\nduration_>=1\r\nmin_slope_<=-2\r\n"
                               "energy_>=9\r\n[class1]\r\nclass=\r\n");
  SetFlags(BASE | MAX_FREQ);
  HWND list = NewList();
  ASSERT_EQ(ReadCallClassFile(list, 1), 1);
  // The file's bits are added to the present ones, so max frequency stays. Energy, file offset and
  // multiple classes are stored in the file but not taken over.
  EXPECT_EQ(Flags(), BASE | MAX_FREQ | DURATION | MIN_SLOPE | TIMESTAMP);
  EXPECT_EQ(gCallSettings.SlopeCalcDistance, 4);
  EXPECT_FLOAT_EQ(gCallSettings.MinCallDuration, 0.005f);
  EXPECT_FLOAT_EQ(gCallSettings.RejectThreshold, -30.0f);
  EXPECT_FLOAT_EQ(gCallSettings.GroupTime, 0.5f);
  EXPECT_EQ(ReadListColumnTitles(list), (Texts{"class", "duration >", "duration <", "max frequency >",
                                               "max frequency <", "min slope >", "min slope <"}));
  ASSERT_EQ(ListRowCount(list), 1);
  // With energy left out there is no column for energy_>=9, so that bound is dropped. The -2 lands
  // in the last cell, "min slope <".
  EXPECT_EQ(ListRowCells(list, 0), (Texts{"Pip", "1", "", "", "", "", "-2"}));
}

TEST_F(ClassTest, ImportOfAFileWithoutSettingsReadsNoClass) {
  WriteFile("classes.cli", "[class0]\r\nclass=Pip\r\nduration_>=1\r\n[class1]\r\nclass=\r\n");
  SetFlags(BASE | DURATION);
  HWND list = NewList();
  // A leftover row to tell a refused import, which leaves the list alone, from one that cleared
  // it.
  AppendListRow(list, {"old"});
  EXPECT_EQ(ReadCallClassFile(list, 1), 0);
  EXPECT_EQ(Flags(), BASE | DURATION);
  EXPECT_EQ(ListRowCount(list), 1);  // the caller sets the columns up
  // Without asking for settings the same file reads.
  EXPECT_EQ(ReadCallClassFile(list, 0), 1);
  ASSERT_EQ(ListRowCount(list), 1);
  EXPECT_EQ(ListRowCells(list, 0), (Texts{"Pip", "1", ""}));
}

TEST_F(ClassTest, RemovedParameterIsDroppedAtTheNextReadAndKeptInTheFile) {
  WriteFile("classes.cli",
            "[class0]\r\nclass=Pip\r\nduration_>=1\r\nduration_<=5\r\nmax_frequency_>=40\r\n[class1]\r\nclass=\r\n");
  SetFlags(BASE | MAX_FREQ);
  HWND list = NewList();
  // Columns come from the flags alone, so the duration bounds in the file find no place in the
  // table.
  ASSERT_EQ(ReadCallClassFile(list, 0), 1);
  EXPECT_EQ(ReadListColumnTitles(list), (Texts{"class", "max frequency >", "max frequency <"}));
  EXPECT_EQ(ListRowCells(list, 0), (Texts{"Pip", "40", ""}));
  // Reading does not rewrite the file, so the bound is there again if duration is switched back on
  // before the next write.
  EXPECT_EQ(RawIniValue(ReadBack("classes.cli"), "class0", "duration_>"), "1");
}

TEST_F(ClassTest, MissingFileGivesAnEmptyTable) {
  UseClassFile("none.cli");
  SetFlags(BASE | DURATION);
  HWND list = NewList();
  AppendListRow(list, {"old"});
  // Without asking for settings a missing file counts as success with no classes: the old row goes
  // and the columns are set up. Asking for settings fails below, as there are none to take.
  EXPECT_EQ(ReadCallClassFile(list, 0), 1);
  EXPECT_EQ(ListRowCount(list), 0);
  EXPECT_EQ(ReadListColumnTitles(list), (Texts{"class", "duration >", "duration <"}));
  EXPECT_EQ(ReadCallClassFile(list, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("none.cli")));
}

}  // namespace
