// The built tolvane_ines when the INES board is missing or fails, and through a pause: no
// driver means no board and no crash; a board error stops the run, keeps the open recording
// complete and is shown once, after the stop; a pause records nothing and logs its lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/ines_recording/board_run.h"

namespace ines_board {
namespace {

using BoardFaultTest = BoardRunTest;

TEST_F(BoardFaultTest, WithoutTheDriverThereIsNoBoardAndTheProgramGoesOn) {
  WriteBoard(std::string(kBoardHead) + "[Input1]\n" + Burst(0.5, 0.05, 40000, 4));
  WriteConfiguration(BoardChannel(1, "nyctalus", 0));
  Start(false, "nyctalus");
  EXPECT_EQ(TakeMessageBox(kStartMs), "The INES driver (I516D32.dll) is not installed.");
  // Shown once; the program still runs, answers and ends normally, and nothing was recorded.
  EXPECT_EQ(TakeMessageBox(2000), "");
  EXPECT_EQ(WaitForSingleObject(program_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_TRUE(Recordings("nyctalus").empty());
  EXPECT_EQ(Log("nyctalus"), "") << "a run that never started has no LOG lines";
}

TEST_F(BoardFaultTest, BoardErrorStopsTheRunOnceAndKeepsTheOpenRecording) {
  // From the 60th read on the board fails (about two seconds in); a call is open by then.
  WriteBoard(std::string(kBoardHead) + "[Input1]\n" + Burst(MidBlockSeconds(3), 1000, 48000, 3) +
             "[Errors]\ni_read=-1234 60 0\n");
  WriteConfiguration(BoardChannels(4, "eptesicus", 0, 5, "quiet", 1));
  Start(true, "eptesicus");
  const std::string text = TakeMessageBox(kRunMs);
  EXPECT_EQ(text.rfind("Simulator: ", 0), 0u) << text;
  // The box comes after the stop: the recording's line and the stop line are written.
  const std::string log = Log("eptesicus");
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n" + std::string(kDateTime) + " T0000001\\.WAV \\d+\\.\\d s\r\n" +
                                                kDateTime + " Monitoring stopped$")))
      << log;
  EXPECT_EQ(TakeMessageBox(3000), "") << "the error was shown twice";
  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_EQ(Log("eptesicus"), log) << "more LOG lines after the stop";

  const std::vector<std::string> files = Recordings("eptesicus");
  ASSERT_EQ(files.size(), 1u);
  ines_run::Recording r;
  ASSERT_TRUE(ines_run::ReadRecording(files[0], &r));
  EXPECT_EQ(static_cast<int64_t>(r.Offset), BurstRecording(3, 3).Offset);
  EXPECT_EQ(r.TimeFrames, r.Samples.size());
  EXPECT_EQ((static_cast<int64_t>(r.Samples.size()) - kPreTrigger) % kBlock, 0) << r.Samples.size();
  EXPECT_TRUE(HoldsTheInput(r, 0));
  EXPECT_EQ(r.ChunksAfterData, std::vector<std::string>{"TIME"});
  ListForSoxCheck(files[0], r.Samples.size(), kRate);
}

TEST_F(BoardFaultTest, PauseRecordsNothingAndTheResumeStartsAgain) {
  // A short call every 8 blocks (about once a second), each heard in one block.
  constexpr int kEvery = 8;
  std::string input = "[Input2]\n";
  for (int k = 4; k < 4 + 60 * kEvery; k += kEvery) input += Burst(MidBlockSeconds(k), 0.05, 40000, 4);
  WriteBoard(std::string(kBoardHead) + input);
  WriteConfiguration(BoardChannels(6, "plecotus", 1, 0, "quiet", 0));
  Start(true, "plecotus");
  ASSERT_TRUE(WaitFor([&] { return CountLines("plecotus", ".WAV ") >= 2; }, kRunMs)) << Log("plecotus");

  Command(IDM_PAUSE);
  ASSERT_TRUE(WaitFor([&] { return CountLines("plecotus", " Monitoring paused") == 1; }, kRunMs)) << Log("plecotus");
  const size_t beforePause = Recordings("plecotus").size();
  const std::string pausedLog = Log("plecotus");
  // Three calls go by while paused.
  Sleep(3500);
  EXPECT_EQ(Recordings("plecotus").size(), beforePause);
  EXPECT_EQ(Log("plecotus"), pausedLog);

  Command(IDM_PAUSE);
  ASSERT_TRUE(WaitFor([&] { return CountLines("plecotus", " Monitoring started") == 2; }, kRunMs));
  ASSERT_TRUE(WaitFor([&] { return Recordings("plecotus").size() >= beforePause + 2 &&
                                   CountLines("plecotus", ".WAV ") >= static_cast<int>(beforePause) + 2; },
                      kRunMs))
      << Log("plecotus");
  EXPECT_EQ(StopAndClose(), 0u);

  // Start, recordings, pause; the resume's start lines, recordings, stop.
  const std::string log = Log("plecotus");
  const std::string start = "\r\n\r\n" + RegexQuote(Base() + "plecotus") + "\r\n" + kDateTime + " Monitoring started";
  const std::string recording = "\r\n" + std::string(kDateTime) + " T\\d{7}\\.WAV \\d+\\.\\d s";
  EXPECT_TRUE(std::regex_match(log, std::regex(start + "(" + recording + ")+\r\n" + kDateTime + " Monitoring paused" +
                                               start + "(" + recording + ")+\r\n" + kDateTime + " Monitoring stopped")))
      << log;

  // Every recording holds one call from its start, numbered on without gaps; the calls of the
  // pause are missing.
  const std::vector<std::string> files = Recordings("plecotus");
  std::vector<int64_t> calls;
  for (size_t i = 0; i < files.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%07zu.WAV", i + 1);
    EXPECT_EQ(std::filesystem::path(files[i]).filename().string(), name);
    ines_run::Recording r;
    ASSERT_TRUE(ines_run::ReadRecording(files[i], &r));
    EXPECT_TRUE(HoldsTheInput(r, 1));
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    EXPECT_EQ((static_cast<int64_t>(r.Offset) + kPreTrigger) % kBlock, 0) << files[i];
    // The call it holds: in its first block, or (opened by a trigger that the last paused
    // block left on) in its pre-trigger.
    size_t loud = 0;
    while (loud < r.Samples.size() && std::abs(r.Samples[loud]) < 1000) ++loud;
    ASSERT_LT(loud, r.Samples.size()) << files[i] << " holds no call";
    const int64_t block = (static_cast<int64_t>(r.Offset + loud)) / kBlock;
    EXPECT_EQ((block - 4) % kEvery, 0) << files[i] << ": a call in block " << block;
    calls.push_back((block - 4) / kEvery);
  }
  int64_t longestGap = 0;
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_GT(calls[i], calls[i - 1]) << "call " << calls[i] << " recorded twice or out of order";
    longestGap = std::max(longestGap, calls[i] - calls[i - 1]);
  }
  EXPECT_GE(longestGap, 3) << "the pause missed no call";
}

}  // namespace
}  // namespace ines_board
