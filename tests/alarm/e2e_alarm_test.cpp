// The real program with the daily program set by hand in its configuration file, in plain
// text as an older file holds it: monitoring's autostart asks for the alarm actions, the
// DDE word "alarm_actions" asks again, and each run writes "status.txt" and then starts the
// line; at exit the line is saved protected, never in the clear.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fake_program_log.h"
#include "tools/probe/probe_lib.h"

namespace {

using namespace recording_road;

std::vector<std::string> WaitForStarts(const std::string& program, size_t lines) {
  for (DWORD start = GetTickCount(); ReadFakeProgramLog(program).size() < lines && GetTickCount() - start < 20000;)
    Sleep(100);
  return ReadFakeProgramLog(program);
}

TEST_F(RecordingRoadTest, AlarmActionsRunOnStartAndOnDdeAndTheLineIsSavedProtected) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  CreateDirectoryA((folder_ + "Thirdparty").c_str(), nullptr);
  const std::string mailer = folder_ + "Thirdparty\\SwithMail.exe";
  ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\fake_program\\fake_program.exe").c_str(),
                        mailer.c_str(), FALSE));
  const std::string line = "\"" + mailer + "\" -s -sub \"TOLVANE Status 001\" -pass s3cret -btxt \"" +
                           recordings_ + "status.txt\"";
  SYSTEMTIME now;
  GetLocalTime(&now);
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"TestSignal_autorun", "1"},
                                                {"LogFile_runprogram", "1"},
                                                // quoted, as the program wrote texts
                                                {"szLogFileRunProgramName", "\"" + line + "\""},
                                                {"bStatus", "1"},
                                                {"TestSignal_hour", std::to_string((now.wHour + 12) % 24)}}));
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", (recordings_ + "status.txt").c_str());

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  std::vector<std::string> starts = WaitForStarts(mailer, 2);
  ASSERT_EQ(starts.size(), 2u) << "the autostart's run started the line once";
  EXPECT_EQ(starts[0], line);
  EXPECT_EQ(starts[1].find(recordings_ + "status.txt: "), 0u) << starts[1];
  EXPECT_EQ(starts[1].find("missing"), std::string::npos) << "status.txt is written first";

  std::string error;
  ASSERT_TRUE(ExecuteDdeCommand("TOLVANE", "main", "alarm_actions", 5000, &error)) << error;
  starts = WaitForStarts(mailer, 4);
  ASSERT_EQ(starts.size(), 4u) << "the DDE request ran once more";
  EXPECT_EQ(starts[2], line);
  Sleep(1000);
  EXPECT_EQ(ReadFakeProgramLog(mailer).size(), 4u) << "once per request";
  ExpectNoDialog("after the alarm actions");
  CloseAndExpectCleanEnd();
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", nullptr);

  std::vector<std::string> inis;
  FindFiles(folder_ + "data\\", ".ini", &inis);
  bool saved = false;
  for (const std::string& path : inis) {
    std::string text;
    if (!ReadWholeFile(path, &text) || text.find("[Configuration]") == std::string::npos) continue;
    saved = true;
    EXPECT_NE(text.find("szLogFileRunProgramName=protected:"), std::string::npos) << path;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << "the password in the clear in " << path;
  }
  EXPECT_TRUE(saved) << ListFiles(folder_);
  std::vector<std::string> logs;
  FindFiles(recordings_, ".log", &logs);
  for (const std::string& path : logs) {
    std::string text;
    ReadWholeFile(path, &text);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << "a command line in " << path;
  }
  std::string status;
  ReadWholeFile(recordings_ + "status.txt", &status);
  EXPECT_EQ(status.find("s3cret"), std::string::npos);
}

// A configuration copied from another Windows user or computer: its protected error report
// line cannot be read here. The autostart goes on without a box; the status window shows the
// alert (in the "status.txt" that the alarm actions write), the run's LOG says what happened,
// and the stored line stays in the file through the exit save.
TEST_F(RecordingRoadTest, AnUnreadableProtectedLineHoldsNoAutostartAndStaysInTheFile) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  CreateDirectoryA((folder_ + "Thirdparty").c_str(), nullptr);
  const std::string mailer = folder_ + "Thirdparty\\SwithMail.exe";
  ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\fake_program\\fake_program.exe").c_str(),
                        mailer.c_str(), FALSE));
  const std::string line = "\"" + mailer + "\" -s -btxt \"" + recordings_ + "status.txt\"";
  // Protected by another user: the data protection refuses it here.
  const std::string foreign = "protected:01000000D08C9DDF0115D1118C7A00C04FC297EB010000007A2F";
  SYSTEMTIME now;
  GetLocalTime(&now);
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"TestSignal_autorun", "1"},
                                                {"LogFile_runprogram", "1"},
                                                {"szLogFileRunProgramName", "\"" + line + "\""},
                                                {"ErrorReport_runprogram", "1"},
                                                {"szErrorReportProgramName", foreign},
                                                {"bStatus", "1"},
                                                {"TestSignal_hour", std::to_string((now.wHour + 12) % 24)}}));
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", (recordings_ + "status.txt").c_str());

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  const std::vector<std::string> starts = WaitForStarts(mailer, 2);
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", nullptr);
  ASSERT_EQ(starts.size(), 2u) << "the autostart's alarm actions ran the daily line";
  std::string status;
  ReadWholeFile(recordings_ + "status.txt", &status);
  EXPECT_NE(status.find("CmdLine"), std::string::npos) << "the status window's alert:\n" << status;
  const std::string log = ReadLog();
  EXPECT_NE(log.find("\tThe error report command line ([Configuration] szErrorReportProgramName) could "
                     "not be read: it was protected by another Windows user or on another computer."),
            std::string::npos)
      << log;
  ExpectNoDialog("after the autostart's alarm actions");
  CloseAndExpectCleanEnd();

  std::vector<std::string> inis;
  FindFiles(folder_ + "data\\", ".ini", &inis);
  bool saved = false;
  for (const std::string& path : inis) {
    std::string text;
    if (!ReadWholeFile(path, &text) || text.find("[Configuration]") == std::string::npos) continue;
    saved = true;
    EXPECT_NE(text.find("\r\nszErrorReportProgramName=" + foreign + "\r\n"), std::string::npos) << path;
  }
  EXPECT_TRUE(saved) << ListFiles(folder_);
}

}  // namespace
