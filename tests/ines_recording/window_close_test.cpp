// The built tolvane_ines closed while a recording is open, without stopping the run first: the
// recording is closed whole (header, "TIME" chunk) and logged without a stop line, and the
// configuration is saved. A Reset during the run stops it first: the recording holds the
// board's samples to its end and the LOG its stop line.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/ines_recording/board_run.h"

namespace ines_board {
namespace {

class WindowCloseTest : public BoardRunTest {
 protected:
  // Closes the main window as its system menu does; the exit code.
  DWORD CloseWindow() {
    PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program_.hProcess, kStartMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(program_.hProcess, &code);
    return code;
  }
};

TEST_F(WindowCloseTest, ClosingTheWindowClosesTheOpenRecordingWhole) {
  const struct {
    const char* What;
    bool ResetFirst;  // Options > Configuration file > Reset while the recording is open
  } cases[] = {{"plain close", false}, {"close after a reset during the run", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EndStartedProgram(&program_, 10000);
    SetUp();
    board_ = InesSimScript{};
    // A long call on input 2 from block 4 on: the recording is open when the window closes.
    WriteBoard(std::string(kBoardHead) + "format=0\n[Input2]\n" + Burst(MidBlockSeconds(4), 1000, 47000, 3));
    WriteConfiguration(BoardChannels(2, "noctule", 0, 6, "pipistrelle", 1));
    Start(true, "pipistrelle");
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<std::string> files = Recordings("pipistrelle");
      std::error_code ignored;
      return !files.empty() && std::filesystem::file_size(files[0], ignored) > 44 + 2 * kRate;
    }, kRunMs)) << Log("pipistrelle");
    if (c.ResetFirst) Command(IDM_RESET_CONFIGURATION);
    EXPECT_EQ(CloseWindow(), 0u);

    const std::vector<std::string> files = Recordings("pipistrelle");
    ASSERT_EQ(files.size(), 1u);
    ines_run::Recording r;
    ASSERT_TRUE(ines_run::ReadRecording(files[0], &r));
    EXPECT_EQ(r.Rate, static_cast<uint32_t>(kRate));
    EXPECT_EQ(r.ChunksAfterData, std::vector<std::string>{"TIME"});
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    EXPECT_GE(static_cast<int64_t>(r.Samples.size()), kRate);
    EXPECT_TRUE(HoldsTheInput(r, 1));
    EXPECT_TRUE(Recordings("noctule").empty());
    // The recording's line gets its duration; closing the window writes no stop line, the
    // reset's stop does.
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1f", static_cast<double>(r.Samples.size()) / kRate);
    const std::string log = Log("pipistrelle");
    const std::string stop = c.ResetFirst ? "\r\n" + std::string(kDateTime) + " Monitoring stopped" : "";
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\n" + std::string(kDateTime) + " T0000001\\.WAV " +
                                                  RegexQuote(duration) + " s" + stop + "$")))
        << log;
    // The configuration was saved at the exit (the defaults after the reset), with the file
    // number the recording advanced: the reset does not set it back.
    const std::string ini = ines_run::ReadAll(ines_program::AppDataMakerFolder() + "TOLVANE.INI");
    EXPECT_NE(ini.find("filenumber6=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find(c.ResetFirst ? "name6=channel7\r\n" : "name6=pipistrelle\r\n"), std::string::npos) << ini;
  }
}

}  // namespace
}  // namespace ines_board
