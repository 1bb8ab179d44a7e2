// The USV monitoring window built from its template in this process: its columns and rows,
// the statistics a channel's counters give, the clipboard copy, its place in the
// configuration file and its close.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/call_windows.h"
#include "analysis/usv_statistics.h"
#include "common/number_text.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/support/blank_sections.h"
#include "tests/support/list_view_cells.h"
#include "ui/startup.h"
#include "usv_monitoring_ids.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// 9136 is 0x23B0: the row bits 0x10, 0x20, 0x80, 0x100 and 0x200, which give the five
// DEFAULT_LABELS, plus 0x2000, which adds no row.
constexpr int32_t DEFAULT_FLAGS = 9136;
constexpr int32_t ALL_ROWS = USV_ROW_BITS;
// Apart from slot 0, which the sound card channels share, so a file input's path has to be found
// through the channel's slot.
constexpr int FILE_SLOT = 3;

const Texts DEFAULT_LABELS = {"number of events", "total duration [s]", "mean duration [ms]",
                              "max duration [ms]", "min duration [ms]"};
// In the order of the flag bits, lowest first, which is also the order of the rows. Tests index
// into it, so the file row must stay at position 2.
const Texts ALL_LABELS = {"date", "start time", "file (trial) number", "elapsed time [s]",
                          "number of events", "total duration [s]", "relative on-time [%]",
                          "mean duration [ms]", "max duration [ms]", "min duration [ms]",
                          "variance of durations [ms2]", "standard deviation of durations [ms]"};

