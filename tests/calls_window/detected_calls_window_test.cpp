// The Detected Calls window built from its template in this process: opened by monitoring
// start, one tab and one set of lists per active channel, its columns, rows appended per
// channel, its layout, its place in the configuration file, OK and close requests.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/call_hooks_install.h"
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "engine/call_file_names.h"
#include "settings/channel_list.h"
#include "common/list_views.h"
#include "engine/channel_state.h"
#include "engine/monitoring.h"
#include "engine/platform_hooks.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"
#include "tests/support/blank_sections.h"
#include "tests/support/call_analysis_setup.h"
#include "tests/support/kept_globals.h"
#include "tests/support/list_view_cells.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"

namespace {

namespace fs = std::filesystem;
using Titles = std::vector<std::string>;

// Without this flag OpenDetectedCallsWindow opens no window, so SetUp puts it in force for each
// test and the tests that replace the flags before a start mostly keep it.
constexpr uint32_t MEASURE = CallFlags::MEASUREMENTS_ON;

// The child's rectangle in client coordinates of the window. GetWindowRect gives screen
// coordinates; MapWindowPoints converts the two corners at once, so the result can be compared
// with GetClientRect and with other children.
RECT ChildRect(HWND window, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(window, id), &rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Reads the child's own WS_VISIBLE bit instead of calling IsWindowVisible, which would also report
// false when a parent window is hidden.
bool Shown(HWND window, int id) {
  return (GetWindowLongA(GetDlgItem(window, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Longer texts are cut at 2047 characters; the buffer has the size of the path buffer its result
// is compared with.
std::string TextOf(HWND window, int id) {
  char text[2048] = "";
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

// A missing key, section or file gives the empty string, which the placement tests use as the sign
// that nothing was stored.
std::string IniValue(const char* key) {
  char text[64] = "";
  GetPrivateProfileStringA("Configuration", key, "", text, sizeof text, gConfigPath);
  return text;
}

class DetectedCallsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    // Must run before the lines below change these globals, since Restore in TearDown puts back
    // what is held here.
    globals_.Keep(gConfig, gCallSettings, gLogResetEnabled, gDetectedCallsReady, gConfigPath);

    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's configuration file.
    folder_ = UseTestConfigFolder("calls_window_" + std::to_string(GetCurrentProcessId()));
    // Each test starts without a configuration file, so a window place stored by an earlier test
    // cannot leak in. A file that does not exist is no error for fs::remove.
    fs::remove(gConfigPath);

    SetUpCallChannels(0);
    gCallSettings.Flags = static_cast<int32_t>(MEASURE);
    gCallSettings.Flags2 = 0;
    // High enough that a few appended rows never reach the limit; the row limit test lowers it to
    // 2.
    gCallSettings.MaxCallEntries = 1000;
    gLogResetEnabled = 0;

    ResetPlatformHooks();
    // Monitoring stop closes the groups through the platform table.
    InstallCallHooks();
    gPlatformHooks.CloseCallGroup = CloseCallGroup;
    main_ = CreateTestMainWindow("CallsWindowTestMain");
    // A failed assertion here skips the test body, but TearDown still runs, so the cleanup there
    // has to cope with a half finished setup.
    ASSERT_NE(main_, nullptr);
  }

  // The window under test goes before its parent, because destroying the main window would take it
  // along and leave the global holding a dead handle. The globals come back before the folder is
  // removed.
  void TearDown() override {
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    // These windows are no longer reachable through gDetectedCallsWindow, so the test has to
    // remember them itself. IsWindow skips those that have already gone.
    for (HWND stale : stale_)
      if (IsWindow(stale)) DestroyWindow(stale);
    DestroyWindow(main_);
    ResetPlatformHooks();
    globals_.Restore();
    RemoveTestFolder(folder_);
  }

  // Channels are numbered from 0 here, while the tabs count from 1. Flags are set but never
  // cleared, so calling this again within a loop changes nothing.
  void Activate(std::initializer_list<int> channels) {
    for (int c : channels) gConfig.Active[c] = 1;
  }

  // Monitoring start's window step; the window it leaves (or null).
  HWND StartMonitoring() {
    // The result arrives in the global, so a start that opens nothing returns whatever the global
    // held before. Tests that expect null rely on it being null beforehand.
    OpenDetectedCallsWindow(main_);
    return gDetectedCallsWindow;
  }

  // Handles what is already queued and returns at once when the queue is empty; it does not wait
  // for later messages.
  void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }

  HWND main_ = nullptr;
  // Windows the program has forgotten but not destroyed; TearDown destroys them.
  std::vector<HWND> stale_;
  fs::path folder_;
  KeptGlobals globals_;
};

TEST_F(DetectedCallsWindowTest, MonitoringStartOpensOneTabAndOneCallListPerActiveChannel) {
  Activate({0, 2, 5});
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  char caption[128] = "";
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Quorvel-TOLVANE : Detected Calls");
  EXPECT_EQ(GetParent(window), main_);

  HWND tabs = GetDlgItem(window, DETECTED_CALLS_TAB_ID);
  ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  // Tab captions are the channel numbers plus one: channels 0, 2 and 5 become ch1, ch3 and ch6.
  const char* names[] = {"ch1", "ch3", "ch6"};
  for (int i = 0; i < 3; ++i) {
    char text[64] = "";
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text;
    // The tab control copies the caption into the caller's buffer, so the buffer and its size have
    // to be set before the message is sent.
    tab.cchTextMax = sizeof text;
    SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&tab));
    EXPECT_STREQ(text, names[i]) << "tab " << i;
  }
  EXPECT_TRUE(Shown(window, DETECTED_CALLS_TAB_ID));

  // Each active position's call list has the columns; the lists beyond them have none.
  for (int position = 0; position < CHANNEL_COUNT; ++position) {
    // A list control exists for each position, used or not. Active channels are packed to the
    // front, so channels 0, 2 and 5 take positions 0, 1 and 2. With measurements alone each has
    // the single column "number".
    HWND list = GetDlgItem(window, GetCallListControlId(position));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetListColumnCount(list), position < 3 ? 1 : 0) << "position " << position;
    const DWORD styles = static_cast<DWORD>(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(styles & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  }
  // The first tab is the selected one after opening, so position 0 is visible and position 1 stays
  // hidden although it has a channel.
  EXPECT_TRUE(Shown(window, GetCallListControlId(0)));
  EXPECT_FALSE(Shown(window, GetCallListControlId(1)));
}

TEST_F(DetectedCallsWindowTest, NoWindowWithoutMeasurements) {
  Activate({0});
  // Replaces the whole flag word and so drops MEASURE; classification by itself is not enough to
  // open the window.
  gCallSettings.Flags = CallFlags::CLASSIFY;
  EXPECT_EQ(StartMonitoring(), nullptr);
}

TEST_F(DetectedCallsWindowTest, RowsLandInTheListOfTheirChannel) {
  Activate({1, 4});
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  // Lists are looked up by channel but stored by position among the active channels: with 1 and 4
  // active, channel 4 has position 1 and channel 1 has position 0.
  HWND second = GetChannelCallList(window, 4);
  EXPECT_EQ(second, GetDlgItem(window, GetCallListControlId(1)));
  EXPECT_EQ(GetChannelCallList(window, 1), GetDlgItem(window, GetCallListControlId(0)));
  EXPECT_EQ(GetChannelCallList(window, 0), nullptr);  // not active
  EXPECT_EQ(GetChannelCallList(window, 8), nullptr);
  // A null window and a null list are accepted: the lookup gives null and the append below gives
  // -1, so a caller can pass one result on to the other.
  EXPECT_EQ(GetChannelCallList(nullptr, 4), nullptr);
  EXPECT_EQ(AppendListViewRow(nullptr, "1"), -1);

  // The return value is the index of the new row, counted from 0, and not the number of rows.
  EXPECT_EQ(AppendListViewRow(second, "1"), 0);
  EXPECT_EQ(AppendListViewRow(second, "2"), 1);
  EXPECT_EQ(ListColumnCells(second, 0), (Titles{"1", "2"}));
  EXPECT_EQ(GetListViewRowCount(GetChannelCallList(window, 1)), 0);

  // Clearing removes the rows but leaves the columns, so the list can be filled again without
  // setting it up anew.
  ClearListViewRows(second);
  EXPECT_EQ(GetListViewRowCount(second), 0);
  EXPECT_EQ(GetListColumnCount(second), 1);
}

TEST_F(DetectedCallsWindowTest, CallListKeepsAtMostMaxEntriesPlusOneRows) {
  Activate({0});
  gCallSettings.MaxCallEntries = 2;
  HWND list = GetChannelCallList(StartMonitoring(), 0);
  ASSERT_NE(list, nullptr);
  // The limit is applied after each append, as rows arrive in use. With a maximum of 2, three rows
  // may stay: "1" to "3" fit, "4" pushes out "1" and "5" pushes out "2", so the oldest rows go
  // first.
  for (const char* number : {"1", "2", "3", "4", "5"}) {
    AppendListViewRow(list, number);
    LimitCallListRows(list);
  }
  EXPECT_EQ(ListColumnCells(list, 0), (Titles{"3", "4", "5"}));
}

TEST_F(DetectedCallsWindowTest, CallListColumnsFollowTheFlags) {
  using namespace CallFlags;
  struct Case {
    uint32_t flags;
    Titles titles;
  };
  // The column order is fixed and does not depend on the order of the flags. GPS_POSITION adds
  // three columns at once. POSITIONS adds a "t " column after minimum, maximum, best frequency,
  // peak amplitude and the slopes, but not after duration, mean frequency or energy; that case
  // comes to 16 titles.
  const Case cases[] = {
      {0, {"number"}},
      {CLASSIFY | GROUPS | DURATION, {"number", "class", "group", "duration"}},
      {INTERVAL | CURVATURE | TIMESTAMP | FILE_OFFSET | FILE_NAME | TRACE,
       {"number", "interval", "curvature", "timestamp", "file timestamp", "filename", "trace interval"}},
      {GPS_POSITION | FILE_NAME, {"number", "latitude", "longitude", "elevation", "filename"}},
      {POSITIONS | DURATION | MIN_FREQ | MAX_FREQ | MEAN_FREQ | BEST_FREQ | PEAK_AMPLITUDE | ENERGY | MIN_SLOPE |
           MAX_SLOPE,
       {"number", "duration", "min frequency", "t min frequency", "max frequency", "t max frequency",
        "mean frequency", "best frequency", "t best frequency", "peak amplitude", "t peak amplitude", "energy",
        "min slope", "t min slope", "max slope", "t max slope"}},
      // Without POSITIONS no "t " twins; bits above 0x100000 add nothing.
      {MIN_FREQ | BANDWIDTH | START_FREQ | END_FREQ | LOG_PER_FILE | LABELS,
       {"number", "min frequency", "bandwidth", "start frequency", "end frequency"}},
  };
  Activate({0});
  HWND list = GetChannelCallList(StartMonitoring(), 0);
  ASSERT_NE(list, nullptr);
  // The same list is set up again for each case, so this also checks that a setup replaces the
  // previous columns instead of adding to them.
  for (const Case& c : cases) {
    gCallSettings.Flags = static_cast<int32_t>(c.flags);
    // The setup returns the number of columns it made, "number" included, so flags of 0 give 1.
    EXPECT_EQ(SetUpCallListColumns(list), static_cast<int>(c.titles.size())) << std::hex << c.flags;
    EXPECT_EQ(ReadListColumnTitles(list), c.titles) << std::hex << c.flags;
  }
}

TEST_F(DetectedCallsWindowTest, StatisticsColumnsAndTheCurrentFileColumnAgree) {
  using namespace CallFlags;
  struct Case {
    uint32_t flags;
    int logReset;
    Titles titles;
  };
  // With log reset enabled the counts appear twice, as total and recent, and the recent ones go
  // behind "current group". That column therefore keeps index 3 in both layouts that have groups,
  // while "current file" moves but stays last.
  const Case cases[] = {
      {CLASSIFY, 0, {"class", "calls"}},
      {CLASSIFY | CLASS_NAMES_IN_FILE_NAME, 0, {"class", "calls", "current file"}},
      {CLASSIFY | GROUPS | CLASS_NAMES_IN_FILE_NAME, 0, {"class", "calls", "groups", "current group", "current file"}},
      {CLASSIFY | CLASS_NAMES_IN_FILE_NAME, 1, {"class", "calls total", "calls recent", "current file"}},
      {CLASSIFY | GROUPS | CLASS_NAMES_IN_FILE_NAME,
       1,
       {"class", "calls total", "groups total", "current group", "calls recent", "groups recent", "current file"}},
  };
  Activate({0});
  gCallSettings.Flags = static_cast<int32_t>(MEASURE | CLASSIFY);
  HWND window = StartMonitoring();
  HWND statistics = GetChannelCallStatisticsList(window, 0);
  ASSERT_NE(statistics, nullptr);
  for (const Case& c : cases) {
    gCallSettings.Flags = static_cast<int32_t>(c.flags);
    gLogResetEnabled = c.logReset;
    // The class table may be null; the columns do not depend on it, and the titles are what is
    // compared here.
    SetUpCallStatisticsColumns(statistics, nullptr);
    const Titles titles = ReadListColumnTitles(statistics);
    EXPECT_EQ(titles, c.titles) << std::hex << c.flags << " reset " << c.logReset;
    // The index is compared only where the flags create the column. As the last column it is the
    // title count less one, for example 6 for the seven titles of the final case.
    if (c.flags & CLASS_NAMES_IN_FILE_NAME) {
      EXPECT_EQ(GetCurrentFileColumn(), static_cast<int>(titles.size()) - 1) << std::hex << c.flags;
    }
  }
}

TEST_F(DetectedCallsWindowTest, StatisticsRowsAreTheDistinctClassesThenTheUnknownClass) {
  Activate({0});
  gCallSettings.Flags = static_cast<int32_t>(MEASURE | CallFlags::CLASSIFY);
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  // Without a class file only the unknown class has a row.
  EXPECT_EQ(ListColumnCells(GetChannelCallStatisticsList(window, 0), 0), (Titles{"?"}));

  // "Pip" is entered twice on purpose: the statistics must show it once, at the place where it
  // first appears.
  HWND table = FillCallClassTable(window, {"Pip", "Nyc", "Pip", "Myo"});
  ASSERT_NE(table, nullptr);

  HWND statistics = GetChannelCallStatisticsList(window, 0);
  SetUpCallStatisticsColumns(statistics, table);
  EXPECT_EQ(ListColumnCells(statistics, 0), (Titles{"Pip", "Nyc", "Myo", "?"}));

  gCallSettings.Flags2 = 0;
  HWND callLog = GetChannelCallLogList(window, 0);
  SetUpCallLogColumns(callLog, table);
  // In the call log the unknown class comes before the named ones, the other way round from the
  // statistics rows, so a row index there cannot be used as a column offset here.
  EXPECT_EQ(ReadListColumnTitles(callLog), (Titles{"timestamp", "filename", "duration", "maxclass", "n", "?", "Pip",
                                                   "Nyc", "Myo"}));
  // These rules insert eleven columns between "duration" and "maxclass". Without a class table the
  // log ends with "?", as no named classes follow.
  gCallSettings.Flags2 = CallFlags2::RIREDEV_RULES;
  SetUpCallLogColumns(callLog, nullptr);
  EXPECT_EQ(ReadListColumnTitles(callLog),
            (Titles{"timestamp", "filename", "duration", "bat activity", "ProBat 1", "# ProBat 1", "ProBat 2",
                    "# ProBat 2", "species 1", "# species 1", "species 2", "# species 2", "species 3", "# species 3",
                    "maxclass", "n", "?"}));
}

TEST_F(DetectedCallsWindowTest, ClearCallListColumnEmptiesOneColumnOfTheChannelsStatistics) {
  Activate({3});
  gCallSettings.Flags = static_cast<int32_t>(MEASURE | CallFlags::CLASSIFY);
  HWND window = StartMonitoring();
  HWND statistics = GetChannelCallStatisticsList(window, 3);
  ASSERT_NE(statistics, nullptr);
  // Opening without a class file has already made the "?" row, so "Pip" becomes row 1 and the two
  // cells set below belong to "?" and "Pip".
  AppendListViewRow(statistics, "Pip");
  SetListCellText(statistics, 0, 1, "4");
  SetListCellText(statistics, 1, 1, "7");
  // The second argument is the channel and the third the column. Channel 3 sits at list position
  // 0, so taking the channel for a position would reach the wrong list.
  ClearCallListColumn(window, 3, 1);
  EXPECT_EQ(ListColumnCells(statistics, 1), (Titles{"", ""}));
  EXPECT_EQ(ListColumnCells(statistics, 0), (Titles{"?", "Pip"}));
  ClearCallListColumn(window, 0, 1);   // no list for an inactive channel
  ClearCallListColumn(nullptr, 3, 1);  // nor without a window
}

// Monitoring stop ends every channel's running call group: the group number grows with
// GROUPS, and with CLASSIFY too the most frequent class of "current group" (column 3) gets
// one more group (column 2, and column 5 with the recent LOG copy) and column 3 is emptied.
TEST_F(DetectedCallsWindowTest, MonitoringStopClosesTheRunningGroups) {
  using namespace CallFlags;
  using Counts = std::vector<std::string>;  // column cells of the rows Pip, Nyc, ?
  // An empty list in the expected columns means that the column is not checked, because the flags
  // of that case do not create it.
  struct Case {
    const char* what;
    uint32_t flags;
    int logReset;
    Counts currentGroup;
    Counts groups, groupsRecent, currentAfter;
    int32_t groupNumber;  // from 7
  } cases[] = {
      {"first row is the most frequent", CLASSIFY | GROUPS, 0, {"3", "1", ""}, {"1", "", ""}, {}, {"", "", ""}, 8},
      {"second row", CLASSIFY | GROUPS, 0, {"1", "4", "2"}, {"", "1", ""}, {}, {"", "", ""}, 8},
      {"recent copy", CLASSIFY | GROUPS, 1, {"", "", "2"}, {"", "", "1"}, {"", "", "1"}, {"", "", ""}, 8},
      {"empty group: nothing counted", CLASSIFY | GROUPS, 0, {"", "", ""}, {"", "", ""}, {}, {"", "", ""}, 8},
      {"groups without classes", GROUPS, 0, {}, {}, {}, {}, 8},
      {"classes without groups", CLASSIFY, 0, {}, {}, {}, {}, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts without a window, so its lists are built from its own flags and hold no
    // cells of the case before.
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    Activate({1, 4});
    gCallSettings.Flags = static_cast<int32_t>(MEASURE | k.flags);
    gLogResetEnabled = k.logReset;
    HWND window = StartMonitoring();
    ASSERT_NE(window, nullptr);
    // Two channels get different start values so that the stop is seen to count each one
    // separately: 3 becomes 4 and 7 becomes 8.
    gCallMeasurements[1].GroupNumber = 3;
    gCallMeasurements[4].GroupNumber = 7;
    HWND statistics = GetChannelCallStatisticsList(window, 4);
    // Class rows and group cells are filled for channel 4 alone; for channel 1 just the group
    // number is checked.
    if (k.flags & CLASSIFY) {
      ASSERT_NE(statistics, nullptr);
      HWND table = FillCallClassTable(window, {"Pip", "Nyc"});
      ASSERT_NE(table, nullptr);
      SetUpCallStatisticsColumns(statistics, table);
      ASSERT_EQ(ListColumnCells(statistics, 0), (Titles{"Pip", "Nyc", "?"}));
      for (int row = 0; row < static_cast<int>(k.currentGroup.size()); ++row)
        SetListCellText(statistics, row, 3, k.currentGroup[row].c_str());
    }
    // The window outlives the stop, which is why the statistics handle can still be read below. In
    // the second case the cells 1, 4, 2 make Nyc the most frequent, so Nyc alone gets a group.
    StopMonitoring(main_, 0);
    EXPECT_EQ(gCallMeasurements[4].GroupNumber, k.groupNumber);
    // Channel 1 started 4 below channel 4, so the same difference must remain whether or not the
    // numbers grew.
    EXPECT_EQ(gCallMeasurements[1].GroupNumber, k.groupNumber - 4);
    if (!k.groups.empty()) EXPECT_EQ(ListColumnCells(statistics, 2), k.groups);
    if (!k.groupsRecent.empty()) EXPECT_EQ(ListColumnCells(statistics, 5), k.groupsRecent);
    if (!k.currentAfter.empty()) EXPECT_EQ(ListColumnCells(statistics, 3), k.currentAfter);
  }
  // The measurements are not among the globals kept by the fixture, so the group numbers are put
  // back by hand for later tests.
  gCallMeasurements[1].GroupNumber = gCallMeasurements[4].GroupNumber = 0;
}

// A closed recording takes the classes detected in it ("current file" column of its own
// channel's statistics) in front of its name.
TEST_F(DetectedCallsWindowTest, ClosedRecordingIsNamedByTheClassesOfItsChannel) {
  using namespace CallFlags;
  struct Case {
    const char* what;
    uint32_t flags;
    const char* name;  // the recording's name afterwards
  } cases[] = {
      {"all detected classes", 0, "Pip Nyc rec.wav"},
      {"the most frequent class", SINGLE_CLASS_NAME, "Nyc rec.wav"},
  };
  InstallWindowsRecordingHooks();
  ASSERT_NE(gRecordingHooks.RecordingClosed, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    // Channel 2 is list position 1; position 2 belongs to channel 3.
    Activate({1, 2, 3});
    gCallSettings.Flags = static_cast<int32_t>(MEASURE | CLASSIFY | CLASS_NAMES_IN_FILE_NAME | k.flags);
    gDetectedCallsReady = 0;
    HWND window = StartMonitoring();
    ASSERT_NE(window, nullptr);
    HWND table = FillCallClassTable(window, {"Pip", "Nyc", "Myo"});
    ASSERT_NE(table, nullptr);
    const int current = GetCurrentFileColumn();
    // Both channels get the same rows, so the two lists differ in their "current file" cells
    // alone.
    for (int c : {2, 3}) {
      HWND statistics = GetChannelCallStatisticsList(window, c);
      ASSERT_NE(statistics, nullptr);
      SetUpCallStatisticsColumns(statistics, table);
      ASSERT_EQ(ListColumnCells(statistics, 0), (Titles{"Pip", "Nyc", "Myo", "?"}));
    }
    HWND own = GetChannelCallStatisticsList(window, 2);
    // Pip has 2, Nyc 3, Myo nothing and "?" 1. The full name takes the named classes with a count
    // in row order, giving "Pip Nyc"; the unknown class adds nothing. The single name takes the
    // highest count, giving "Nyc".
    SetListCellText(own, 0, current, "2");
    SetListCellText(own, 1, current, "3");
    SetListCellText(own, 3, current, "1");
    // Channel 3 has list position 2. If the hook used channel number 2 as a position, it would
    // read this list and "Myo" would turn up in the file name.
    SetListCellText(GetChannelCallStatisticsList(window, 3), 2, current, "9");

    const fs::path recording = folder_ / "rec.wav";
    std::FILE* file = std::fopen(recording.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // An empty file is enough, since just its name matters. It is closed before the hook runs
    // because Windows can refuse to rename a file that is still open.
    std::fclose(file);
    // The recording's dXML sidecar file goes with it.
    std::error_code ignored;
    const fs::path sidecar = folder_ / "rec.xml";
    file = std::fopen(sidecar.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // The whole state is copied so that the channel can be put back exactly after the hook has
    // changed its path.
    ChannelState savedState = gChannelStates[2];
    std::snprintf(gChannelStates[2].FilePath, sizeof gChannelStates[2].FilePath, "%s", recording.string().c_str());
    gRecordingHooks.RecordingClosed(2, 0);
    // Read before the saved state is put back, which would overwrite the new path.
    const std::string pathAfter = gChannelStates[2].FilePath;
    gChannelStates[2] = savedState;
    EXPECT_TRUE(fs::exists(folder_ / k.name));
    EXPECT_FALSE(fs::exists(recording));
    EXPECT_EQ(pathAfter, (folder_ / k.name).string()) << "what follows the close finds the recording by its new name";
    const fs::path renamedSidecar = fs::path(folder_ / k.name).replace_extension(".xml");
    EXPECT_TRUE(fs::exists(renamedSidecar));
    EXPECT_FALSE(fs::exists(sidecar));
    // The files are removed after each case, because both cases start from the same rec.wav and
    // rec.xml. The error code form does not throw when a failed check has left one of them
    // missing.
    fs::remove(renamedSidecar, ignored);
    fs::remove(sidecar, ignored);
    // The column is emptied after naming, so the classes of this recording do not end up in the
    // name of the next one.
    EXPECT_EQ(ListColumnCells(own, current), (Titles{"", "", "", ""}));
    fs::remove(folder_ / k.name, ignored);
    fs::remove(recording, ignored);
  }
}

// The call log is kept when the last active channel set up with classification reads a
// WAV file folder; the flag outlives the window.
TEST_F(DetectedCallsWindowTest, CallLogKeptFollowsTheLastActiveChannel) {
  struct Case {
    uint8_t types[3];  // of channels 0, 1, 2
    uint32_t flags;
    int kept;
  };
  const Case cases[] = {
      {{WAV_FILE_FOLDER, 0, 0}, MEASURE | CallFlags::CLASSIFY, 0},
      {{0, 0, WAV_FILE_FOLDER}, MEASURE | CallFlags::CLASSIFY, 1},
      {{WAV_FILE_FOLDER, WAV_FILE_FOLDER, WAV_FILE_FOLDER}, MEASURE | CallFlags::CLASSIFY, 1},
      {{0, 0, WAV_FILE_FOLDER}, MEASURE, 7},  // without classification the flag is left alone
  };
  Activate({0, 1, 2});
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) gConfig.DeviceType[i] = c.types[i];
    gCallSettings.Flags = static_cast<int32_t>(c.flags);
    // 7 is neither of the values the setup writes, so finding it afterwards proves that the flag
    // was not touched.
    gDetectedCallsReady = 7;
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    HWND window = StartMonitoring();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gDetectedCallsReady, c.kept) << int(c.types[0]) << int(c.types[2]);
    EXPECT_EQ(gCallLogKept, gDetectedCallsReady);
    const bool log = c.kept == 1;
    // The flag governs the log list even on the first tab: in the second case channel 0 has no
    // folder input, yet its list is shown because channel 2 decided the flag. In the first case it
    // is hidden although channel 0 does read a folder.
    EXPECT_EQ(Shown(window, GetCallLogListControlId(0)), log);
    EXPECT_EQ(GetListColumnCount(GetChannelCallLogList(window, 2)) > 0, c.types[2] == WAV_FILE_FOLDER && (c.flags & 1));
  }
  SendMessageA(gDetectedCallsWindow, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(gDetectedCallsWindow, nullptr);
  // The 7 comes from the last case; closing with OK clears the window handle but leaves the flag
  // alone.
  EXPECT_EQ(gDetectedCallsReady, 7);
}

TEST_F(DetectedCallsWindowTest, NextStartReplacesTheWindowUnlessTheInputIsAWavFileFolder) {
  Activate({0});
  HWND first = StartMonitoring();
  ASSERT_NE(first, nullptr);
  // The row marks the old window's list, so an empty list after the next start shows that the
  // contents were not carried over.
  AppendListViewRow(GetChannelCallList(first, 0), "1");

  HWND second = StartMonitoring();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(GetListViewRowCount(GetChannelCallList(second, 0)), 0);

  AppendListViewRow(GetChannelCallList(second, 0), "1");
  gConfig.DeviceType[0] = WAV_FILE_FOLDER;
  // With a folder as input the start returns the same window, and the row added above must still
  // be there.
  EXPECT_EQ(StartMonitoring(), second);  // the folder's next file: lists kept
  EXPECT_EQ(GetListViewRowCount(GetChannelCallList(second, 0)), 1);
}

TEST_F(DetectedCallsWindowTest, OkDestroysTheWindowAndACloseRequestOnlyForgetsIt) {
  Activate({0, 1});
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  // SendMessage returns after the window procedure has finished, so the result can be checked at
  // once without pumping messages.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(gDetectedCallsWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  // From here on no global refers to this window, so it is handed to TearDown for destruction.
  stale_.push_back(window);
  // A tab change of the forgotten window touches nothing.
  NMHDR change{GetDlgItem(window, DETECTED_CALLS_TAB_ID), DETECTED_CALLS_TAB_ID, TCN_SELCHANGE};
  SendMessageA(window, WM_NOTIFY, DETECTED_CALLS_TAB_ID, reinterpret_cast<LPARAM>(&change));

  // The next start builds a new window, since none is known.
  HWND next = StartMonitoring();
  ASSERT_NE(next, nullptr);
  // The old window still exists, so its handle cannot have been given to the new one and the
  // comparison is meaningful.
  EXPECT_NE(next, window);
  SendMessageA(next, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindow(next));
  EXPECT_EQ(gDetectedCallsWindow, nullptr);
}

TEST_F(DetectedCallsWindowTest, TabChangeShowsThatChannelsListsAndLabels) {
  Activate({0, 6});
  gCallSettings.Flags = static_cast<int32_t>(MEASURE | CallFlags::CLASSIFY);
  // Channel 6 is the last active channel and reads a folder with classification on, so the call
  // log is kept and its list and label have something to show.
  gConfig.DeviceType[6] = WAV_FILE_FOLDER;
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  HWND tabs = GetDlgItem(window, DETECTED_CALLS_TAB_ID);
  // Setting the selection by message does not make the control send TCN_SELCHANGE, so the
  // notification a user's click would cause is sent by hand below.
  SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
  NMHDR change{tabs, DETECTED_CALLS_TAB_ID, TCN_SELCHANGE};
  SendMessageA(window, WM_NOTIFY, DETECTED_CALLS_TAB_ID, reinterpret_cast<LPARAM>(&change));

  for (int position = 0; position < CHANNEL_COUNT; ++position) {
    const bool shown = position == 1;
    EXPECT_EQ(Shown(window, GetCallListControlId(position)), shown) << position;
    EXPECT_EQ(Shown(window, GetCallStatisticsControlId(position)), shown) << position;
    EXPECT_EQ(Shown(window, GetCallLogListControlId(position)), shown) << position;
  }
  char path[2048];
  // Pairs of label control and file kind as BuildCallFileName takes it: 0 for the call list, 1 for
  // the statistics, 2 for the call log.
  const int kinds[3][2] = {{CALL_LIST_LABEL_ID, 0}, {CALL_STATISTICS_LABEL_ID, 1}, {CALL_LOG_LABEL_ID, 2}};
  for (const auto& kind : kinds) {
    // The expected text is built for channel 6, not for tab position 1, so a label that used the
    // position would fail.
    BuildCallFileName(6, path, kind[1], 0);
    EXPECT_EQ(TextOf(window, kind[0]), path) << "kind " << kind[1];
    EXPECT_TRUE(Shown(window, kind[0])) << "kind " << kind[1];
  }
  // Call list, call log and statistics from the top, each label below its list.
  const RECT calls = ChildRect(window, GetCallListControlId(1));
  const RECT log = ChildRect(window, GetCallLogListControlId(1));
  const RECT statistics = ChildRect(window, GetCallStatisticsControlId(1));
  EXPECT_LT(calls.bottom, log.top);
  EXPECT_LT(log.bottom, statistics.top);
  EXPECT_EQ(ChildRect(window, CALL_LOG_LABEL_ID).top, log.bottom + 2);
  EXPECT_EQ(ChildRect(window, CALL_STATISTICS_LABEL_ID).top, statistics.bottom + 2);
  // Call list and call log share the available height equally; when it is odd, the spare pixel
  // goes to the call list, so the difference is 0 or 1.
  EXPECT_GE(calls.bottom - calls.top, log.bottom - log.top);
  EXPECT_LE(calls.bottom - calls.top - (log.bottom - log.top), 1);
}

TEST_F(DetectedCallsWindowTest, OneChannelWithoutClassificationShowsOnlyTheCallListFillingTheWindow) {
  Activate({2});
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  // The hidden tab control keeps its rectangle, which supplies the margin and the top edge the
  // list is measured against.
  const RECT tab = ChildRect(window, DETECTED_CALLS_TAB_ID);
  EXPECT_FALSE(Shown(window, DETECTED_CALLS_TAB_ID));
  EXPECT_TRUE(Shown(window, GetCallListControlId(0)));
  EXPECT_FALSE(Shown(window, GetCallStatisticsControlId(0)));
  EXPECT_FALSE(Shown(window, GetCallLogListControlId(0)));
  EXPECT_TRUE(Shown(window, CALL_LIST_LABEL_ID));
  EXPECT_FALSE(Shown(window, CALL_LOG_LABEL_ID));
  EXPECT_FALSE(Shown(window, CALL_STATISTICS_LABEL_ID));

  RECT client{};
  GetClientRect(window, &client);
  const RECT list = ChildRect(window, GetCallListControlId(0));
  const int margin = tab.left;
  EXPECT_EQ(list.top, tab.top);  // moved up into the hidden tab control's place
  EXPECT_EQ(list.left, margin);
  EXPECT_EQ(list.right, client.right - margin);
  // Besides the margin, 16 pixels stay free below the list, where the one visible label belongs.
  EXPECT_EQ(list.bottom, client.bottom - margin - 16);
}

TEST_F(DetectedCallsWindowTest, StatisticsListIsSizedForAtMostTenRows) {
  Activate({0, 1});
  gCallSettings.Flags = static_cast<int32_t>(MEASURE | CallFlags::CLASSIFY);
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  // Makes the window tall enough for ten statistics rows to fit besides the call list. SWP_NOMOVE
  // makes the two zero coordinates irrelevant.
  SetWindowPos(window, nullptr, 0, 0, 420, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT few = ChildRect(window, GetCallStatisticsControlId(0));
  EXPECT_EQ(few.bottom - few.top, 1 * 17 + 28);  // the "?" row

  HWND statistics = GetChannelCallStatisticsList(window, 0);
  for (int i = 0; i < 30; ++i) AppendListViewRow(statistics, ("class" + std::to_string(i)).c_str());
  // Adding rows does not resize the window, so the layout is asked for directly. The list now
  // holds 31 rows, counting "?", but is sized for ten: 10 * 17 + 28 = 198 pixels, against 45 for
  // one row.
  LayoutDetectedCallsWindow(window);
  const RECT many = ChildRect(window, GetCallStatisticsControlId(0));
  EXPECT_EQ(many.bottom - many.top, 10 * 17 + 28);
  const RECT calls = ChildRect(window, GetCallListControlId(0));
  EXPECT_EQ(many.top - calls.bottom, 24);  // the room left below the call list
}

TEST_F(DetectedCallsWindowTest, StoredPlaceIsClampedAndMovesAreStored) {
  // Written before the start, since the stored place is applied while the window is being opened.
  WriteFileWithBlankSections(gConfigPath, "[Configuration]\r\ncalllistxpos=20\r\ncalllistypos=30\r\n"
                                          "calllistcx=360\r\ncalllistcy=280\r\n");
  Activate({0});
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 0);  // x = 20 is below 50
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right - frame.left, 360);
  EXPECT_EQ(frame.bottom - frame.top, 280);

  // All four values differ from the stored ones, so each key read below must have been written by
  // this move.
  SetWindowPos(window, nullptr, 150, 160, 330, 290, SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  EXPECT_EQ(IniValue("calllistxpos"), "150");
  EXPECT_EQ(IniValue("calllistypos"), "160");
  EXPECT_EQ(IniValue("calllistcx"), "330");
  EXPECT_EQ(IniValue("calllistcy"), "290");
  EXPECT_TRUE(KeepsBlankSections(gConfigPath)) << "the rest of the saved file stays";
}

TEST_F(DetectedCallsWindowTest, WithoutAStoredPlaceTheWindowGoesBesideTheMainWindow) {
  Activate({0});
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  RECT main{}, frame{};
  GetWindowRect(main_, &main);
  GetWindowRect(window, &frame);
  // The window goes 7 pixels to the right of the main window but starts at least 327 pixels before
  // the screen's right edge. On a screen 1920 wide the limit is 1593, so a main window ending at
  // 1700 gives 1593 and not 1707.
  int x = main.right + 7;
  const int limit = GetSystemMetrics(SM_CXSCREEN) - 327;
  if (x > limit) x = limit;
  EXPECT_EQ(frame.left, x);
  EXPECT_EQ(frame.top, main.top + 8);
  EXPECT_EQ(IniValue("calllistypos"), "");  // placing it is not a move by the user
}

TEST_F(DetectedCallsWindowTest, MinimisedMainWindowGivesAMinimisedWindow) {
  Activate({0});
  // The main window has to be minimised before the start, because its state at that moment decides
  // how the new window appears.
  ShowWindow(main_, SW_MINIMIZE);
  HWND window = StartMonitoring();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsIconic(window));
  // The position of a minimised window must not be stored, or the next start would take it for a
  // place the user chose.
  EXPECT_EQ(IniValue("calllistypos"), "");
}

}  // namespace
