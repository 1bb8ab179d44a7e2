// The shut-down schedule of the real program under faketime: PAUSE starts and stops
// monitoring at the window's edges, and SHUTDOWN, SLEEP and CLOSE act at their minute, with the
// power requests written to the file that TOLVANE_POWER_LOG names instead of being carried out.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_recording/recording_road.h"
#include "tests/rig/rig_support.h"

namespace {

using namespace recording_road;

constexpr DWORD kScheduleWaitMs = 90000;

class ScheduleRunTest : public RecordingRoadTest {
 protected:
  void SetUp() override {
    RecordingRoadTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    powerLog_ = folder_ + "power.log";
    ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
    ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed silence")));
  }
  void TearDown() override {
    SetEnvironmentVariableA("TOLVANE_POWER_LOG", nullptr);
    SetEnvironmentVariableA("TOLVANE_POWER_FAIL", nullptr);
    SetEnvironmentVariableA("TOLVANE_E2E_FAKETIME", nullptr);
    RecordingRoadTest::TearDown();
  }

  // The schedule's keys, the configuration marked as set up (no preset chooser).
  void SetSchedule(int mode, int fromHour, int untilHour) {
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"ShutDown_enable", "1"},
                                                  {"ShutDown_mode", std::to_string(mode)},
                                                  {"ShutDown_hour", std::to_string(fromHour)},
                                                  {"ShutDown_min", "0"},
                                                  {"WakeUp_hour", std::to_string(untilHour)},
                                                  {"WakeUp_min", "0"},
                                                  {"bconfigured", "1"}}));
  }

  // Starts the program under faketime from the local time given (the clock runs on from
  // there), its power requests going into powerLog_. faketime runs outside Wine: the program
  // is found by its window.
  void StartAt(const std::string& localTime, const std::string& arguments) {
    DeleteFileA(powerLog_.c_str());
    SetEnvironmentVariableA("TOLVANE_POWER_LOG", powerLog_.c_str());
    SetEnvironmentVariableA("TOLVANE_E2E_PROGRAM", program_.c_str());
    SetEnvironmentVariableA("TOLVANE_E2E_ARGUMENTS", arguments.c_str());
    SetEnvironmentVariableA("TOLVANE_E2E_FAKETIME", localTime.c_str());
    // Only the program's calendar time is faked; Wine's own clocks keep running as they are.
    const std::string command =
        "DONT_FAKE_MONOTONIC=1 exec faketime \\\"$TOLVANE_E2E_FAKETIME\\\" wine "
        "\\\"$TOLVANE_E2E_PROGRAM\\\" $TOLVANE_E2E_ARGUMENTS";
    ASSERT_TRUE(RunUnixShell(command, 0, folder_)) << "Wine does not start Unix programs (error " << GetLastError() << ")";
    if (info_.hProcess) CloseHandle(info_.hProcess);
    info_ = {};
    ProgramSearch search{&program_};
    for (DWORD start = GetTickCount(); !search.Process && GetTickCount() - start < kTimeoutMs; Sleep(50))
      EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.Process, nullptr) << "the program started under faketime (scripts/setup) shows no main window";
    info_.hProcess = search.Process;
    info_.dwProcessId = search.ProcessId;
    EXPECT_TRUE(AdoptTestProcess(search.Process));
  }

  // The LOG lines holding the word, as "hh:mm" of their stamps (MM/DD/YY hh:mm:ss...).
  std::vector<std::string> EventMinutes(const std::string& word) {
    std::vector<std::string> minutes;
    std::istringstream lines(ReadLog());
    std::string line;
    while (std::getline(lines, line))
      if (line.find(word) != std::string::npos && line.size() > 14) minutes.push_back(line.substr(9, 5));
    return minutes;
  }

  bool WaitForLogCount(const std::string& word, size_t count, DWORD limitMs) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs; Sleep(200))
      if (EventMinutes(word).size() >= count) return true;
    return false;
  }

  bool WaitForEnd(DWORD limitMs) { return WaitForSingleObject(info_.hProcess, limitMs) == WAIT_OBJECT_0; }

  std::string ReadPowerLog() {
    std::string text;
    ReadWholeFile(powerLog_, &text);
    return text;
  }

  std::string powerLog_;
};

