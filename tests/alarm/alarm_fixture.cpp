/*
 * Builds a private surrounding for one alarm or mail test and puts the program's globals back
 * afterwards. Time comes from one counter, gTestMs: the clock and both tick sources read it, so
 * the program's waits pass when a test moves it. SetUp keeps the globals first, then makes
 * folders, settings, clock and windows in that order; TearDown closes the windows before it
 * restores the globals. The waiting helpers run on real time instead, because the fake programs
 * are separate processes.
 */
#include "tests/alarm/alarm_fixture.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/clock.h"
#include "common/main_window_handle.h"
#include "common/ticks.h"
#include "common/ui_hooks.h"
#include "engine/block_processing.h"
#include "engine/device_state.h"
#include "engine/log_file.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "playback/playback_services.h"
#include "playback/playback_windows.h"
#include "settings/config_file_windows.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/file_naming.h"
#include "common/folder_paths.h"
#include "engine/old_recordings.h"
#include "settings/settings_blocks.h"
#include "tests/playback/wav_image.h"
#include "tests/support/playback_reset.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"
#include "ui/buttons.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"
#include "ui/status_window.h"
#include "ui/timers.h"
#include "ui/ui_hooks_install.h"

namespace {

constexpr uint64_t DAY_MS = 86400000ull;
uint64_t gTestMs;  // milliseconds since 00:00 of the test day

ClockReading ReadTestClock() {
  // The day number has no month rollover, so a test must stay within June. For example, 108000000
  // ms is 30 hours: one whole day gives the 15th, and 30 % 24 gives 06:00.
  CalendarTime t{2026, 6, static_cast<int>(14 + gTestMs / DAY_MS),
                 static_cast<int>(gTestMs / 3600000 % 24), static_cast<int>(gTestMs / 60000 % 60),
                 static_cast<int>(gTestMs / 1000 % 60), static_cast<int>(gTestMs % 1000)};
  return ClockReading{t, t};
}

// Needs 64 bits: at the 05:00 where SetUp leaves the clock, this is 4294000000 + 18000000 =
// 4312000000.
uint64_t ReadTestTicks() { return TEST_TICK_START + gTestMs; }

// Once per process: what start-up makes before any window runs.
void PrepareProcess() {
  // A critical section must not be initialized twice, and SetUp comes here for every test.
  static bool done = false;
  if (done) return;
  done = true;
  gInstance = GetModuleHandleA(nullptr);
  InitializeCriticalSection(&gProcessingLock);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  LoadMainButtons(gInstance);
}

std::string TempFolder() {
  char path[MAX_PATH] = "";
  // The path comes back with a trailing backslash, so callers append names directly.
  GetTempPathA(sizeof path, path);
  return path;
}

}  // namespace

void SetTestClock(int hour, int minute, int second) {
  const uint64_t inDay = (hour * 3600ull + minute * 60ull + second) * 1000;
  uint64_t target = gTestMs / DAY_MS * DAY_MS + inDay;
  // Time only goes forward here: asking for 05:00 at exactly 05:00 lands on the next day, a full
  // 24 hours of ticks later.
  if (target <= gTestMs) target += DAY_MS;
  gTestMs = target;
}

void AdvanceTestClock(uint64_t ms) { gTestMs += ms; }
uint64_t TestTicks() { return ReadTestTicks(); }

// At the limit the lines read so far come back, perhaps fewer than count, so callers check the
// size.
std::vector<std::string> WaitForFakeProgramLog(const std::string& program, size_t count,
                                               DWORD limitMs) {
  std::vector<std::string> lines;
  PumpMessagesUntil(
      [&] {
        lines = ReadFakeProgramLog(program);
        return lines.size() >= count;
      },
      limitMs);
  return lines;
}


std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps CR LF as stored. A file that cannot be opened gives an empty text.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Counts without overlap: "aa" occurs twice in "aaaa". word needs at least one character, since
// the search advances by its length.
int CountOccurrences(const std::string& text, const std::string& word) {
  int count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
    ++count;
  return count;
}

