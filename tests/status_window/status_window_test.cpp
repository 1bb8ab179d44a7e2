// The status window built from its template in this process: its columns and rows for the
// active channels, counts and durations per channel, alerts, the "since" reset by a right
// double-click, its place kept in the configuration file, the close box, and the export of
// its list to a file and to the clipboard.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/number_text.h"
#include "common/time_stamps.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/list_export.h"
#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/disk_space.h"
#include "settings/program_title.h"
#include "settings/settings_blocks.h"
#include "tests/support/blank_sections.h"
#include "tests/support/kept_globals.h"
#include "tests/support/list_view_cells.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"
#include "ui/startup.h"
#include "ui/status_cells.h"
#include "ui/status_window.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// One channel of the first device at 192 kHz, 16 bits: 3661 s left on the fake disk.
constexpr double kFreeBytes = 192000.0 * 2 * 3661;
double FakeFreeBytes(const char*) { return kFreeBytes; }

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class StatusWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    globals_.Keep(gConfig, gDailyAlarm, gDeviceStates[0], gStatusEnabled, gDecimalSeparator, gDateFormat,
                  gFreeDiskBytesQuery, gConfigPath);

    folder_ = UseTestConfigFolder("status_window_" + std::to_string(GetCurrentProcessId()));
    fs::remove(gConfigPath);

    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.Active[c] = 0;
      gConfig.FileNumber[c] = 100 + c;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
    }
    gConfig.SampleRate[0] = 192000;
    gDeviceStates[0].ConfigSlot = 0;
    gDeviceStates[0].BytesPerSample = 2;
    gFreeDiskBytesQuery = FakeFreeBytes;
    gDailyAlarm.TestSignal_refsignallevel = 0;
    gDailyAlarm.TestSignal_refsignalcalibratetrigger = 0;
    gDailyAlarm.ErrorReport_runprogram = 0;
    gDecimalSeparator = ',';
    gDateFormat = DATE_DD_MM_YY;
    gStatusEnabled = 1;

    menu_ = CreateMenu();
    AppendMenuA(menu_, MF_STRING | MF_CHECKED, STATUS_DISPLAY_COMMAND, "Status display");
    main_ = CreateTestMainWindow("StatusWindowTestMain", menu_);
    ASSERT_NE(main_, nullptr);
    gMainWindow = main_;
  }

  void TearDown() override {
    if (gStatusWindow) DestroyWindow(gStatusWindow);
    gStatusWindow = nullptr;
    gMainWindow = nullptr;
    DestroyWindow(main_);
    globals_.Restore();
    RemoveTestFolder(folder_);
  }

  void Activate(std::initializer_list<int> channels) {
    for (int c : channels) gConfig.Active[c] = 1;
  }

  HWND Open() {
    EXPECT_EQ(UpdateStatusWindow(), 1);
    EXPECT_NE(gStatusWindow, nullptr);
    return GetStatusList();
  }

  std::string IniValue(const char* key) {
    char text[64] = "";
    GetPrivateProfileStringA("Configuration", key, "", text, sizeof text, gConfigPath);
    return text;
  }

  void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }

  KeptGlobals globals_;
  fs::path folder_;
  HMENU menu_ = nullptr;
  HWND main_ = nullptr;
};

