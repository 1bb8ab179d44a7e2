// The real program with a control output that runs a program for the file saving state: a
// recording that opens starts it with the recording's path and channel, its close starts the
// end command, once each.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

std::vector<std::string> ReadLines(const std::string& path) {
  std::string text;
  std::vector<std::string> lines;
  if (!ReadWholeFile(path, &text)) return lines;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    std::string line = text.substr(from, at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST_F(RecordingRoadTest, RecordingRunsTheStartAndEndCommands) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::string lamp = folder_ + "lamp.exe";
  ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\fake_program\\fake_program.exe").c_str(),
                        lamp.c_str(), FALSE));
  // The texts are stored in quotes, as the program saves them.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"CtrlOut/action", "1"},
                                                {"CtrlOut/flags", "12"},
                                                {"CtrlOut/start", "\"" + lamp + " on\""},
                                                {"CtrlOut/end", "\"" + lamp + " off\""}}));
  // One burst in the bat band.
  const double seconds = 3.0;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, seconds, {{1.0, 0.050, 40000.0, 8000}});
  const std::string signalPath = folder_ + "signal.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(500);
  std::string reply = SendRigSoundCommand("feed file " + signalPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  Sleep(static_cast<DWORD>(seconds * 1000) + 1500);
  ExpectNoDialog("while monitoring");
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  ASSERT_EQ(paths.size(), 1u) << ListFiles(folder_);
  // The commands run without waiting: give the last one a moment to write its line.
  const std::string log = lamp + ".log";
  for (DWORD start = GetTickCount(); ReadLines(log).size() < 2 && GetTickCount() - start < 5000;) Sleep(100);
  const std::vector<std::string> expected = {lamp + " on \"" + paths[0] + "\" 0",
                                             lamp + " off \"" + paths[0] + "\" 0"};
  EXPECT_EQ(ReadLines(log), expected);
}

}  // namespace
