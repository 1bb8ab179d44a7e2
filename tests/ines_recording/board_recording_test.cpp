// The built tolvane_ines on the simulated INES board: tone bursts in and out of the trigger band
// give the expected recordings (count, place, length, pre-trigger, the board's samples), their
// "TIME" and "LBL " chunks byte for byte and the LOG lines in the program's wording; a stop in
// the middle of a recording leaves a complete file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/ines_recording/board_run.h"

namespace ines_board {
namespace {

class BoardRecordingTest : public BoardRunTest {
 protected:
  // One recording as it must be: mono 16-bit at the channel's rate, the burst's place and
  // length, the board's samples from its first frame on, the chunks behind the data in that
  // order with "TIME" byte for byte. Its "file" text is the time of its LOG line; returns it.
  std::string CheckRecording(const std::string& path, int input, const Expected& want,
                             const std::vector<std::string>& chunks, const std::string& sessionText) {
    ines_run::Recording r;
    EXPECT_TRUE(ines_run::ReadRecording(path, &r));
    EXPECT_EQ(r.Channels, 1) << path;
    EXPECT_EQ(r.Rate, static_cast<uint32_t>(kRate)) << path;
    EXPECT_EQ(r.BytesPerSample, 2) << path;
    EXPECT_EQ(static_cast<int64_t>(r.Offset), want.Offset) << path;
    EXPECT_EQ(static_cast<int64_t>(r.Samples.size()), want.Frames) << path;
    EXPECT_EQ(r.TimeFrames, r.Samples.size()) << path;
    EXPECT_TRUE(HoldsTheInput(r, input));
    EXPECT_EQ(r.ChunksAfterData, chunks) << path;
    if (r.ChunkOffsets.empty() || r.Bytes.size() < r.ChunkOffsets[0] + 84) return "";
    const std::string time = r.Bytes.substr(r.ChunkOffsets[0], 84);
    const std::string fileText = time.substr(16, time.find('\0', 16) - 16);
    EXPECT_TRUE(std::regex_match(fileText, std::regex(kDateTime))) << path << ": " << fileText;
    EXPECT_EQ(time, TimeChunk(fileText, sessionText, r.Offset, r.TimeFrames)) << path;
    ListForSoxCheck(path, r.Samples.size(), kRate);
    return fileText;
  }