// PAUSE from 06:00 until 18:00: monitoring runs from 18:00 to 06:00. Started at 05:59:35 the
// first tick is inside and starts it; at 06:00 it stops. Started at 17:59:45 nothing happens
// until 18:00, when it starts.
TEST_F(ScheduleRunTest, PauseStartsAndStopsMonitoringAtTheWindowEdges) {
  ASSERT_NO_FATAL_FAILURE(SetSchedule(2, 6, 18));
  ASSERT_NO_FATAL_FAILURE(StartAt("2026-06-14 05:59:35", "/DIR=" + recordings_));
  ASSERT_TRUE(WaitForLogCount(kStartedLine, 1, kTimeoutMs)) << "not started inside the window; LOG:\n" << ReadLog();
  ASSERT_TRUE(WaitForLogCount(kStoppedLine, 1, kScheduleWaitMs)) << "not stopped at 06:00; LOG:\n" << ReadLog();
  EXPECT_EQ(EventMinutes(kStartedLine), std::vector<std::string>({"05:59"}));
  EXPECT_EQ(EventMinutes(kStoppedLine), std::vector<std::string>({"06:00"}));
  Sleep(1500);
  EXPECT_EQ(EventMinutes(kStartedLine).size(), 1u) << "started again after the edge";
  ExpectNoDialog("after the stop");
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());

  ASSERT_NO_FATAL_FAILURE(StartAt("2026-06-14 17:59:45", "/DIR=" + recordings_));
  ASSERT_NE(WaitForMainWindow(), nullptr);
  Sleep(3000);
  EXPECT_EQ(EventMinutes(kStartedLine).size(), 1u) << "started outside the window";
  ASSERT_TRUE(WaitForLogCount(kStartedLine, 2, kScheduleWaitMs)) << "not started at 18:00; LOG:\n" << ReadLog();
  EXPECT_EQ(EventMinutes(kStartedLine).back(), "18:00");
  EXPECT_EQ(EventMinutes(kStoppedLine).size(), 1u);
  EXPECT_EQ(ReadPowerLog(), "") << "PAUSE asks nothing of the computer";
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
}

// At 06:00 each mode stops the running monitoring and acts once: SHUTDOWN asks for the
// shut-down with its message and ends the program, SLEEP arms the wake-up 30 s before 18:00
// and suspends, CLOSE ends the program without a power request.
TEST_F(ScheduleRunTest, ShutdownSleepAndCloseActAtTheirMinute) {
  struct Case {
    int Mode;
    const char* PowerLog;
    bool Ends;
  } cases[] = {
      {0,
       "privilege\t1\r\nshutdown\tInitiated by Quorvel-TOLVANE (command Monitoring > Shutdown / Sleep "
       "time...)\t20\t1\t0\t1\r\n",
       true},
      {1, nullptr, false},
      {3, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode));
    ASSERT_NO_FATAL_FAILURE(SetSchedule(c.Mode, 6, 18));
    const size_t stopsBefore = EventMinutes(kStoppedLine).size();
    ASSERT_NO_FATAL_FAILURE(StartAt("2026-06-14 05:59:40", "/AUT /DIR=" + recordings_));
    ASSERT_TRUE(WaitForLogCount(kStartedLine, stopsBefore + 1, kTimeoutMs)) << "no autostart; LOG:\n" << ReadLog();
    if (c.Ends) {
      ASSERT_TRUE(WaitForEnd(kScheduleWaitMs)) << "still running after 06:00; power log:\n" << ReadPowerLog();
      DWORD code = STILL_ACTIVE;
      GetExitCodeProcess(info_.hProcess, &code);
      EXPECT_EQ(code, 0u);
    } else {
      ASSERT_TRUE(WaitForLogCount(kStoppedLine, stopsBefore + 1, kScheduleWaitMs)) << "LOG:\n" << ReadLog();
      Sleep(1500);
    }
    EXPECT_EQ(EventMinutes(kStoppedLine).size(), stopsBefore + 1);
    EXPECT_EQ(EventMinutes(kStoppedLine).back(), "06:00");
    if (c.PowerLog) {
      EXPECT_EQ(ReadPowerLog(), c.PowerLog);
    } else {
      // The wake-up moment is written as seconds and as local time.
      const std::string log = ReadPowerLog();
      EXPECT_EQ(log.rfind("privilege\t1\r\nwake\t", 0), 0u) << log;
      EXPECT_NE(log.find("\t2026-06-14 17:59:30\t1\r\nsuspend\t1\r\n"), std::string::npos) << log;
      ExpectNoDialog("after the sleep");
      ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
    }
  }
}

