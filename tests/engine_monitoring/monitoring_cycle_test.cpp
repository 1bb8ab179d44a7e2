// Monitoring start, pause and stop against the rig's sound source (the default waveIn
// device): repeated cycles leave no handle, GDI/USER object or thread behind, and the LOG
// holds one started and one stopped line per cycle.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../paths/temp_folder.h"
#include "analysis/call_services.h"
#include "engine/analysis_buffer.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/trigger.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "tests/engine_devices/device_test_window.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

namespace {

struct ResourceCounts {
  DWORD Handles = 0;
  DWORD GdiObjects = 0;
  DWORD UserObjects = 0;
  int Threads = 0;
  bool operator==(const ResourceCounts&) const = default;
};

int CountOwnThreads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

ResourceCounts CountResources() {
  ResourceCounts counts;
  GetProcessHandleCount(GetCurrentProcess(), &counts.Handles);
  counts.GdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  counts.UserObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  counts.Threads = CountOwnThreads();
  return counts;
}

std::ostream& operator<<(std::ostream& out, const ResourceCounts& c) {
  return out << "handles " << c.Handles << ", GDI " << c.GdiObjects << ", USER " << c.UserObjects << ", threads "
             << c.Threads;
}

int CountOccurrences(const std::string& text, const std::string& word) {
  int count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

class MonitoringCycleTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Start-up creates the lock and the main window; the test window stands in for it.
    static bool lockReady = (InitializeCriticalSection(&gProcessingLock), true);
    (void)lockReady;
    window_ = CreateDeviceTestWindow();
    MoveWindow(window_, 0, 0, 640, 480, FALSE);
    gMainWindow = window_;
    gInstance = GetModuleHandleA(nullptr);
    InstallWindowsPlatformHooks();
    StartCatchingMessageBoxes();
    ApplyConfigurationDefaults(&gConfig, 0);
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", FolderText().c_str());
    std::snprintf(gConfig.Name[0], sizeof gConfig.Name[0], "Bat1");
    gConfig.SampleRate[0] = 48000;
    gPaused = 0;
    gMultichannelFile = 0;
    gDailyAlarm.LogFile_reset = 0;
  }
  void TearDown() override {
    StopMonitoring(window_, 0);
    gWatchdogEnabled = 0;
    gWatchdogRestart = 0;
    gPaused = 0;
    TakeCaughtMessageBoxes();
    TempFolderTest::TearDown();
  }
  std::string LogOf(int channel) const {
    char path[LOG_PATH_SIZE];
    BuildLogFilePath(channel, path, 0);
    return ReadFile(path);
  }
  std::string BoxTexts() {
    std::string texts;
    for (const CaughtBox& box : TakeCaughtMessageBoxes()) texts += box.Caption + ": " + box.Text + "\n";
    return texts;
  }

  HWND window_ = nullptr;
};

TEST_F(MonitoringCycleTest, HundredCyclesLeaveNothingBehind) {
  // One cycle first: the sound system keeps what it sets up on first use.
  ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
  PumpMessagesFor(100);
  StopMonitoring(window_, 0);
  PumpMessagesFor(100);
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(0, path, 0);
  std::remove(path);

  const ResourceCounts before = CountResources();
  const int cycles = 100;
  for (int i = 0; i < cycles; ++i) {
    ASSERT_EQ(StartMonitoring(window_), 1) << "cycle " << i << "\n" << BoxTexts();
    EXPECT_EQ(gMonitoring, 1);
    EXPECT_NE(gDeviceStates[0].Handle, nullptr);
    PumpMessagesFor(i % 10 == 0 ? 150 : 5);  // some cycles long enough for buffers to return
    if (i % 25 == 0) {
      TogglePauseMonitoring(window_);
      TogglePauseMonitoring(window_);
    }
    StopMonitoring(window_, 0);
    EXPECT_EQ(gMonitoring, 0);
    EXPECT_EQ(gDeviceStates[0].Handle, nullptr);
  }
  PumpMessagesFor(200);
  const ResourceCounts after = CountResources();
  EXPECT_EQ(after, before);
  EXPECT_EQ(BoxTexts(), "");

  const std::string log = LogOf(0);
  // Each pause pair adds a paused line and a second started line.
  EXPECT_EQ(CountOccurrences(log, "\tMonitoring_started"), cycles + 4);
  EXPECT_EQ(CountOccurrences(log, "\tMonitoring_stopped"), cycles);
  EXPECT_EQ(CountOccurrences(log, "\tMonitoring_paused"), 4);
}