bool FileExists(const std::string& path) {
  // True for folders too, which TearDown relies on for root_.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void AlarmTest::SetUp() {
  PrepareProcess();
  // Must precede the changes below, or Restore would bring back this test's values.
  globals_.Keep(gConfig, gDailyAlarm, gStatusEnabled, gProgramFolderPath, gPlayFilePath,
                gPlaybackLogPath, gMakerPlaybackLogPath, gMonitoring, gAlarmRunRequested,
                gAlarmDoneThisMinute, gPendingLogReset, gPendingMoveFiles, gDailyActionTime,
                gClockSource, gTickSource, gPlatformHooks, gCallStatisticsDate, gTrgCalTakeMax,
                gMoveFilesPauseMs, gMainButtons, gTriggerFlags, gConfigPath, gCallSettings,
                gPlayModeSettings, gPlaylistSettings, gFileNameSettings, gMainWindow,
                gRunCommandWaitLimitMs, gConfigMessageBox, gUiHooks);
  InstallUiHooks();
  // The process id keeps test programs running side by side out of each other's folders.
  root_ = TempFolder() + "alarm_" + std::to_string(GetCurrentProcessId()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
  RemoveTestFolder(root_);
  // The spaces in this path and in base_ make unquoted command lines fail to work as one argument.
  programFolder_ = root_ + "program files\\Tolvane\\";
  base_ = root_ + "bat data\\";
  mailer_ = programFolder_ + "Thirdparty\\SwithMail.exe";
  dailyProgram_ = programFolder_ + "daily.exe";
  std::filesystem::create_directories(programFolder_ + "Thirdparty");
  std::filesystem::create_directories(base_);
  ASSERT_TRUE(CopyFileA(FAKE_PROGRAM_EXE, mailer_.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(FAKE_PROGRAM_EXE, dailyProgram_.c_str(), FALSE));
  // Started programs inherit the environment, so a setting left by another test would change how
  // they behave.
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", nullptr);
  SetEnvironmentVariableA("FAKE_PROGRAM_WAIT_MS", nullptr);

  std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s", programFolder_.c_str());
  std::snprintf(gConfigPath, sizeof gConfigPath, "%stolvane.ini", root_.c_str());
  // Defaults go in first; the base directory and channels are then set on top.
  ApplyConfigurationDefaults(&gConfig, 0);
  ResetPlaybackOutput();
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", base_.c_str());
  // Two channels that are not neighbours; names count from 1, so channel 4 is "bat5".
  for (int c : {1, 4}) {
    gConfig.Active[c] = 1;
    std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "bat%d", c + 1);
    std::filesystem::create_directories(base_ + gConfig.Name[c]);  // as monitoring start makes it
  }
  gPlayModeSettings.CreateLogFile = 1;
  std::snprintf(gPlaybackLogPath, sizeof gPlaybackLogPath, "%splayback.log", root_.c_str());
  std::snprintf(gMakerPlaybackLogPath, sizeof gMakerPlaybackLogPath, "%s", gPlaybackLogPath);
  std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "C:\\songs\\kept.wav");
  gMoveFilesPauseMs = 0;
  gMonitoring = 0;
  gAlarmRunRequested = gAlarmDoneThisMinute = 0;
  gPendingLogReset = gPendingMoveFiles = 0;
  gDailyActionTime = 0;
  std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);

  // Without this reset SetTestClock would move on to the next day for each further test.
  gTestMs = 0;
  SetTestClock(5, 0, 0);
  gClockSource = ReadTestClock;
  gTickSource = ReadTestTicks;
  gPlatformHooks.TickCountMs = ReadTestTicks;  // the calibration dialog's clock

  main_ = CreateTestMainWindow("AlarmTestMain");
  ASSERT_NE(main_, nullptr);
  gMainWindow = main_;
  gStatusEnabled = 1;
  ASSERT_EQ(UpdateStatusWindow(), 1);
}

void AlarmTest::TearDown() {
  // Playback is stopped while its main window still exists.
  if (gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile) StopPlayback(main_, PLAYBACK_DEVICE_STATE);
  if (gStatusWindow) DestroyWindow(gStatusWindow);
  // Cleared by hand because gStatusWindow is not among the globals kept in SetUp.
  gStatusWindow = nullptr;
  DestroyWindow(main_);
  globals_.Restore();
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", nullptr);
  SetEnvironmentVariableA("FAKE_PROGRAM_WAIT_MS", nullptr);
  // A fake program may still be ending.
  PumpMessagesUntil(
      [&] {
        // Windows refuses to delete a running program's file, so removal is retried for up to 5
        // seconds.
        RemoveTestFolder(root_);
        return !FileExists(root_);
      },
      5000);
}

// Does not move the clock; a test sets the time first, then ticks.
void AlarmTest::Tick() { RunEveryTickTasks(main_); }

std::string AlarmTest::LogOf(int channel) const {
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(channel, path, 0);
  return ReadWholeFile(path);
}

void AlarmTest::WriteTestWav(const std::string& path, int frames) {
  const std::vector<uint8_t> bytes = MakeWavImage(2, 48000, 2, frames, RAMP_SAMPLES).Bytes();
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
