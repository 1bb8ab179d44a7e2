// The main window procedure inside this process: messages posted to a window of the program's
// class reach their handlers; timer 1 runs at its period; the disk-full stop. The shut-down
// test comes last, since the clean-up runs once per process.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>  // DROPFILES

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "engine/processing_lock.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/disk_space.h"
#include "settings/settings_blocks.h"
#include "ui/block_road_state.h"
#include "ui/housekeeping.h"
#include "ui/input_block_road.h"
#include "ui/main_window.h"
#include "ui/pending.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"
#include "ui/timer_ids.h"

namespace {

namespace fs = std::filesystem;

constexpr char kClass[] = "TolWClassP_DEVE_window_tests";

HWND gWindow;
fs::path gFolder;
int gConfigBoxes;

int CountConfigBox(HWND, const char*, const char*, UINT) {
  ++gConfigBoxes;
  return IDOK;
}

// Runs the window's messages for about ms milliseconds; true when WM_QUIT came.
bool PumpMessages(DWORD ms) {
  DWORD start = GetTickCount();
  bool quit = false;
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) quit = true;
      DispatchMessageA(&message);
    }
    if (ms) Sleep(5);
  } while (GetTickCount() - start < ms);
  return quit;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    InitializeCriticalSection(&gProcessingLock);
    gFolder = fs::temp_directory_path() / ("ui_window_tests_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(gFolder);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = gInstance;
    windowClass.lpszClassName = kClass;
    ASSERT_TRUE(RegisterClassA(&windowClass));
    HMENU menu = LoadMenuA(gInstance, "TolMenu");
    gWindow = CreateWindowA(kClass, "window tests", WS_OVERLAPPEDWINDOW, 0, 0, 515, 260, nullptr,
                            menu, gInstance, nullptr);
    ASSERT_NE(gWindow, nullptr);
    gMainWindow = gWindow;
    gConfigMessageBox = CountConfigBox;
    ApplyConfigurationDefaults(&gConfig, 0);
    lstrcpyA(gConfig.BaseDirectory, (gFolder.string() + "\\").c_str());
    lstrcpyA(gMakerConfigFile, (gFolder / "QUORVEL.CFG").string().c_str());
    lstrcpyA(gConfigPath, (gFolder / "TOLVANE.INI").string().c_str());
    BuildDefaultShortcuts();
  }
  void TearDown() override { fs::remove_all(gFolder); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMonitoring = 0;
    gConfigBoxes = 0;
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  }
  void TearDown() override { gMonitoring = 0; }
};

TEST_F(MainWindowTest, KeysBoundAsTriggerSourcesDriveTheirEntriesWhileMonitoring) {
  gTriggerKeyCodes[0] = 0;  // trigger key 1 = the list's "A" entry
  gTriggerKeyCodes[1] = 1;
  const int key1 = GetShortcutKeyCode(1 + gTriggerKeyCodes[0]);
  const int key2 = GetShortcutKeyCode(1 + gTriggerKeyCodes[1]);
  ASSERT_EQ(key1, 'A');
  ASSERT_EQ(key2, 'B');
  PostMessageA(gWindow, WM_KEYDOWN, key1, 0);
  PumpMessages(0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_KEY_FIRST - 1), 0) << "keys count only while monitoring";

  gMonitoring = 1;
  PostMessageA(gWindow, WM_KEYDOWN, key1, 0);
  PumpMessages(0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY - 1), 1);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_KEY_FIRST - 1), 1);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_KEY_FIRST), 0);
  EXPECT_EQ(TriggerToggleEntry(TRIGGER_KEY_FIRST - 1), 1);
  PostMessageA(gWindow, WM_KEYUP, key1, 0);
  PumpMessages(0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY - 1), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_KEY_FIRST - 1), 0);
  EXPECT_EQ(TriggerToggleEntry(TRIGGER_KEY_FIRST - 1), 1);
}

TEST_F(MainWindowTest, WheelMessagesChangeTheShownDisplaysRange) {
  gConfig.Display = 1;
  gConfig.DispRangeWaveform = 50;
  PostMessageA(gWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  PumpMessages(0);
  EXPECT_FLOAT_EQ(gConfig.DispRangeWaveform, 40);
}

HGLOBAL MakeDrop(const std::string& path) {
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(), path.size());
  GlobalUnlock(memory);
  return memory;
}