// Returns an empty string when the clipboard cannot be opened or holds no text. The characters are
// copied before the unlock and close, because the memory belongs to the clipboard and not to the
// caller.
std::string ClipboardText(HWND owner) {
  std::string copied;
  if (!OpenClipboard(owner)) return copied;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (data) {
    copied = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return copied;
}

// Fixture around the program's globals, which the window reads directly. SetUp saves them and puts
// known values in their place, TearDown puts them back, so a test may change any global saved here
// without affecting the next. A test that changes a further global has to add it to both methods.
class UsvWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    savedConfig_ = new Configuration(gConfig);
    savedEdit_ = new Configuration(gEditConfig);
    savedFlags_ = gUsvReportFlags;
    savedSeparator_ = gDecimalSeparator;
    savedDateFormat_ = gDateFormat;
    savedNames_ = gFileNameSettings;
    savedRat_ = gFirstRatId;
    std::memcpy(savedStates_, gChannelStates, sizeof savedStates_);
    std::memcpy(savedDevices_, gDeviceStates, sizeof savedDevices_);
    std::memcpy(savedTimes_, gFileTimeTexts, sizeof savedTimes_);
    std::memcpy(savedPath_, gConfigPath, sizeof savedPath_);

    // The process id keeps runs going on at the same time out of each other's folder. The ini file
    // is removed below, so each test begins without a stored window place.
    folder_ = fs::temp_directory_path() / ("usv_window_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
    ini_ = (folder_ / "tolvane.ini").string();
    std::snprintf(gConfigPath, sizeof gConfigPath, "%s", ini_.c_str());
    fs::remove(ini_);

    // Eight sound card channels on device 0, named "ch1", "ch2", ...; none active.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.Active[c] = 0;
      gConfig.DeviceType[c] = SOUND_CARD;
      gConfig.DeviceSlot[c] = 0;
      // File numbers and start seconds differ by channel, so a value in the wrong column shows:
      // channel index 2 has file number 42 and starts at 05:59:02.
      gConfig.FileNumber[c] = 40 + c;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
      std::memset(&gChannelStates[c], 0, sizeof gChannelStates[c]);
      std::snprintf(gFileTimeTexts[c], FILE_TIME_TEXT_SIZE, "12/14/26 05:59:0%d.125", c);
    }
    // With the channel states cleared too, every channel points to device record 0 and that record
    // to slot 0, so the rate set below applies to all of them.
    std::memset(gDeviceStates, 0, sizeof gDeviceStates);
    // A step of 1 ms: 256 / (256000 x 1).
    gConfig.SampleRate[0] = 256000;
    gConfig.FftLength = 256;
    gConfig.Overlap = 1;
    gUsvReportFlags = DEFAULT_FLAGS;
    gDecimalSeparator = '.';
    gDateFormat = DATE_MM_DD_YY;
    gFileNameSettings.ratbatchmode = 0;
    gFirstRatId = 0;

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = gInstance;
    windowClass.lpszClassName = "UsvWindowTestMain";
    RegisterClassA(&windowClass);  // fails harmlessly when an earlier test registered it
    main_ = CreateWindowExA(0, "UsvWindowTestMain", "main", WS_OVERLAPPEDWINDOW, 100, 120, 300, 200,
                            nullptr, nullptr, gInstance, nullptr);
    // A fatal failure here skips the test body, but TearDown still runs and restores the globals.
    ASSERT_NE(main_, nullptr);
  }

  void TearDown() override {
    // The monitoring window goes first, while its owner and the test's configuration still exist.
    // Destroying main_ would take the owned window with it.
    if (gUsvWindow) DestroyWindow(gUsvWindow);
    gUsvWindow = nullptr;
    DestroyWindow(main_);
    gConfig = *savedConfig_;
    gEditConfig = *savedEdit_;
    delete savedConfig_;
    delete savedEdit_;
    gUsvReportFlags = savedFlags_;
    gDecimalSeparator = savedSeparator_;
    gDateFormat = savedDateFormat_;
    gFileNameSettings = savedNames_;
    gFirstRatId = savedRat_;
    std::memcpy(gChannelStates, savedStates_, sizeof savedStates_);
    std::memcpy(gDeviceStates, savedDevices_, sizeof savedDevices_);
    std::memcpy(gFileTimeTexts, savedTimes_, sizeof savedTimes_);
    std::memcpy(gConfigPath, savedPath_, sizeof savedPath_);
    // With an error code, remove_all reports a folder it cannot delete instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void Activate(std::initializer_list<int> channels) {
    for (int c : channels) gConfig.Active[c] = 1;
  }

  // The channel reads the file on device slot FILE_SLOT.
  void ReadFile(int channel, const char* path) {
    // This does not activate the channel; the test does that separately. All file inputs share the
    // one slot, so a second call replaces the path of the first.
    gConfig.DeviceType[channel] = WAV_FILE;
    gConfig.DeviceSlot[channel] = FILE_SLOT;
    std::snprintf(gConfig.WavSourcePath[FILE_SLOT], PATH_TEXT_SIZE, "%s", path);
  }

  // Ten events of 20 ms each over 1000 steps.
  void CountTenEvents(int channel) {
    ChannelState& s = gChannelStates[channel];
    // The fields must agree with each other: 10 x 20 = 200 steps and 10 x 20 x 20 = 4000 for the
    // squares. At 1 ms a step this gives 0.200 s in total, 1.0 s elapsed, 20.00 % on-time, a mean
    // of 20.0 ms and a variance of 4000 - 200 x 200 / 10 = 0.
    s.CallCount = 10;
    s.CallMaxSteps = 20;
    s.CallMinSteps = 20;
    s.CallSumSteps = 200;
    s.CallSumSquares = 4000.0;
    s.RecordingSteps = 1000;
  }

  // Monitoring start's window step.
  HWND Open() {
    // The list view class has to be registered before the dialog is created, or the template's
    // list control cannot be made.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // The global handle is overwritten without a look at its old value, so a test that opens the
    // window twice must destroy the first one before.
    gUsvWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_MONITORING), main_, UsvMonitoringDlgProc, 0);
    return gUsvWindow;
  }

  HWND List() { return GetDlgItem(gUsvWindow, IDC_USV_LIST); }

  Texts Labels() { return ListColumnCells(List(), 0); }

  int ColumnWidth(int column) { return static_cast<int>(SendMessageA(List(), LVM_GETCOLUMNWIDTH, column, 0)); }

  std::string IniValue(const char* key) {
    char text[64] = "";
    // A missing file, section or key gives the empty default, so a failed write shows as "" in the
    // comparison.
    GetPrivateProfileStringA("Configuration", key, "", text, sizeof text, gConfigPath);
    return text;
  }

  HWND main_ = nullptr;
  fs::path folder_;
  std::string ini_;
  Configuration* savedConfig_ = nullptr;
  Configuration* savedEdit_ = nullptr;
  int32_t savedFlags_ = 0;
  char savedSeparator_ = '.';
  uint8_t savedDateFormat_ = 0;
  FileNameSettings savedNames_{};
  int32_t savedRat_ = 0;
  // SetUp and TearDown copy sizeof these members, so their dimensions must match the globals: too
  // small leaves part unsaved, too large reads and writes past the global.
  ChannelState savedStates_[CHANNEL_COUNT];
  DeviceState savedDevices_[DEVICE_STATE_COUNT];
  char savedTimes_[8][FILE_TIME_TEXT_SIZE];
  char savedPath_[PATH_TEXT_SIZE];
};

