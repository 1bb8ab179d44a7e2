// The daily alarm actions on the main window's timer tick, with the clock stepped through the
// alarm minute and the delayed actions: each action runs once, in order, the LOG reset and the
// move wait as long as they must, button1 is held for the measurement and 2 s, the reference
// measurement opens the real calibration dialog for exactly its time, and requests wait for a
// running monitoring.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "playback/playback_services.h"
#include "resources/alarm_email_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/alarm/alarm_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/scripted_dialog.h"
#include "ui/buttons.h"
#include "ui/startup.h"
#include "ui/status_window.h"

namespace {

constexpr char kCalibrationCaption[] = "Trigger Level Calibration / Full-Scale SPL Range Setup";
constexpr int kButton1 = 11;

bool Button1Down() {
  return TriggerSourceEntry(TRIGGER_BUTTON1 - 1) != 0 && gMainButtons[kButton1 - 1].Down != 0;
}
bool Button1Up() {
  return TriggerSourceEntry(TRIGGER_BUTTON1 - 1) == 0 && gMainButtons[kButton1 - 1].Down == 0;
}

// Works the calibration dialog that the alarm opens modally, from a thread timer of this
// thread: when it shows, the clock moves on by its measuring time less 1 ms; with strict, the
// dialog must then still be open after some of its own timer ticks, and close by itself once
// the last millisecond passes. A dialog that does not is reported and ended.
class CalibrationDriver {
 public:
  CalibrationDriver(int seconds, bool strict, std::function<void()> onOpen = {})
      : seconds_(seconds), strict_(strict), onOpen_(std::move(onOpen)) {
    Active() = this;
    timer_ = SetTimer(nullptr, 0, 50, &CalibrationDriver::OnTimer);
  }
  ~CalibrationDriver() {
    KillTimer(nullptr, timer_);
    Active() = nullptr;
  }
  int Opened() const { return opened_; }
  const std::string& Trouble() const { return trouble_; }
  // What held when the dialog showed.
  bool Button1DownAtOpen() const { return button1AtOpen_; }
  bool PlayingAtOpen() const { return playingAtOpen_; }
  uint64_t TicksAtOpen() const { return ticksAtOpen_; }

 private:
  enum State { WAITING, EARLY, LATE };

  static CalibrationDriver*& Active() {
    static CalibrationDriver* active = nullptr;
    return active;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (CalibrationDriver* driver = Active()) driver->Step();
  }