// A scheduled sleep whose wake-up timer cannot be set: monitoring has just stopped and nobody
// may be there, so the failure goes into the LOG (and the status window) and the computer goes
// to sleep at once, without a box that would hold it awake until a click.
TEST_F(ScheduleRunTest, AFailedWakeUpTimerIsToldAndTheComputerStillSleeps) {
  ASSERT_NO_FATAL_FAILURE(SetSchedule(1, 6, 18));
  SetEnvironmentVariableA("TOLVANE_POWER_FAIL", "wake");
  ASSERT_NO_FATAL_FAILURE(StartAt("2026-06-14 05:59:40", "/AUT /DIR=" + recordings_));
  ASSERT_TRUE(WaitForLogCount(kStartedLine, 1, kTimeoutMs)) << "no autostart; LOG:\n" << ReadLog();
  ASSERT_TRUE(WaitForLogCount(kStoppedLine, 1, kScheduleWaitMs)) << "LOG:\n" << ReadLog();
  for (DWORD start = GetTickCount(); ReadPowerLog().find("suspend") == std::string::npos && GetTickCount() - start < 10000;)
    Sleep(200);
  const std::string log = ReadPowerLog();
  EXPECT_EQ(log.rfind("privilege\t1\r\nwake\t", 0), 0u) << log;
  EXPECT_NE(log.find("\t2026-06-14 17:59:30\t0\r\nsuspend\t1\r\n"), std::string::npos)
      << "the sleep did not follow the failed wake-up timer; power log:\n" << log;
  EXPECT_EQ(EventMinutes("\tSetting up the wake up timer failed!"), std::vector<std::string>({"06:00"}))
      << "LOG:\n" << ReadLog();
  ExpectNoDialog("after the sleep");
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
}

// A scheduled shut-down that Windows refuses: nobody may be there, so the failure goes into the
// LOG (and the status window) without a box, the schedule is off, and the computer, still on,
// monitors again.
TEST_F(ScheduleRunTest, ARefusedShutdownIsToldAndMonitoringGoesOn) {
  ASSERT_NO_FATAL_FAILURE(SetSchedule(0, 6, 18));
  SetEnvironmentVariableA("TOLVANE_POWER_FAIL", "shutdown");
  ASSERT_NO_FATAL_FAILURE(StartAt("2026-06-14 05:59:50", "/AUT /DIR=" + recordings_));
  ASSERT_TRUE(WaitForLogCount(kStartedLine, 1, kTimeoutMs)) << "no autostart; LOG:\n" << ReadLog();
  ASSERT_TRUE(WaitForLogCount(kStartedLine, 2, kScheduleWaitMs)) << "not monitoring again; LOG:\n" << ReadLog();
  EXPECT_EQ(EventMinutes(kStoppedLine), std::vector<std::string>({"06:00"}));
  EXPECT_EQ(EventMinutes("\tInitiateSystemShutdown failed!"), std::vector<std::string>({"06:00"}))
      << "LOG:\n" << ReadLog();
  EXPECT_NE(ReadPowerLog().find("\t20\t1\t0\t0\r\n"), std::string::npos) << ReadPowerLog();
  ExpectNoDialog("after the refused shut-down");
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
}

}  // namespace