TEST_F(UsvWindowTest, ADefaultWindowHasFiveRowsAndAColumnPerActiveChannel) {
  struct Case {
    const char* name;
    std::vector<int> active;
    int fileChannel;  // -1: none
    const char* path;
    Texts titles;
    // In pixels: 110 for the label column, 56 for a sound card and 100 for a file input. The file
    // width holds even when its title is left empty.
    std::vector<int> widths;
  } cases[] = {
      {"sound cards", {0, 2, 5}, -1, "", {"channel", "ch1", "ch3", "ch6"}, {110, 56, 56, 56}},
      // A file input shows the folder of its file.
      {"file", {1}, 1, "C:\\trials\\cage 4\\trial 7.wav", {"channel", "cage 4"}, {110, 100}},
      {"file and card", {0, 3}, 3, "D:/lab/mice/a.wav", {"channel", "ch1", "mice"}, {110, 56, 100}},
      // ... but not the maker's folder.
      {"maker folder", {0}, 0, "C:\\Users\\lab\\Quorvel Bioacoustics\\trial.wav", {"channel", ""}, {110, 100}},
      {"none active", {}, -1, "", {"channel"}, {110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ReadFile of an earlier case leaves its channel on WAV_FILE and FILE_SLOT, so type and slot
    // are reset along with the active marks.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      gConfig.Active[ch] = 0;
      gConfig.DeviceType[ch] = SOUND_CARD;
      gConfig.DeviceSlot[ch] = 0;
    }
    for (int ch : c.active) gConfig.Active[ch] = 1;
    if (c.fileChannel >= 0) ReadFile(c.fileChannel, c.path);
    ASSERT_NE(Open(), nullptr);
    HWND list = List();
    EXPECT_EQ(ReadListColumnTitles(list), c.titles);
    for (size_t column = 0; column < c.widths.size(); ++column)
      EXPECT_EQ(ColumnWidth(static_cast<int>(column)), c.widths[column]) << column;
    EXPECT_EQ(Labels(), DEFAULT_LABELS);
    const DWORD style = static_cast<DWORD>(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    const DWORD wanted = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;
    // Only the wanted bits are compared; the list may carry further extended styles.
    EXPECT_EQ(style & wanted, wanted);
    char caption[64] = "";
    GetWindowTextA(gUsvWindow, caption, sizeof caption);
    EXPECT_STREQ(caption, "USV Real-Time Monitoring");
    EXPECT_TRUE(IsWindowVisible(gUsvWindow));
    DestroyWindow(gUsvWindow);
    // Destroying the window must clear the global handle by itself; the next case relies on it.
    EXPECT_EQ(gUsvWindow, nullptr);
  }
}

TEST_F(UsvWindowTest, EveryFlagGivesItsRowAndAFileInputNamesItsFile) {
  // SAVE_LABELS and 0x2000 are set on top of the row bits to show that they add no rows.
  gUsvReportFlags = ALL_ROWS | UsvReportFlags::SAVE_LABELS | 0x2000;
  Activate({0, 2});
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Labels(), ALL_LABELS);
  DestroyWindow(gUsvWindow);

  // The last active channel reads a file: "filename".
  ReadFile(2, "C:\\trials\\rats\\trial.wav");
  ASSERT_NE(Open(), nullptr);
  Texts labels = ALL_LABELS;
  labels[2] = "filename";
  EXPECT_EQ(Labels(), labels);
  DestroyWindow(gUsvWindow);

  // A file input that is not the last active channel leaves the label.
  gConfig.DeviceType[2] = SOUND_CARD;
  gConfig.DeviceSlot[2] = 0;
  ReadFile(0, "C:\\trials\\rats\\trial.wav");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Labels(), ALL_LABELS);
}