  static HWND FindCalibrationDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
          char caption[128] = "";
          GetWindowTextA(window, caption, sizeof caption);
          if (!IsWindowVisible(window) || std::string(caption) != kCalibrationCaption) return TRUE;
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  // A message box on the way (a test signal that did not play) is reported and closed.
  void CloseOtherBoxes() {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM self) -> BOOL {
          char name[32] = "", caption[128] = "";
          GetClassNameA(window, name, sizeof name);
          GetWindowTextA(window, caption, sizeof caption);
          if (IsWindowVisible(window) && std::string(name) == "#32770" && window != gStatusWindow &&
              std::string(caption) != kCalibrationCaption) {
            reinterpret_cast<CalibrationDriver*>(self)->trouble_ += std::string("box \"") + caption + "\"; ";
            PostMessageA(window, WM_COMMAND, IDOK, 0);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
  }

  void Step() {
    const ULONGLONG now = GetTickCount64();
    switch (state_) {
      case WAITING:
        CloseOtherBoxes();
        dialog_ = FindCalibrationDialog();
        if (!dialog_) return;
        ++opened_;
        button1AtOpen_ = Button1Down();
        playingAtOpen_ = gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile != nullptr;
        ticksAtOpen_ = TestTicks();
        if (onOpen_) onOpen_();
        AdvanceTestClock(static_cast<uint64_t>(seconds_) * 1000 - (strict_ ? 1 : 0));
        since_ = now;
        state_ = strict_ ? EARLY : LATE;
        return;
      case EARLY:
        if (!IsWindow(dialog_)) {
          trouble_ += "closed 1 ms before its time; ";
          state_ = WAITING;
        } else if (now - since_ > 800) {  // several of the dialog's 200 ms ticks
          AdvanceTestClock(1);
          since_ = now;
          state_ = LATE;
        }
        return;
      case LATE:
        if (!IsWindow(dialog_)) {
          state_ = WAITING;
        } else if (now - since_ > 8000) {
          trouble_ += "did not close itself; ";
          EndDialog(dialog_, IDCANCEL);
          state_ = WAITING;
        }
        return;
    }
  }

  int seconds_;
  bool strict_;
  std::function<void()> onOpen_;
  UINT_PTR timer_ = 0;
  State state_ = WAITING;
  HWND dialog_ = nullptr;
  ULONGLONG since_ = 0;
  int opened_ = 0;
  bool button1AtOpen_ = false, playingAtOpen_ = false;
  uint64_t ticksAtOpen_ = 0;
  std::string trouble_;
};

void SetFileAge(const std::string& path, int days) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= static_cast<ULONGLONG>(days) * 864000000000ull;
  const FILETIME old{t.LowPart, t.HighPart};
  SetFileTime(file, nullptr, nullptr, &old);
  CloseHandle(file);
}

class DailyAlarmActions : public AlarmTest {
 protected:
  std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
  // What the calibration leaves when it measured nothing.
  int ReferenceLines() { return CountOccurrences(ReadWholeFile(base_ + "reference.txt"), "\r\n"); }
};

// Every action on, the alarm at 06:00: the first tick of 06:00 runs them all once and in
// order; the LOG reset waits 300 s behind the daily program, the move the 600 s of the
// measurement's minimum, and a request waits until both are done.
TEST_F(DailyAlarmActions, EveryActionRunsOnceAndTheDelayedOnesWait) {
  DailyAlarmSettings& a = gDailyAlarm;
  a.TestSignal_hour = 6;
  a.TestSignal_min = 0;
  const std::string testSignal = root_ + "test signal.wav";
  WriteTestWav(testSignal, 4800);
  std::snprintf(a.TestSignal_filename, sizeof a.TestSignal_filename, "%s", testSignal.c_str());
  a.TestSignal_enable = 1;
  a.TestSignal_device = 0;
  a.TestSignal_button1 = 1;
  a.TestSignal_refsignallevel = 1;
  a.TestSignal_loops = 1;
  a.TestSignal_duration = 60;
  a.EmailSPL = 1;
  const std::string levelMail = Quoted(mailer_) + " -sub \"ID signal level: [signal_level]\" -test";
  std::snprintf(a.szEmailSPLProgramName, sizeof a.szEmailSPLProgramName, "%s", levelMail.c_str());
  a.LogFile_reset = 1;
  a.LogFile_runprogram = 1;
  const std::string daily = Quoted(dailyProgram_) + " -a " + Quoted(base_ + "files_recent.log") +
                            " -btxt " + Quoted(base_ + "status.txt");
  std::snprintf(a.szLogFileRunProgramName, sizeof a.szLogFileRunProgramName, "%s", daily.c_str());
  a.MoveFiles = 1;
  a.MoveFiles_delete = 1;
  std::snprintf(a.MoveFiles_path, sizeof a.MoveFiles_path, "%susb stick\\", root_.c_str());
  a.bDeleteOldFiles = 1;
  a.ideleteoldfilesdays = 7;
  WriteTestWav(base_ + "old night.wav", 10);
  SetFileAge(base_ + "old night.wav", 30);
  WriteTestWav(base_ + "last night.wav", 10);
  // The playback output as the user left it, to be restored after the test signal.
  gConfig.OutType[PLAYBACK_SLOT] = NI_DAQMX;
  gConfig.OutDeviceNumber[PLAYBACK_SLOT] = 3;
  std::snprintf(gCallStatisticsDate, sizeof gCallStatisticsDate, " 2026-01-01");
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", (base_ + "status.txt").c_str());
  const std::string status = base_ + "status.txt";

  SetTestClock(5, 59, 59);
  Tick();
  EXPECT_FALSE(FileExists(status)) << "before the alarm minute";

  SetTestClock(6, 0, 0);
  const uint64_t alarmTicks = TestTicks();
  {
    CalibrationDriver driver(60, true);
    Tick();
    EXPECT_EQ(driver.Opened(), 1);
    EXPECT_EQ(driver.Trouble(), "") << "the measurement lasts loops x duration";
    EXPECT_TRUE(driver.Button1DownAtOpen()) << "button1 is pressed before the measurement";
    EXPECT_TRUE(driver.PlayingAtOpen()) << "the test signal plays before the measurement";
  }
  EXPECT_EQ(ReferenceLines(), 2) << "the calibration closed itself and logged its result";
  EXPECT_TRUE(Button1Up()) << "the calibration releases button1 at its end";
  EXPECT_EQ(gDailyActionTime, alarmTicks + 62000);
  EXPECT_STREQ(gCallStatisticsDate, " 2026-06-14");

  // The test signal: the file on sound card 0, the user's output and file kept.
  EXPECT_EQ(CountOccurrences(ReadWholeFile(root_ + "playback.log"), testSignal), 1);
  EXPECT_EQ(gDeviceStates[PLAYBACK_DEVICE_STATE].DeviceId, 0);
  EXPECT_EQ(gConfig.OutType[PLAYBACK_SLOT], NI_DAQMX);
  EXPECT_EQ(gConfig.OutDeviceNumber[PLAYBACK_SLOT], 3);
  EXPECT_STREQ(gPlayFilePath, "C:\\songs\\kept.wav");
  for (int c : {1, 4}) {
    EXPECT_EQ(CountOccurrences(LogOf(c), "Test_signal_playback"), 1) << c;
    EXPECT_EQ(CountOccurrences(LogOf(c), "logfile created"), 0) << "the reset waits";
  }
  EXPECT_FALSE(FileExists(base_ + "old night.wav")) << "older than 7 days";
  EXPECT_TRUE(FileExists(base_ + "last night.wav")) << "the move waits for the measurement";
  EXPECT_EQ(gPendingMoveFiles, alarmTicks);
  EXPECT_EQ(gPendingLogReset, alarmTicks + 60000) << "set after the measurement";

  // The daily program found "status.txt" written; the signal level mail says no signal.
  ASSERT_TRUE(FileExists(status));
  const std::string statusSize = std::to_string(ReadWholeFile(status).size());
  const std::vector<std::string> dailyStarts = WaitForFakeProgramLog(dailyProgram_, 2);
  ASSERT_EQ(dailyStarts.size(), 2u);
  EXPECT_EQ(dailyStarts[0], daily);
  EXPECT_EQ(dailyStarts[1], status + ": " + statusSize + " bytes");
  const std::vector<std::string> mails = WaitForFakeProgramLog(mailer_, 1);
  ASSERT_GE(mails.size(), 1u);
  EXPECT_EQ(mails[0], Quoted(mailer_) + " -sub \"ID signal level: - dBFS - NO SIGNAL!!!\" -test");

  // More ticks run nothing again (the measurement took the clock past the alarm minute).
  DeleteFileA(status.c_str());
  for (int i = 0; i < 5; ++i) {
    AdvanceTestClock(50);
    Tick();
  }
  EXPECT_FALSE(FileExists(status));
  EXPECT_EQ(ReferenceLines(), 2);

  // A request while the LOG reset waits: neither runs before 300 s have passed.
  gMonitoring = 1;
  gAlarmRunRequested = 1;
  AdvanceTestClock(gPendingLogReset + 300000 - TestTicks());
  Tick();
  EXPECT_EQ(CountOccurrences(LogOf(1), "logfile created"), 0) << "300 s is not yet more";
  AdvanceTestClock(1);
  Tick();
  for (int c : {1, 4}) EXPECT_EQ(CountOccurrences(LogOf(c), "logfile created"), 1) << c;
  EXPECT_EQ(gPendingLogReset, 0u);

  // Then the move, more than 600 s after the alarm.
  const std::string moved = root_ + "usb stick\\last night.wav";
  AdvanceTestClock(alarmTicks + 600000 - TestTicks());
  Tick();
  EXPECT_FALSE(FileExists(moved));
  AdvanceTestClock(1);
  Tick();
  EXPECT_TRUE(FileExists(moved));
  EXPECT_EQ(gPendingMoveFiles, 0u);
  EXPECT_FALSE(FileExists(status)) << "the request still waits";
  EXPECT_EQ(gAlarmRunRequested, 1);

  // Now the request runs the actions again (without the measurement this time). The steps as
  // written would have used it up without a run: the minute's done flag is still set, since
  // the delayed actions held every tick before the time check.
  a.TestSignal_refsignallevel = a.EmailSPL = a.TestSignal_enable = a.TestSignal_button1 = 0;
  Tick();
  EXPECT_TRUE(FileExists(status));
  EXPECT_EQ(gAlarmRunRequested, 0);
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 4).size(), 4u);
  EXPECT_EQ(ReadFakeProgramLog(mailer_).size(), 2u) << "one signal level mail";
}

