// The error report and the signal level e-mail as the fake mailer receives them, the process
// runner (one line, no shell; a wait that pumps messages and ends at its limit), and a mailer
// line that cannot be unprotected, which never reaches a command line.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/list_views.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "settings/config_file_windows.h"
#include "settings/settings_blocks.h"
#include "tests/alarm/alarm_fixture.h"
#include "ui/startup.h"
#include "ui/status_cells.h"
#include "ui/status_window.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

using MailReports = AlarmTest;

// Only a new alert word starts the mailer; each start finds "status.txt" written.
TEST_F(MailReports, ErrorReportStartsOncePerNewAlertWord) {
  const std::string report = Quoted(mailer_) + " -sub \"TOLVANE Error Report 001\" -btxt " +
                             Quoted(base_ + "status.txt");
  std::snprintf(gDailyAlarm.szErrorReportProgramName, sizeof gDailyAlarm.szErrorReportProgramName,
                "%s", report.c_str());
  gDailyAlarm.ErrorReport_runprogram = 1;
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", (base_ + "status.txt").c_str());
  for (const char* word : {"GPS", "GPS", "SHP", "GPS", "SHP"}) AddStatusAlert(word);
  char cell[256] = "";
  GetListCellText(GetStatusList(), STATUS_ROW_ERRORS, 1, cell, sizeof cell);
  EXPECT_STREQ(cell, "GPS, SHP");
  std::vector<std::string> starts = WaitForFakeProgramLog(mailer_, 4);
  PumpMessagesUntil([] { return false; }, 1500);  // a third start would have shown by now
  starts = ReadFakeProgramLog(mailer_);
  ASSERT_EQ(starts.size(), 4u);
  for (int i : {0, 2}) {
    EXPECT_EQ(starts[i], report);
    EXPECT_NE(starts[i + 1].find("status.txt: "), std::string::npos) << starts[i + 1];
    EXPECT_EQ(starts[i + 1].find("missing"), std::string::npos) << starts[i + 1];
  }

  // Switched off, a new word starts nothing.
  gDailyAlarm.ErrorReport_runprogram = 0;
  AddStatusAlert("HDD");
  PumpMessagesUntil([] { return false; }, 1000);
  EXPECT_EQ(ReadFakeProgramLog(mailer_).size(), 4u);
}

// Without the status window the report runs the mailer and writes no "status.txt".
TEST_F(MailReports, ErrorReportWithoutStatusWritesNoStatusFile) {
  gStatusEnabled = 0;
  std::snprintf(gDailyAlarm.szErrorReportProgramName, sizeof gDailyAlarm.szErrorReportProgramName,
                "%s -report", Quoted(mailer_).c_str());
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", (base_ + "status.txt").c_str());
  SendErrorReport();
  const std::vector<std::string> starts = WaitForFakeProgramLog(mailer_, 2);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], Quoted(mailer_) + " -report");
  EXPECT_EQ(starts[1], base_ + "status.txt: missing");
  EXPECT_FALSE(FileExists(base_ + "status.txt"));
}

// The measured level goes into the first placeholder; without one nothing starts.
TEST_F(MailReports, SignalLevelMailCarriesTheLevel) {
  gDailyAlarm.EmailSPL_lowsignalthreshold = -40.0f;
  gDailyAlarm.EmailSPL_nosignalthreshold = -60.0f;
  std::snprintf(gDailyAlarm.szEmailSPLProgramName, sizeof gDailyAlarm.szEmailSPLProgramName,
                "%s -sub \"ID signal level: [signal_level]\" -btxt [signal_level]", Quoted(mailer_).c_str());
  EXPECT_EQ(SendSignalLevelEmail("-45.3"), 1);
  EXPECT_EQ(WaitForFakeProgramLog(mailer_, 1),
            std::vector<std::string>{Quoted(mailer_) +
                                     " -sub \"ID signal level: -45.3 dBFS - low signal!\" -btxt "
                                     "[signal_level]"});
  std::snprintf(gDailyAlarm.szEmailSPLProgramName, sizeof gDailyAlarm.szEmailSPLProgramName,
                "%s -sub \"level\"", Quoted(mailer_).c_str());
  EXPECT_EQ(SendSignalLevelEmail("-45.3"), 0);
  PumpMessagesUntil([] { return false; }, 1000);
  EXPECT_EQ(ReadFakeProgramLog(mailer_).size(), 1u);
}