TEST_F(UsvWindowTest, TheCountersFillTheChannelsColumn) {
  struct Case {
    const char* name;
    char separator;
    uint8_t dateFormat;
    Texts column;
  } cases[] = {
      {"points", '.', DATE_YYYY_MM_DD,
       {"2026-12-14", "05:59:02", "42", "1.0", "10", "0.200", "20.00", "20.0", "20.0", "20.0", "0.0000", "0.0"}},
      // The separator goes into the numbers only, never into a date with points.
      {"commas", ',', DATE_DD_MM_YY,
       {"14.12.26", "05:59:02", "42", "1,0", "10", "0,200", "20,00", "20,0", "20,0", "20,0", "0,0000", "0,0"}},
  };
  gUsvReportFlags = ALL_ROWS;
  // Channel 2 is the second active one: its values go into the second data column.
  Activate({0, 2});
  CountTenEvents(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDecimalSeparator = c.separator;
    gDateFormat = c.dateFormat;
    ASSERT_NE(Open(), nullptr);
    // Column 0 holds the labels and channel 0, the first active one, takes column 1, so channel 2
    // lands in column 2. The equal numbers are a coincidence: columns count active channels only.
    UpdateUsvList(2);
    EXPECT_EQ(ListColumnCells(List(), 2), c.column);
    // The update must touch only its own channel's column, so the one for channel 0 is still
    // blank.
    EXPECT_EQ(ListColumnCells(List(), 1), Texts(ALL_LABELS.size(), ""));
    DestroyWindow(gUsvWindow);
  }
}

TEST_F(UsvWindowTest, TheStepComesFromTheSlotOfTheChannelsDevice) {
  // 256 / (128000 x 2) is also 1 ms, on device slot 4 served by device record 1.
  gConfig.SampleRate[4] = 128000;
  gConfig.Overlap = 2;
  gChannelStates[1].DeviceIndex = 1;
  gDeviceStates[1].ConfigSlot = 4;
  Activate({1});
  CountTenEvents(1);
  ASSERT_NE(Open(), nullptr);
  UpdateUsvList(1);
  EXPECT_EQ(ListColumnCells(List(), 1), (Texts{"10", "0.200", "20.0", "20.0", "20.0"}));
}

TEST_F(UsvWindowTest, TheFileRowNamesTheFileOrTheRat) {
  gUsvReportFlags = UsvReportFlags::FILE_NUMBER;
  Activate({0, 1});
  ReadFile(1, "C:\\trials\\rats\\trial 7.wav");
  // Rat batch is on for both channels, yet the file input keeps its file name. The sound card
  // shows the prefix and first rat plus channel index, 5 + 0. The label is "filename" because
  // channel 1, the last active one, reads a file.
  gFileNameSettings.ratbatchmode = 1;
  std::snprintf(gFileNameSettings.prefix, sizeof gFileNameSettings.prefix, "rat ");
  gFirstRatId = 5;
  ASSERT_NE(Open(), nullptr);
  UpdateUsvList(0);
  UpdateUsvList(1);
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{"filename", "rat 5", "trial 7.wav"}));
}

TEST_F(UsvWindowTest, WithoutEventsTheStatisticsRowsStayAsTheyWere) {
  gUsvReportFlags = UsvReportFlags::ELAPSED_TIME | UsvReportFlags::EVENT_COUNT | UsvReportFlags::MEAN_DURATION;
  Activate({0});
  ASSERT_NE(Open(), nullptr);
  // Nothing counted yet: only the elapsed time.
  gChannelStates[0].RecordingSteps = 500;
  UpdateUsvList(0);
  EXPECT_EQ(ListColumnCells(List(), 1), (Texts{"0.5", "", ""}));
  CountTenEvents(0);
  UpdateUsvList(0);
  EXPECT_EQ(ListColumnCells(List(), 1), (Texts{"1.0", "10", "20.0"}));
  // A new recording cleared the counters: the last statistics stay until the next event.
  std::memset(&gChannelStates[0], 0, sizeof gChannelStates[0]);
  // A shortest length this large is a start value that any real event undercuts. With CallCount at
  // 0 it must not reach the list.
  gChannelStates[0].CallMinSteps = 10000000;
  gChannelStates[0].RecordingSteps = 2000;
  UpdateUsvList(0);
  // The elapsed time moves on to 2000 steps while the count and mean are still those of the
  // earlier recording.
  EXPECT_EQ(ListColumnCells(List(), 1), (Texts{"2.0", "10", "20.0"}));
}

TEST_F(UsvWindowTest, NothingIsWrittenForAChannelWithoutAColumnOrWithoutAWindow) {
  Activate({1});
  // Channel 0 has events but is not active, so its numbers would appear in the list if the update
  // did not check for a column.
  CountTenEvents(0);
  CountTenEvents(1);
  UpdateUsvList(1);  // no window yet
  ASSERT_NE(Open(), nullptr);
  const Texts empty(DEFAULT_LABELS.size(), "");
  // Channels 0 and 7 exist but have no column; -1, 8 and 1000 lie outside the channel range and
  // must not be used as an index.
  for (int channel : {-1, 0, 7, 8, 1000}) UpdateUsvList(channel);
  EXPECT_EQ(GetListColumnCount(List()), 2);
  EXPECT_EQ(ListColumnCells(List(), 1), empty);
  // The same window does take values for its own channel, so the blank cells before were not the
  // result of an update that never writes.
  UpdateUsvList(1);
  EXPECT_EQ(ListColumnCells(List(), 1), (Texts{"10", "0.200", "20.0", "20.0", "20.0"}));
}