// Button1 stays pressed for the measurement and 2 s more, then the tick releases it; the
// alarm minute presses it once.
TEST_F(DailyAlarmActions, Button1IsHeldForTheMeasurementAndTwoSeconds) {
  struct Case {
    int Loops, Duration;
    uint64_t HoldMs;
  };
  for (const Case& c : {Case{1, 60, 62000}, Case{3, 15, 47000}}) {
    SCOPED_TRACE(std::to_string(c.Loops) + " x " + std::to_string(c.Duration));
    gDailyAlarm.TestSignal_button1 = 1;
    gDailyAlarm.TestSignal_hour = 23;
    gDailyAlarm.TestSignal_min = 59;
    gDailyAlarm.TestSignal_loops = c.Loops;
    gDailyAlarm.TestSignal_duration = c.Duration;
    SetTestClock(23, 59, 0);
    const uint64_t pressed = TestTicks();
    Tick();
    EXPECT_TRUE(Button1Down());
    EXPECT_EQ(gDailyActionTime, pressed + c.HoldMs);
    AdvanceTestClock(50);
    Tick();
    EXPECT_EQ(gDailyActionTime, pressed + c.HoldMs) << "pressed once in the minute";
    AdvanceTestClock(c.HoldMs - 50);
    Tick();
    EXPECT_TRUE(Button1Down()) << "not before the time has passed";
    AdvanceTestClock(1);
    Tick();
    EXPECT_TRUE(Button1Up());
    EXPECT_EQ(gDailyActionTime, 0u);
  }
}