  // The session text: the same in every recording of a run, taken from the first.
  static std::string SessionTextOf(const std::string& path) {
    const std::string b = ines_run::ReadAll(path);
    if (b.size() < 44 + 84) return "";
    const size_t at = 44 + ines_run::U32At(b, 40) + 36;
    return b.substr(at + 8, b.find('\0', at + 8) - at - 8);
  }
};

TEST_F(BoardRecordingTest, BurstsInTheBandRecordWithTheirPreTriggerAndHoldOthersDoNot) {
  // Offset-binary samples; inputs 3 and 4 of the board serve channels 3 and 6.
  WriteBoard(std::string(kBoardHead) + "format=1\n[Input3]\n" + Burst(MidBlockSeconds(10), 0.05, 40000, 4) +
             Burst(MidBlockSeconds(20), 0.3, 6000, 6) + Burst(MidBlockSeconds(30), 0.25, 55000, 3) + "[Input4]\n" +
             Burst(MidBlockSeconds(15), 0.05, 30000, 4) + Burst(MidBlockSeconds(25), 0.3, 6000, 6));
  WriteConfiguration(BoardChannels(2, "pipistrelle", 2, 5, "noctule", 3));
  Start(true, "pipistrelle");
  ASSERT_TRUE(WaitFor([&] { return CountLines("pipistrelle", ".WAV ") >= 2 && CountLines("noctule", ".WAV ") >= 1; },
                      kRunMs))
      << Log("pipistrelle") << Log("noctule");
  // Past the last out-of-band burst and the hold behind it.
  const std::string calls = work_ + "driver_calls.log";
  Sleep(1500);
  EXPECT_EQ(StopAndClose(), 0u);

  const struct {
    std::string Name;
    int Input;
    std::vector<Expected> Recordings;
    std::vector<std::string> Durations;
  } channels[] = {
      {"pipistrelle", 2, {BurstRecording(10, 10), BurstRecording(30, 32)}, {"0.8", "1.0"}},
      {"noctule", 3, {BurstRecording(15, 15)}, {"0.8"}},
  };
  for (const auto& ch : channels) {
    SCOPED_TRACE(ch.Name);
    const std::vector<std::string> files = Recordings(ch.Name);
    ASSERT_EQ(files.size(), ch.Recordings.size());
    const std::string session = SessionTextOf(files[0]);
    std::vector<std::string> fileTexts;
    for (size_t i = 0; i < files.size(); ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%07zu.WAV", i + 1);
      EXPECT_EQ(std::filesystem::path(files[i]).filename().string(), name);
      fileTexts.push_back(CheckRecording(files[i], ch.Input, ch.Recordings[i], {"TIME"}, session));
    }
    // The LOG: the start, one line per recording at its close, the stop; nothing else.
    std::string pattern = "\r\n\r\n" + RegexQuote(Base() + ch.Name) + "\r\n(" + kDateTime + ") Monitoring started";
    for (size_t i = 0; i < files.size(); ++i)
      pattern += "\r\n(" + std::string(kDateTime) + ") T000000" + std::to_string(i + 1) + "\\.WAV " +
                 RegexQuote(ch.Durations[i]) + " s";
    pattern += "\r\n" + std::string(kDateTime) + " Monitoring stopped";
    std::smatch found;
    const std::string log = Log(ch.Name);
    ASSERT_TRUE(std::regex_match(log, found, std::regex(pattern))) << log;
    // Each recording's "file" text is its start, the time of its LOG line; the session began
    // with the start line, before the first recording.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fileTexts[i], found[i + 2].str());
    EXPECT_LE(TimeTextKey(found[1].str()), TimeTextKey(session));
    EXPECT_LE(TimeTextKey(session), TimeTextKey(fileTexts[0]));
  }
  // The driver saw one start of the two scanned inputs at the board's rate.
  const std::string driver = ines_run::ReadAll(calls);
  EXPECT_NE(driver.find("channels=3..4"), std::string::npos) << driver.substr(0, 2000);
}

TEST_F(BoardRecordingTest, CommentGoesIntoTheLogAndTheLabelOfItsChannelAtTheClose) {
  // A long call on input 1 (channel 1) is open while the comment is given; input 2 (channel 4)
  // records one burst and is not the comment's target.
  WriteBoard(std::string(kBoardHead) + "format=0\n[Input1]\n" + Burst(MidBlockSeconds(8), 3.0, 40000, 4) +
             "[Input2]\n" + Burst(MidBlockSeconds(12), 0.05, 30000, 4));
  WriteConfiguration(BoardChannels(0, "myotis", 0, 3, "barbastelle", 1));
  Start(true, "myotis");
  ASSERT_TRUE(WaitFor([&] { return !Recordings("myotis").empty(); }, kRunMs)) << Log("myotis");

  Command(IDM_LOG_COMMENT);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = ines_program::FindProcessWindow(program_.dwProcessId,
                                                                             ines_program::kDialogClass,
                                                                             "LOG file comment")) != nullptr; },
                      kStartMs));
  const std::string comment = "Roost exit, 3 bats";
  SendDlgItemMessageA(dialog, IDC_COMMENT_TEXT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(comment.c_str()));
  SendDlgItemMessageA(dialog, IDC_COMMENT_CHANNEL, CB_SETCURSEL, 1, 0);  // 0 is "all"
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, kStartMs));
  // Given while the recording was open: nothing in the LOG until its close.
  EXPECT_EQ(Log("myotis").find(comment), std::string::npos);
  ASSERT_TRUE(WaitFor([&] { return CountLines("myotis", ".WAV ") >= 1 && CountLines("barbastelle", ".WAV ") >= 1; },
                      kRunMs))
      << Log("myotis");
  EXPECT_EQ(StopAndClose(), 0u);

  const std::vector<std::string> myotis = Recordings("myotis"), barbastelle = Recordings("barbastelle");
  ASSERT_EQ(myotis.size(), 1u);
  ASSERT_EQ(barbastelle.size(), 1u);
  const std::string session = SessionTextOf(myotis[0]);
  CheckRecording(myotis[0], 0, BurstRecording(8, 31), {"TIME", "LBL "}, session);
  CheckRecording(barbastelle[0], 1, BurstRecording(12, 12), {"TIME"}, session);
  const std::string bytes = ines_run::ReadAll(myotis[0]);
  const std::string label = "LBL " + ines_run::Le32(65) + comment + std::string(63 - comment.size(), ' ') + "\r\n";
  ASSERT_GE(bytes.size(), label.size());
  EXPECT_EQ(bytes.substr(bytes.size() - label.size()), label);

  // The comment continues the recording's line: 28 blocks and the pre-trigger are 3.8 s.
  const std::string log = Log("myotis");
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n" + std::string(kDateTime) + " T0000001\\.WAV 3\\.8 s " +
                                                RegexQuote(comment) + "\r\n" + kDateTime + " Monitoring stopped$")))
      << log;
  EXPECT_EQ(Log("barbastelle").find(comment), std::string::npos) << Log("barbastelle");
}