// A stop while paused writes no stop line; the resume writes the folder and a started line.
TEST_F(MonitoringCycleTest, PauseResumeAndStopWhilePaused) {
  ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
  TogglePauseMonitoring(window_);
  EXPECT_EQ(gPaused, 1);
  EXPECT_EQ(gChannelStates[0].Armed, 0);
  TogglePauseMonitoring(window_);
  EXPECT_EQ(gChannelStates[0].Armed, 1);
  TogglePauseMonitoring(window_);
  StopMonitoring(window_, 0);
  const std::string log = LogOf(0);
  const std::string resumeFolder = "\r\n\r\n" + FolderText() + "Bat1\r\n";
  EXPECT_EQ(CountOccurrences(log, resumeFolder), 2) << log;  // start and resume
  EXPECT_EQ(CountOccurrences(log, "\tMonitoring_started"), 2) << log;
  EXPECT_EQ(CountOccurrences(log, "\tMonitoring_paused"), 2) << log;
  EXPECT_EQ(CountOccurrences(log, "Monitoring_stopped"), 0) << log;
  // The pause word comes last.
  EXPECT_EQ(log.rfind("\tMonitoring_paused") + std::strlen("\tMonitoring_paused"), log.size());
}

TEST_F(MonitoringCycleTest, DiskFullStopLine) {
  ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
  StopMonitoring(window_, 1);
  const std::string log = LogOf(0);
  EXPECT_EQ(log.substr(log.size() - std::strlen("\tMonitoring_stopped_(disk_full)")),
            "\tMonitoring_stopped_(disk_full)");
}

TEST_F(MonitoringCycleTest, StartWhileRunningChangesNothing) {
  ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
  void* handle = gDeviceStates[0].Handle;
  const std::string log = LogOf(0);
  EXPECT_EQ(StartMonitoring(window_), 1);
  EXPECT_EQ(gDeviceStates[0].Handle, handle);
  EXPECT_EQ(LogOf(0), log);
}

TEST_F(MonitoringCycleTest, StopWhileStoppedIsHarmless) {
  const ResourceCounts before = CountResources();
  StopMonitoring(window_, 0);
  EXPECT_EQ(CountResources(), before);
  EXPECT_EQ(LogOf(0), "<missing>");
}