// A move behind the measurement waits the larger of 600 s and loops x duration.
TEST_F(DailyAlarmActions, MoveWaitsForTheLongerOf600SecondsAndTheMeasurement) {
  struct Case {
    int Loops, Duration;
    uint64_t WaitMs;
  };
  int day = 0;
  for (const Case& c : {Case{3, 60, 600000}, Case{17, 60, 1020000}}) {
    SCOPED_TRACE(std::to_string(c.Loops) + " x " + std::to_string(c.Duration));
    const std::string name = "night " + std::to_string(++day) + ".wav";
    WriteTestWav(base_ + name, 10);
    gDailyAlarm.MoveFiles = 1;
    gDailyAlarm.MoveFiles_delete = 1;
    std::snprintf(gDailyAlarm.MoveFiles_path, sizeof gDailyAlarm.MoveFiles_path, "%sdrive e\\", root_.c_str());
    gDailyAlarm.TestSignal_refsignallevel = 1;
    gDailyAlarm.TestSignal_loops = c.Loops;
    gDailyAlarm.TestSignal_duration = c.Duration;
    gDailyAlarm.TestSignal_hour = 21;
    gDailyAlarm.TestSignal_min = 30;
    SetTestClock(21, 29, 0);
    Tick();  // outside the minute: the last day's run is over
    SetTestClock(21, 30, 0);
    const uint64_t alarm = TestTicks();
    {
      CalibrationDriver driver(c.Loops * c.Duration, false);
      Tick();
      EXPECT_EQ(driver.Opened(), 1);
      EXPECT_EQ(driver.Trouble(), "");
    }
    EXPECT_EQ(gPendingMoveFiles, alarm);
    AdvanceTestClock(alarm + c.WaitMs - TestTicks());
    Tick();
    EXPECT_FALSE(FileExists(root_ + "drive e\\" + name));
    AdvanceTestClock(1);
    Tick();
    EXPECT_TRUE(FileExists(root_ + "drive e\\" + name));
  }
}