TEST_F(UsvWindowTest, CopyPutsTheListWithItsHeadersOnTheClipboard) {
  gUsvReportFlags = UsvReportFlags::EVENT_COUNT | UsvReportFlags::MAX_DURATION;
  Activate({0, 1});
  CountTenEvents(1);
  ASSERT_NE(Open(), nullptr);
  UpdateUsvList(1);
  // SendMessage returns only after the window has handled the click, so the clipboard can be read
  // right away.
  SendMessageA(gUsvWindow, WM_COMMAND, MAKEWPARAM(IDC_USV_COPY, BN_CLICKED), 0);
  // Cells are parted by tabs and every line ends in CR LF, the header line included. Channel 0 was
  // never updated; its blank cell keeps its place as two tabs in a row, so the 10 stays under ch2.
  EXPECT_EQ(ClipboardText(main_),
            "channel\tch1\tch2\r\n"
            "number of events\t\t10\r\n"
            "max duration [ms]\t\t20.0\r\n");
}

TEST_F(UsvWindowTest, ThePlaceComesFromTheConfigurationFileAndMovesAreWrittenAtOnce) {
  WriteFileWithBlankSections(gConfigPath, "[Configuration]\r\nusvxpos=300\r\nusvypos=200\r\n");
  Activate({0});
  ASSERT_NE(Open(), nullptr);
  RECT frame{};
  GetWindowRect(gUsvWindow, &frame);
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 200);
  // SWP_NOSIZE makes the two zeros for the size count for nothing; only the place changes. The new
  // place must be in the file when the call returns, without waiting for the window to close.
  SetWindowPos(gUsvWindow, nullptr, 260, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(IniValue("usvxpos"), "260");
  EXPECT_EQ(IniValue("usvypos"), "180");
  EXPECT_TRUE(KeepsBlankSections(gConfigPath)) << "the rest of the saved file stays";
  DestroyWindow(gUsvWindow);

  // A stored place off the screen is brought back; opening alone writes nothing.
  WritePrivateProfileStringA("Configuration", "usvxpos", "20", gConfigPath);
  WritePrivateProfileStringA("Configuration", "usvypos", "-40", gConfigPath);
  ASSERT_NE(Open(), nullptr);
  GetWindowRect(gUsvWindow, &frame);
  // Both coordinates go to 0 together: x = 20 would be on the screen by itself, but y = -40 is
  // not. The file keeps 20 and -40, because the correction applies to the window only.
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
  EXPECT_EQ(IniValue("usvxpos"), "20");
  EXPECT_EQ(IniValue("usvypos"), "-40");
}

TEST_F(UsvWindowTest, CloseAndTheWindowsCloseClearTheHandle) {
  Activate({0});
  // 0 closes through the IDCANCEL command, 1 through WM_CLOSE as the caption's close button does.
  // Each pass opens a new window, so the first close must leave the program able to open another.
  for (UINT how : {0u, 1u}) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    if (how == 0) SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else SendMessageA(window, WM_CLOSE, 0, 0);
    // The window must really be destroyed; one that was merely hidden would still pass as a window
    // here.
    EXPECT_FALSE(IsWindow(window)) << how;
    EXPECT_EQ(gUsvWindow, nullptr) << how;
    UpdateUsvList(0);  // nothing left to write into
  }
}

TEST_F(UsvWindowTest, SetupWorksOnACopyOfTheLiveConfiguration) {
  Activate({0});
  ASSERT_NE(Open(), nullptr);
  // The two configurations start out different, so the 256 found in gEditConfig afterwards proves
  // that the click copied the live one over it. The live value and the monitoring window must come
  // through unchanged.
  gEditConfig.FftLength = 1024;
  gConfig.FftLength = 256;
  // The setup dialog is not in this program's resources: nothing comes back.
  SendMessageA(gUsvWindow, WM_COMMAND, MAKEWPARAM(IDC_USV_SETUP, BN_CLICKED), 0);
  EXPECT_EQ(gEditConfig.FftLength, 256);
  EXPECT_EQ(gConfig.FftLength, 256);
  EXPECT_TRUE(IsWindow(gUsvWindow));
}

}  // namespace