TEST_F(StatusWindowTest, ColumnsAndCellsBelongToTheActiveChannelsInOrder) {
  const struct {
    std::vector<int> active;
    std::vector<const char*> names;  // of the active channels, in their order
  } cases[] = {
      {{0, 2}, {"left mic", "bat.3"}},
      {{1, 2}, {"ch2", "ch3"}},
      {{7}, {"roof"}},
      {{0, 1, 2, 3, 4, 5, 6, 7}, {"a", "b", "c", "d", "e", "f", "g", "h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      gConfig.Active[ch] = 0;
      gConfig.FileNumber[ch] = 100 + ch;
    }
    for (size_t i = 0; i < c.active.size(); ++i) {
      gConfig.Active[c.active[i]] = 1;
      std::snprintf(gConfig.Name[c.active[i]], sizeof gConfig.Name[0], "%s", c.names[i]);
    }
    HWND list = Open();
    ASSERT_NE(list, nullptr);
    Texts titles = {"item"};
    for (const char* name : c.names) titles.push_back(name);
    EXPECT_EQ(ReadListColumnTitles(list), titles);
    EXPECT_EQ(ListColumnCells(list, 0), (Texts{"file number:", "recent files:", "recent duration:", "free storage:",
                                           "errors:", "since:"}));
    EXPECT_EQ(ListCell(list, STATUS_ROW_FREE_STORAGE, 1), "01:01:01");

    // Each channel's numbers stand under its own name; an inactive channel changes nothing.
    for (size_t i = 0; i < c.active.size(); ++i) {
      const int ch = c.active[i];
      for (size_t k = 0; k <= i; ++k) IncrementStatusFileCount(ch);
      AddStatusDuration(ch, 60.0 * (i + 1));
      AddStatusDuration(ch, 0.5);
    }
    const int inactive = c.active.size() == CHANNEL_COUNT ? -1 : (c.active[0] + 1) % CHANNEL_COUNT;
    if (inactive >= 0 && !gConfig.Active[inactive]) {
      IncrementStatusFileCount(inactive);
      AddStatusDuration(inactive, 99.0);
    }
    for (size_t i = 0; i < c.active.size(); ++i) {
      const int column = static_cast<int>(i) + 1;
      const int ch = c.active[i];
      EXPECT_EQ(ListCell(list, STATUS_ROW_FILE_NUMBER, column), std::to_string(100 + ch)) << c.names[i];
      EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_FILES, column), std::to_string(i + 1)) << c.names[i];
      char duration[16];
      std::snprintf(duration, sizeof duration, "00:%02d:00.5", static_cast<int>(i) + 1);
      EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_DURATION, column), duration) << c.names[i];
    }
    EXPECT_EQ(GetListColumnCount(list), static_cast<int>(c.active.size()) + 1);

    // A new file number shows at the next refresh.
    gConfig.FileNumber[c.active.back()] = 5000;
    EXPECT_EQ(UpdateStatusWindow(), 1);
    EXPECT_EQ(ListCell(list, STATUS_ROW_FILE_NUMBER, static_cast<int>(c.active.size())), "5000");
    DestroyWindow(gStatusWindow);
    gStatusWindow = nullptr;
  }
}

TEST_F(StatusWindowTest, ReferenceRowsFollowTheDailyReferenceMeasurement) {
  Activate({0});
  const struct {
    int level, calibrate, rows;
  } cases[] = {{0, 1, 6}, {1, 0, 7}, {1, 1, 8}};
  for (const auto& c : cases) {
    gDailyAlarm.TestSignal_refsignallevel = c.level;
    gDailyAlarm.TestSignal_refsignalcalibratetrigger = c.calibrate;
    HWND list = Open();
    const Texts labels = ListColumnCells(list, 0);
    ASSERT_EQ(static_cast<int>(labels.size()), c.rows) << c.level << c.calibrate;
    const Texts all = {"file number:", "recent files:", "recent duration:", "free storage:", "errors:",
                       "since:",       "reference level:", "trigger level update:"};
    EXPECT_EQ(labels, Texts(all.begin(), all.begin() + c.rows));
    DestroyWindow(gStatusWindow);
    gStatusWindow = nullptr;
  }
}

TEST_F(StatusWindowTest, SwitchedOffTheWindowGoesAndNothingIsCounted) {
  Activate({0});
  ASSERT_NE(Open(), nullptr);
  HWND window = gStatusWindow;
  gStatusEnabled = 0;
  EXPECT_EQ(UpdateStatusWindow(), 0);
  EXPECT_EQ(gStatusWindow, nullptr);
  EXPECT_FALSE(IsWindow(window));
  // Without the window the routines are harmless.
  AddStatusAlert("HDD");
  IncrementStatusFileCount(0);
  AddStatusDuration(0, 1.0);
  ResetStatusSince();
  EXPECT_EQ(gStatusWindow, nullptr);
}