TEST_F(MainWindowTest, ADroppedIniIsLoadedOnlyWhenItsTypeCheckPasses) {
  // A configuration file of the program's own making with a range to find again.
  const fs::path saved = gFolder / "dropped.ini";
  lstrcpyA(gConfigPath, saved.string().c_str());
  gConfig.DispRangeWaveform = 33;
  SaveConfiguration(gWindow);
  ASSERT_TRUE(fs::exists(saved));
  const fs::path other = gFolder / "other.ini";
  { std::ofstream(other, std::ios::binary) << "[Info]\r\ntype=Fruit basket\r\n"; }
  lstrcpyA(gConfigPath, (gFolder / "TOLVANE.INI").string().c_str());
  gConfig.DispRangeWaveform = 50;

  PostMessageA(gWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(other.string())), 0);
  PumpMessages(0);
  EXPECT_EQ(gConfigBoxes, 1) << "the type check refuses the file with a message";
  EXPECT_FLOAT_EQ(gConfig.DispRangeWaveform, 50);
  EXPECT_EQ(std::string(gConfigPath), (gFolder / "TOLVANE.INI").string());

  PostMessageA(gWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(saved.string())), 0);
  PumpMessages(0);
  EXPECT_EQ(gConfigBoxes, 1);
  EXPECT_FLOAT_EQ(gConfig.DispRangeWaveform, 33);
  EXPECT_EQ(std::string(gConfigPath), saved.string());
  lstrcpyA(gConfig.BaseDirectory, (gFolder.string() + "\\").c_str());
}

// Timer 2's poll dispatches waiting messages inside its device loop; a file dropped then is
// taken once (the nested loop runs dry) and opened after the poll.
TEST_F(MainWindowTest, AFileDroppedDuringThePollOpensAfterIt) {
  const fs::path saved = gFolder / "during_poll.ini";
  lstrcpyA(gConfigPath, saved.string().c_str());
  gConfig.DispRangeWaveform = 27;
  SaveConfiguration(gWindow);
  lstrcpyA(gConfigPath, (gFolder / "TOLVANE.INI").string().c_str());
  gConfig.DispRangeWaveform = 50;

  EnterAcquisitionPoll();
  PostMessageA(gWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(saved.string())), 0);
  // As the poll's nested loop, but bounded: a drop posted again would never let it end.
  MSG message;
  int dispatched = 0;
  while (dispatched < 500 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&message);
    ++dispatched;
  }
  EXPECT_LT(dispatched, 500) << "the nested loop never runs dry";
  EXPECT_FLOAT_EQ(gConfig.DispRangeWaveform, 50) << "opened inside the poll";
  while (PeekMessageA(&message, gWindow, WM_DROPFILES, WM_DROPFILES, PM_REMOVE))
    DragFinish(reinterpret_cast<HDROP>(message.wParam));
  LeaveAcquisitionPoll();
  RunActionsAfterBlocks(gWindow);
  EXPECT_FLOAT_EQ(gConfig.DispRangeWaveform, 27);
  EXPECT_EQ(std::string(gConfigPath), saved.string());
  // Opened once: a later change stays.
  gConfig.DispRangeWaveform = 44;
  RunActionsAfterBlocks(gWindow);
  EXPECT_FLOAT_EQ(gConfig.DispRangeWaveform, 44);
  lstrcpyA(gConfigPath, (gFolder / "TOLVANE.INI").string().c_str());
  lstrcpyA(gConfig.BaseDirectory, (gFolder.string() + "\\").c_str());
}

TEST_F(MainWindowTest, HousekeepingTimerRunsItsTasksAtItsPeriod) {
  gWatchdogEnabled = 1;
  gWatchdogRestart = 1;  // counts while monitoring is off
  gWatchdogTicks = 0;
  gOverloadSoundPending = 1;
  // Another timer's tick runs the every-tick tasks only.
  PostMessageA(gWindow, WM_TIMER, PLAYLIST_DELAY, 0);
  PumpMessages(0);
  EXPECT_EQ(gWatchdogTicks, 1);
  EXPECT_EQ(gOverloadSoundPending, 1);

  ASSERT_TRUE(SetTimer(gWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr));
  PumpMessages(1000);
  KillTimer(gWindow, HOUSEKEEPING);
  gWatchdogEnabled = 0;
  gWatchdogRestart = 0;
  EXPECT_EQ(gOverloadSoundPending, 0);
  // About 20 ticks of 50 ms; Wine's timers are coarse, so a wide band.
  EXPECT_GE(gWatchdogTicks, 1 + 8);
  EXPECT_LE(gWatchdogTicks, 1 + 24);
}