// The main window's timer goes on during the measurement's modal loop: its ticks start no
// second run inside the first, and a request made then runs after it.
TEST_F(DailyAlarmActions, TicksDuringTheMeasurementStartNoSecondRun) {
  gDailyAlarm.TestSignal_refsignallevel = 1;
  gDailyAlarm.TestSignal_loops = 1;
  gDailyAlarm.TestSignal_duration = 30;
  gDailyAlarm.LogFile_runprogram = 1;
  std::snprintf(gDailyAlarm.szLogFileRunProgramName, sizeof gDailyAlarm.szLogFileRunProgramName,
                "\"%s\" nightly", dailyProgram_.c_str());
  gDailyAlarm.TestSignal_hour = 8;
  gDailyAlarm.TestSignal_min = 15;
  gMonitoring = 1;
  SetTestClock(8, 15, 0);
  {
    CalibrationDriver driver(30, false, [this] {
      gAlarmRunRequested = 1;
      Tick();
      Tick();
    });
    Tick();
    EXPECT_EQ(driver.Opened(), 1);
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(gAlarmRunRequested, 1) << "kept for the next tick";
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 1).size(), 1u);
  {
    CalibrationDriver driver(30, false);
    Tick();
    EXPECT_EQ(driver.Opened(), 1);
  }
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 2).size(), 2u);
}

// A tick that comes while a block is processed (its road suspended under a nested message
// loop) leaves the actions to the next tick: the measurement's dialog is modal.
TEST_F(DailyAlarmActions, WaitsWhileABlockIsProcessed) {
  gDailyAlarm.LogFile_runprogram = 1;
  std::snprintf(gDailyAlarm.szLogFileRunProgramName, sizeof gDailyAlarm.szLogFileRunProgramName,
                "\"%s\" after the block", dailyProgram_.c_str());
  gDailyAlarm.TestSignal_hour = 4;
  gDailyAlarm.TestSignal_min = 44;
  SetTestClock(4, 44, 0);
  ASSERT_TRUE(EnterDeviceBlockRoad(0));
  Tick();
  EXPECT_FALSE(FileExists(base_ + "status.txt"));
  LeaveDeviceBlockRoad(0);
  AdvanceTestClock(50);
  Tick();
  EXPECT_TRUE(FileExists(base_ + "status.txt"));
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 1).size(), 1u);
}

// "Test run now!" stores the dialog and asks for a run: it waits while monitoring is stopped
// and comes at the first tick while it runs, once.
TEST_F(DailyAlarmActions, TestRunNowWaitsForMonitoringThenRunsWithinOneTick) {
  gDailyAlarm.LogFile_runprogram = 0;
  gDailyAlarm.TestSignal_hour = 3;
  const std::string daily = "\"" + dailyProgram_ + "\" test run";
  SetTestClock(14, 20, 0);
  RunScripted(IDD_DAILY_ALARM_ACTIONS, DailyAlarmActionsDlgProc, [&](HWND dialog) {
    Click(dialog, IDC_DA_RUN_PROGRAM);
    SetDlgItemTextA(dialog, IDC_DA_COMMAND, daily.c_str());
    Press(dialog, IDC_DA_TEST_RUN);
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open";
    EXPECT_EQ(gAlarmRunRequested, 1);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(gDailyAlarm.LogFile_runprogram, 1) << "stored as OK stores";
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, daily.c_str());
  for (int i = 0; i < 3; ++i) {
    AdvanceTestClock(50);
    Tick();
  }
  EXPECT_EQ(gAlarmRunRequested, 1) << "waits for monitoring";
  EXPECT_FALSE(FileExists(base_ + "status.txt"));
  gMonitoring = 1;
  AdvanceTestClock(50);
  Tick();
  EXPECT_EQ(gAlarmRunRequested, 0);
  EXPECT_TRUE(FileExists(base_ + "status.txt"));
  const std::vector<std::string> starts = WaitForFakeProgramLog(dailyProgram_, 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], daily);
  DeleteFileA((base_ + "status.txt").c_str());
  for (int i = 0; i < 3; ++i) {
    AdvanceTestClock(50);
    Tick();
  }
  EXPECT_FALSE(FileExists(base_ + "status.txt")) << "one run per request";
}

}  // namespace