TEST_F(StatusWindowTest, AnAlertComesOnceAndTheNextFollowsAfterAComma) {
  Activate({1});
  HWND list = Open();
  AddStatusAlert("HDD");
  AddStatusAlert("HDD");
  EXPECT_EQ(ListCell(list, STATUS_ROW_ERRORS, 1), "HDD");
  AddStatusAlert("GPS");
  EXPECT_EQ(ListCell(list, STATUS_ROW_ERRORS, 1), "HDD, GPS");
  AddStatusAlert("HDD");
  AddStatusAlert("TMOUT");
  EXPECT_EQ(ListCell(list, STATUS_ROW_ERRORS, 1), "HDD, GPS, TMOUT");
}

// A load at start tells its problems before the window is made (and before the LOG folders
// may exist): the alert word shows once the window opens, the text waits for the next run.
TEST_F(StatusWindowTest, AlertsToldBeforeTheWindowShowWhenItOpens) {
  Activate({0});
  ASSERT_EQ(gStatusWindow, nullptr);
  TellWithoutBox("CmdLine", "The daily alarm command line could not be read.");
  AddStatusAlertWhenShown("CmdLine");
  EXPECT_EQ(QueuedLogNoteCount(), 1);
  HWND list = Open();
  EXPECT_EQ(ListCell(list, STATUS_ROW_ERRORS, 1), "CmdLine");
  AddStatusAlertWhenShown("HDD");
  EXPECT_EQ(ListCell(list, STATUS_ROW_ERRORS, 1), "CmdLine, HDD");
  // Told once: the next window starts without it.
  DestroyWindow(gStatusWindow);
  gStatusWindow = nullptr;
  EXPECT_EQ(ListCell(Open(), STATUS_ROW_ERRORS, 1), "");
  gConfig.Active[0] = 0;  // the note goes nowhere: the LOG side has tests of its own
  WriteQueuedLogNotes();
  EXPECT_EQ(QueuedLogNoteCount(), 0);
}

TEST_F(StatusWindowTest, ARightDoubleClickStartsANewSinceTime) {
  Activate({0, 2});
  HWND list = Open();
  SetListCellText(list, STATUS_ROW_SINCE, 1, "01.01.20 00:00:00,000");
  IncrementStatusFileCount(0);
  IncrementStatusFileCount(2);
  AddStatusDuration(0, 30.0);
  AddStatusDuration(2, 45.0);
  AddStatusAlert("HDD");

  char before[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(before, 0);
  ConvertDateFormat(gDateFormat, before);
  // As the user's click reaches the list.
  SendMessageA(list, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(20, 10));
  Pump();
  char after[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(after, 0);
  ConvertDateFormat(gDateFormat, after);

  // DD.MM.YY hh:mm:ss, the milliseconds behind the regional separator.
  const std::string since = ListCell(list, STATUS_ROW_SINCE, 1);
  ASSERT_EQ(since.size(), 21u) << since;
  EXPECT_TRUE(since.compare(0, 17, before) == 0 || since.compare(0, 17, after) == 0) << since << " at " << before;
  EXPECT_EQ(since[17], ',') << since;
  EXPECT_EQ(ListCell(list, STATUS_ROW_ERRORS, 1), "");
  EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_FILES, 1), "");
  EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_FILES, 2), "");
  // The duration cells keep their text until the next recording, which counts from 0.
  EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_DURATION, 1), "00:00:30.0");
  EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_DURATION, 2), "00:00:45.0");
  AddStatusDuration(2, 2.5);
  IncrementStatusFileCount(2);
  EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_DURATION, 2), "00:00:02.5");
  EXPECT_EQ(ListCell(list, STATUS_ROW_RECENT_FILES, 2), "1");

  // With bStatus off the reset does nothing.
  SetListCellText(list, STATUS_ROW_SINCE, 1, "kept");
  gStatusEnabled = 0;
  ResetStatusSince();
  EXPECT_EQ(ListCell(list, STATUS_ROW_SINCE, 1), "kept");
}