// Answers every message box of this process with the program's caption while it runs.
struct BoxAnswerer {
  std::atomic<bool> Stop{false};
  std::atomic<int> Answered{0};
  std::thread Thread;
  BoxAnswerer() {
    Thread = std::thread([this] {
      while (!Stop) {
        if (HWND box = FindWindowA("#32770", MESSAGE_CAPTION)) {
          PostMessageA(box, WM_COMMAND, IDOK, 0);
          ++Answered;
          Sleep(200);
        }
        Sleep(20);
      }
    });
  }
  void Finish() {
    Stop = true;
    if (Thread.joinable()) Thread.join();
  }
  ~BoxAnswerer() { Finish(); }
};

double gFakeFreeBytes;
double FakeFreeBytes(const char*) { return gFakeFreeBytes; }

TEST_F(MainWindowTest, FreeSpaceBelowTheLimitStopsAnOpenRecordingAsDiskFull) {
  const FreeDiskBytesQuery saved = gFreeDiskBytesQuery;
  gFreeDiskBytesQuery = FakeFreeBytes;
  std::memset(gDeviceStates, 0, sizeof gDeviceStates);
  std::memset(gChannelStates, 0, sizeof gChannelStates);
  gDeviceCount = gInputDeviceCount = 1;
  gDeviceStates[0].DeviceType = DEVICE_NONE;
  gDeviceStates[0].AssignedCount = 1;
  gDeviceStates[0].ChannelList[0] = 0;
  gConfig.Active[0] = 1;
  lstrcpyA(gConfig.Name[0], "Bat1");
  gFileNameSettings.subfolders = 0;
  gDiskErrorCount = 0;
  const fs::path log = gFolder / "Bat1" / "Bat1.log";

  // Just enough space, or nothing recording: nothing happens.
  gMonitoring = 1;
  gFakeFreeBytes = 4000000.0;
  gChannelStates[0].Armed = 1;
  gChannelStates[0].RecordingOpen = 1;
  CheckFreeDiskSpace(gWindow);
  EXPECT_EQ(gMonitoring, 1);
  gFakeFreeBytes = 3999999.0;
  gChannelStates[0].RecordingOpen = 0;
  CheckFreeDiskSpace(gWindow);
  EXPECT_EQ(gMonitoring, 1);

  // A full disk under an open recording: stop as disk full; the base directory cannot switch
  // (it is on the default drive), so the message comes.
  gChannelStates[0].RecordingOpen = 1;
  fs::create_directories(log.parent_path());
  {
    BoxAnswerer answerer;
    CheckFreeDiskSpace(gWindow);
    answerer.Finish();
    EXPECT_GE(answerer.Answered, 1) << "the disk-full message";
  }
  EXPECT_EQ(gMonitoring, 0);
  EXPECT_EQ(gDiskErrorCount, 10);
  EXPECT_NE(ReadText(log).find("Monitoring_stopped_(disk_full)"), std::string::npos)
      << ReadText(log);
  gFreeDiskBytesQuery = saved;
  gDeviceCount = gInputDeviceCount = 0;
}

// Last: the clean-up of the shut-down path runs once per process.
TEST_F(MainWindowTest, CloseRunsTheShutDownPathWithoutDestroyingTheWindow) {
  CheckMenuItem(GetMenu(gWindow), IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | MF_UNCHECKED);
  CheckMenuItem(GetMenu(gWindow), IDM_SAVE_PROMPT, MF_BYCOMMAND | MF_UNCHECKED);
  fs::remove(gFolder / "QUORVEL.CFG");
  PostMessageA(gWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpMessages(300)) << "the quit message is posted";
  EXPECT_TRUE(IsWindow(gWindow));
  const std::string maker = ReadText(gFolder / "QUORVEL.CFG");
  EXPECT_NE(maker.find("config_file"), std::string::npos) << maker;
}

}  // namespace