TEST_F(BoardRecordingTest, StopInTheMiddleOfARecordingLeavesACompleteFile) {
  WriteBoard(std::string(kBoardHead) + "format=0\n[Input2]\n" + Burst(MidBlockSeconds(5), 1000, 52000, 3));
  WriteConfiguration(BoardChannels(7, "serotine", 1, 2, "quiet", 2));
  Start(true, "serotine");
  // A second of the call is in the file before the stop.
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> files = Recordings("serotine");
    std::error_code ignored;
    return !files.empty() && std::filesystem::file_size(files[0], ignored) > 44 + 2 * kRate;
  }, kRunMs)) << Log("serotine");
  EXPECT_EQ(StopAndClose(), 0u);

  const std::vector<std::string> files = Recordings("serotine");
  ASSERT_EQ(files.size(), 1u);
  ines_run::Recording r;
  ASSERT_TRUE(ines_run::ReadRecording(files[0], &r));
  // Cut by the stop: whole blocks behind the pre-trigger, every one of them the board's.
  const int64_t blocks = (static_cast<int64_t>(r.Samples.size()) - kPreTrigger) / kBlock;
  EXPECT_GE(blocks, 7);
  CheckRecording(files[0], 1, {BurstRecording(5, 5).Offset, kPreTrigger + blocks * kBlock}, {"TIME"},
                 SessionTextOf(files[0]));
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.1f", static_cast<double>(r.Samples.size()) / kRate);
  const std::string log = Log("serotine");
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\n" + std::string(kDateTime) + " T0000001\\.WAV " +
                                                RegexQuote(duration) + " s\r\n" + kDateTime + " Monitoring stopped$")))
      << log;
}

// Names that can't be a folder of their own below the base directory: with a backslash the
// channel's folder is never made and its run is lost, ".." writes beside the base directory.
// Both channels record under their default names inside it, and nothing is written elsewhere.
TEST_F(BoardRecordingTest, ChannelNamesThatCantBeFoldersRecordUnderTheirDefaultNames) {
  WriteBoard(std::string(kBoardHead) + "format=0\n[Input1]\n" + Burst(MidBlockSeconds(6), 0.05, 40000, 4) +
             "[Input2]\n" + Burst(MidBlockSeconds(9), 0.05, 30000, 4));
  WriteConfiguration(BoardChannels(4, "Roost\\Bats", 0, 5, "..", 1));
  Start(true, "channel5");
  ASSERT_TRUE(WaitFor([&] { return CountLines("channel5", ".WAV ") >= 1 && CountLines("channel6", ".WAV ") >= 1; },
                      kRunMs))
      << Log("channel5") << Log("channel6");
  EXPECT_EQ(TakeMessageBox(0), "");
  EXPECT_EQ(StopAndClose(), 0u);

  const std::vector<std::string> roost = Recordings("channel5"), other = Recordings("channel6");
  ASSERT_EQ(roost.size(), 1u);
  ASSERT_EQ(other.size(), 1u);
  const std::string session = SessionTextOf(roost[0]);
  CheckRecording(roost[0], 0, BurstRecording(6, 6), {"TIME"}, session);
  CheckRecording(other[0], 1, BurstRecording(9, 9), {"TIME"}, session);
  auto names = [](const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(names(Base()), (std::vector<std::string>{"channel5", "channel6"}));
  EXPECT_EQ(names(work_), (std::vector<std::string>{"board.txt", "driver_calls.log", "program", "recordings"}));
}

}  // namespace
}  // namespace ines_board