TEST_F(StatusWindowTest, ItsRectangleIsWrittenAtOnceAndUsedAtTheNextOpening) {
  Activate({0});
  WriteFileWithBlankSections(gConfigPath);
  ASSERT_NE(Open(), nullptr);
  // Without a stored place: right of the main window, a little below its top.
  RECT main{}, frame{};
  GetWindowRect(main_, &main);
  GetWindowRect(gStatusWindow, &frame);
  EXPECT_EQ(frame.left, main.right + 7);
  EXPECT_EQ(frame.top, main.top + 8);

  SetWindowPos(gStatusWindow, nullptr, 260, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(gStatusWindow, &frame);
  EXPECT_EQ(IniValue("x1status"), std::to_string(frame.left));
  EXPECT_EQ(IniValue("y1status"), std::to_string(frame.top));
  EXPECT_EQ(IniValue("x2status"), std::to_string(frame.right));
  EXPECT_EQ(IniValue("y2status"), std::to_string(frame.bottom));
  EXPECT_EQ(frame.left, 260);
  EXPECT_TRUE(KeepsBlankSections(gConfigPath)) << "the rest of the file stays as saved";

  // A new size is written too, and the list fills the new client area.
  SetWindowPos(gStatusWindow, nullptr, 0, 0, 240, 210, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(gStatusWindow, &frame);
  EXPECT_EQ(IniValue("x2status"), std::to_string(frame.right));
  EXPECT_EQ(IniValue("y2status"), std::to_string(frame.bottom));
  RECT client{}, listRect{};
  GetClientRect(gStatusWindow, &client);
  GetWindowRect(GetStatusList(), &listRect);
  EXPECT_EQ(listRect.right - listRect.left, client.right);
  EXPECT_EQ(listRect.bottom - listRect.top, client.bottom);

  // Opened again, the window takes the stored rectangle and leaves it stored.
  DestroyWindow(gStatusWindow);
  gStatusWindow = nullptr;
  WritePrivateProfileStringA("Configuration", "x1status", "300", gConfigPath);
  WritePrivateProfileStringA("Configuration", "y1status", "200", gConfigPath);
  WritePrivateProfileStringA("Configuration", "x2status", "520", gConfigPath);
  WritePrivateProfileStringA("Configuration", "y2status", "430", gConfigPath);
  ASSERT_NE(Open(), nullptr);
  GetWindowRect(gStatusWindow, &frame);
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 200);
  EXPECT_EQ(frame.right, 520);
  EXPECT_EQ(frame.bottom, 430);
  EXPECT_EQ(IniValue("x1status"), "300");
  EXPECT_EQ(IniValue("y2status"), "430");

  // A place off the screen is brought back (x below 50 becomes 0); a rectangle without
  // area keeps the window's size.
  DestroyWindow(gStatusWindow);
  gStatusWindow = nullptr;
  WritePrivateProfileStringA("Configuration", "x1status", "20", gConfigPath);
  WritePrivateProfileStringA("Configuration", "y1status", "-40", gConfigPath);
  WritePrivateProfileStringA("Configuration", "x2status", "20", gConfigPath);
  WritePrivateProfileStringA("Configuration", "y2status", "-40", gConfigPath);
  ASSERT_NE(Open(), nullptr);
  GetWindowRect(gStatusWindow, &frame);
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
  EXPECT_GT(frame.right - frame.left, 50);
  EXPECT_GT(frame.bottom - frame.top, 50);
}

TEST_F(StatusWindowTest, TheCloseBoxSwitchesTheWindowOff) {
  Activate({0});
  ASSERT_NE(Open(), nullptr);
  HWND window = gStatusWindow;
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(gStatusEnabled, 0);
  EXPECT_EQ(gStatusWindow, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetMenuState(menu_, STATUS_DISPLAY_COMMAND, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // The next refresh does not bring it back.
  EXPECT_EQ(UpdateStatusWindow(), 0);
  EXPECT_EQ(gStatusWindow, nullptr);
}

TEST_F(StatusWindowTest, TheExportIsTabSeparatedWithTheSeparatorOnlyInNumbers) {
  Activate({0, 2});
  std::snprintf(gConfig.Name[0], sizeof gConfig.Name[0], "%s", "ch1.left");
  std::snprintf(gConfig.Name[2], sizeof gConfig.Name[2], "%s", "bat 3");
  gConfig.FileNumber[0] = 12;
  gConfig.FileNumber[2] = 7;
  HWND list = Open();
  AddStatusDuration(0, 62.875);
  IncrementStatusFileCount(0);
  AddStatusAlert("HDD");
  // Lists with paths use the same export (call and USV lists).
  SetListCellText(list, STATUS_ROW_ERRORS, 2, "C:\\rec.2026\\status.txt");
  SetListCellText(list, STATUS_ROW_RECENT_FILES, 2, "12.5");
  const std::string since = ListCell(list, STATUS_ROW_SINCE, 1);
  ASSERT_NE(since.find('.'), std::string::npos) << "DD.MM.YY: " << since;

  const std::string rows =
      "file number:\t12\t7\r\n"
      "recent files:\t1\t12,5\r\n"
      "recent duration:\t00:01:02,9\t\r\n"
      "free storage:\t01:01:01\t\r\n"
      "errors:\tHDD\tC:\\rec.2026\\status.txt\r\n"
      "since:\t" + since + "\t\r\n";
  const fs::path path = folder_ / "status.txt";
  EXPECT_EQ(ExportListViewText(main_, list, 1, 1, path.string().c_str()), 1);
  EXPECT_EQ(ReadFile(path), "item\tch1.left\tbat 3\r\n" + rows);

  // An existing file is replaced; without headers only the rows.
  EXPECT_EQ(ExportListViewText(main_, list, 0, 1, path.string().c_str()), 1);
  EXPECT_EQ(ReadFile(path), rows);

  // To the clipboard.
  EXPECT_EQ(ExportListViewText(main_, list, 1, 0, nullptr), 1);
  ASSERT_TRUE(OpenClipboard(main_));
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string copied;
  if (data) {
    copied = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  EXPECT_EQ(copied, "item\tch1.left\tbat 3\r\n" + rows);
}

TEST_F(StatusWindowTest, AnExportThatCannotBeWrittenSaysSoAfterTheBlock) {
  Activate({0});
  HWND list = Open();
  // To a file without a path nothing happens.
  EXPECT_EQ(ExportListViewText(main_, list, 1, 1, nullptr), 0);
  EXPECT_EQ(ExportListViewText(main_, list, 1, 1, ""), 0);

  QueuedMessageBox box{};
  while (TakeQueuedMessageBox(&box)) {}
  const std::string path = (folder_ / "missing" / "status.txt").string();
  // As from an alert raised inside block processing: the box waits in the queue.
  EnterAcquisitionPoll();
  EXPECT_EQ(ExportListViewText(main_, list, 1, 1, path.c_str()), 0);
  LeaveAcquisitionPoll();
  ASSERT_EQ(TakeQueuedMessageBox(&box), 1);
  EXPECT_EQ(std::string(box.Text), "The file " + path + " cannot be created!");
  EXPECT_STREQ(box.Caption, gProgramTitle);
  EXPECT_EQ(box.Type, static_cast<uint32_t>(MB_OK | MB_ICONWARNING));
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
