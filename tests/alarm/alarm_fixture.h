// What the alarm and mail tests share: a clock that the test steps (local time and the tick
// source move together), a program folder holding copies of the fake program as the mailer
// and as a daily program, a base directory, two active channels with their LOG files, the
// status window, and a main window of the test.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_windows.h"
#include "tests/support/fake_program_log.h"
#include "tests/support/kept_globals.h"

// ---- The test clock -------------------------------------------------------------------------

// The test day, 2026-06-14; the tick count starts just below 2^32 ms.
constexpr uint64_t TEST_TICK_START = 4294000000ull;
// Moves the clock forward to hour:minute:second (the next day when that is not later).
void SetTestClock(int hour, int minute, int second);
void AdvanceTestClock(uint64_t ms);
uint64_t TestTicks();

// ---- Fake programs ----------------------------------------------------------------------

// Waits (pumping this thread's messages) until the log holds at least count lines; the lines.
std::vector<std::string> WaitForFakeProgramLog(const std::string& program, size_t count,
                                               DWORD limitMs = 20000);


std::string ReadWholeFile(const std::string& path);
int CountOccurrences(const std::string& text, const std::string& word);
bool FileExists(const std::string& path);

class AlarmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One tick of the main window's timer, as the program runs it.
  void Tick();
  std::string LogOf(int channel) const;
  // A 16-bit stereo 48 kHz file of frames frames at path.
  static void WriteTestWav(const std::string& path, int frames);

  std::string root_;           // the test's own folder, ends with '\'
  std::string programFolder_;  // gProgramFolderPath
  std::string base_;           // gConfig.BaseDirectory
  std::string mailer_;         // <program folder>Thirdparty\SwithMail.exe
  std::string dailyProgram_;   // <program folder>daily.exe
  HWND main_ = nullptr;
  KeptGlobals globals_;
};