// With call measurement and "a new log file per session", every start gives the active
// channels' call files the next number; the group numbers are the stop's to raise.
TEST_F(MonitoringCycleTest, EachSessionNumbersItsCallFiles) {
  using namespace CallFlags;
  const CallSettings savedSettings = gCallSettings;
  const int32_t savedNumbers[4] = {gCallMeasurements[0].LogFileNumber, gCallMeasurements[0].GroupNumber,
                                   gCallMeasurements[1].LogFileNumber, gCallMeasurements[1].GroupNumber};
  struct Case {
    const char* what;
    uint32_t flags, flags2;
    int32_t logFile, group;  // after start and stop, from 4 and 7
  } cases[] = {
      {"per session", MEASUREMENTS_ON, CallFlags2::LOG_PER_SESSION, 5, 7},
      {"per session with groups", MEASUREMENTS_ON | GROUPS, CallFlags2::LOG_PER_SESSION | CallFlags2::LOG_PER_DAY, 5,
       8},
      {"one file for all sessions", MEASUREMENTS_ON, CallFlags2::LOG_PER_DAY, 4, 7},
      {"no call measurement", 0, CallFlags2::LOG_PER_SESSION, 4, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(k.flags2);
    for (int c : {0, 1}) {
      gCallMeasurements[c].LogFileNumber = 4;
      gCallMeasurements[c].GroupNumber = 7;
    }
    ASSERT_EQ(gConfig.Active[1], 0);
    ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
    EXPECT_EQ(gCallMeasurements[0].LogFileNumber, k.logFile);
    EXPECT_EQ(gCallMeasurements[0].GroupNumber, 7);
    StopMonitoring(window_, 0);
    EXPECT_EQ(gCallMeasurements[0].LogFileNumber, k.logFile);
    EXPECT_EQ(gCallMeasurements[0].GroupNumber, k.group);
    EXPECT_EQ(gCallMeasurements[1].LogFileNumber, 4) << "inactive channel";
    EXPECT_EQ(gCallMeasurements[1].GroupNumber, 7) << "inactive channel";
  }
  gCallSettings = savedSettings;
  gCallMeasurements[0].LogFileNumber = savedNumbers[0];
  gCallMeasurements[0].GroupNumber = savedNumbers[1];
  gCallMeasurements[1].LogFileNumber = savedNumbers[2];
  gCallMeasurements[1].GroupNumber = savedNumbers[3];
  TakeCaughtMessageBoxes();
}

// Two devices, the second of which does not open: the start fails, the first device is
// closed again and both channels get their stop line.
// A base directory Windows can't take is named as the cause: too long, or a name with
// letters the ANSI code page can't hold (the conversion leaves '?' for them).
TEST_F(MonitoringCycleTest, StartNamesTheRealCauseOfAnUnusableBaseDirectory) {
  const struct {
    std::string Base;
    const char* Cause;
  } cases[] = {
      {FolderText() + std::string(250, 'a') + "\\", "is too long"},
      {FolderText() + "N?chte 2026\\", "ANSI code page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Base);
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", c.Base.c_str());
    EXPECT_EQ(StartMonitoring(window_), 0);
    const std::string boxes = BoxTexts();
    EXPECT_NE(boxes.find(c.Cause), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("write-protection"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("Options > Configuration"), std::string::npos) << boxes;
    EXPECT_EQ(gMonitoring, 0);
  }
}

TEST_F(MonitoringCycleTest, FailingSecondDeviceLeavesNothingOpen) {
  ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();  // warm-up
  StopMonitoring(window_, 0);
  PumpMessagesFor(100);
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(0, path, 0);
  std::remove(path);

  gConfig.Active[1] = 1;
  std::snprintf(gConfig.Name[1], sizeof gConfig.Name[1], "Bat2");
  gConfig.DeviceSlot[1] = 1;
  gConfig.DeviceType[1] = SOUND_CARD;
  gConfig.DeviceNumber[1] = 77;  // no such wave-input device
  gConfig.SampleRate[1] = 48000;
  const ResourceCounts before = CountResources();
  EXPECT_EQ(StartMonitoring(window_), 0);
  const std::string boxes = BoxTexts();
  EXPECT_NE(boxes.find("Soundcard error:"), std::string::npos) << boxes;
  EXPECT_EQ(gMonitoring, 0);
  for (int d = 0; d < gDeviceCount; ++d) EXPECT_EQ(gDeviceStates[d].Handle, nullptr) << d;
  PumpMessagesFor(100);
  EXPECT_EQ(CountResources(), before);
  EXPECT_EQ(CountOccurrences(LogOf(0), "\tMonitoring_started"), 1);
  EXPECT_EQ(CountOccurrences(LogOf(0), "\tMonitoring_stopped"), 1);
  EXPECT_EQ(CountOccurrences(LogOf(1), "\tMonitoring_stopped"), 1);
}

// "run the alarm actions additionally on monitoring start": every start that succeeds asks
// for one run, a failed start does not, and without the option none does.
TEST_F(MonitoringCycleTest, StartAsksForTheAlarmActionsWhenSet) {
  const int32_t savedAutorun = gDailyAlarm.TestSignal_autorun;
  for (int32_t autorun : {1, 0}) {
    SCOPED_TRACE(autorun);
    gDailyAlarm.TestSignal_autorun = autorun;
    gAlarmRunRequested = 0;
    ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
    EXPECT_EQ(gAlarmRunRequested, autorun);
    StopMonitoring(window_, 0);
    PumpMessagesFor(100);
  }
  gDailyAlarm.TestSignal_autorun = 1;
  gAlarmRunRequested = 0;
  const auto savedDevice = gConfig.DeviceNumber[0];
  gConfig.DeviceNumber[0] = 77;  // no such wave-input device
  EXPECT_EQ(StartMonitoring(window_), 0);
  EXPECT_EQ(gAlarmRunRequested, 0);
  TakeCaughtMessageBoxes();
  gConfig.DeviceNumber[0] = savedDevice;
  gDailyAlarm.TestSignal_autorun = savedAutorun;
}

// A channel on a permanent source records from the start of the run; the limited one has
// not run out either, so the timer-end check keeps the run going.
TEST_F(MonitoringCycleTest, PermanentSourcesAreOnFromTheStart) {
  for (uint8_t source : {TRIGGER_PERMANENT, TRIGGER_PERMANENT_LIMITED}) {
    gConfig.TriggerSource[0] = source;
    ASSERT_EQ(StartMonitoring(window_), 1) << BoxTexts();
    EXPECT_EQ(ReadChannelTriggerState(0), 1) << "source " << int{source};
    EXPECT_EQ(StopMonitoringAtTimerEnd(), 0) << "source " << int{source};
    EXPECT_EQ(gMonitoring, 1);
    StopMonitoring(window_, 0);
  }
}

}  // namespace