// The line goes to the program as it stands: shell characters are its arguments.
TEST_F(MailReports, CommandLineIsStartedWithoutAShell) {
  const std::string line = Quoted(dailyProgram_) + " one & echo two > " + Quoted(root_ + "shell.txt") + " | more";
  RunCommandLine(line.c_str(), 1, 0);
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 1), std::vector<std::string>{line});
  PumpMessagesUntil([] { return false; }, 500);
  EXPECT_FALSE(FileExists(root_ + "shell.txt"));
  // Nothing to start, or nothing that can start, is not reported.
  RunCommandLine("", 0, 1);
  RunCommandLine(("\"" + root_ + "missing.exe\" x").c_str(), 0, 1);
}

int gTimerCalls;
void CALLBACK CountTimerCall(HWND, UINT, UINT_PTR, DWORD) { ++gTimerCalls; }

// A wait goes on serving this thread's messages, and ends at its limit when the program does
// not; a program that ends in time ends the wait.
TEST_F(MailReports, WaitPumpsMessagesAndHasALimit) {
  struct Case {
    const char* ProgramWaitMs;
    DWORD LimitMs;
    DWORD AtLeastMs, Below;
  };
  const Case cases[] = {{"4000", 600, 600, 3500}, {"800", 20000, 800, 15000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ProgramWaitMs);
    SetEnvironmentVariableA("FAKE_PROGRAM_WAIT_MS", c.ProgramWaitMs);
    gRunCommandWaitLimitMs = c.LimitMs;
    gTimerCalls = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CountTimerCall);
    const ULONGLONG start = GetTickCount64();
    RunCommandLine((Quoted(dailyProgram_) + " wait").c_str(), 1, 1);
    const ULONGLONG waited = GetTickCount64() - start;
    KillTimer(nullptr, timer);
    EXPECT_GE(waited, c.AtLeastMs);
    EXPECT_LT(waited, c.Below);
    EXPECT_GT(gTimerCalls, 3) << "messages went on during the wait";
  }
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 2).size(), 2u);
}

// A protected line of another user comes in empty with a warning: the alarm then starts
// nothing, never the protected text.
TEST_F(MailReports, CommandLineThatCannotBeUnprotectedStartsNothing) {
  {
    std::ofstream file(gConfigPath, std::ios::binary);
    file << "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nLogFile_runprogram=1\r\n"
            "szLogFileRunProgramName=protected:00FF17\r\nTestSignal_hour=6\r\nTestSignal_min=0\r\n"
            "basedirectory="
         << base_ << "\r\n";
  }
  static std::vector<std::string> boxes, notices;
  boxes.clear();
  notices.clear();
  gConfigMessageBox = [](HWND, const char* text, const char*, UINT) {
    boxes.push_back(text);
    return IDOK;
  };
  // Told without a box: an unattended start must not wait for a click.
  gConfigNoticeHook = [](const char*, const char* text) { notices.push_back(text); };
  LoadConfiguration(main_);
  gConfigNoticeHook = nullptr;
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("szLogFileRunProgramName"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("could not be read"), std::string::npos) << notices[0];
  EXPECT_EQ(gDailyAlarm.LogFile_runprogram, 1);
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, "");

  gStatusEnabled = 1;
  SetTestClock(6, 0, 0);
  Tick();
  EXPECT_TRUE(FileExists(base_ + "status.txt")) << "the alarm ran";
  PumpMessagesUntil([] { return false; }, 1000);
  EXPECT_TRUE(ReadFakeProgramLog(dailyProgram_).empty());
  EXPECT_TRUE(ReadFakeProgramLog(mailer_).empty());
}

}  // namespace
