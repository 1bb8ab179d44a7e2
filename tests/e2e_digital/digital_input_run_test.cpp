// The real program on a simulated NI-DAQmx board whose digital input line 0 is switched by the
// test: a channel triggered by "DIO bit 0" records while the line is held low and for its hold
// after, the same channel inverted records while the line is high, and a failing line read
// stops monitoring once with the driver's box.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

constexpr int kBoardRate = 20000;
// A block is the FFT step doubled until it covers the 0.05 s buffer: 1024 frames. The 0.5 s
// hold (10000 frames) runs out in the tenth block after the trigger's last one.
constexpr int kBlock = 1024;
constexpr int kHoldBlocks = 10;
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr const char* kChannelNames[] = {"di_plain", "di_inverted"};

struct BoardFile {
  std::string Path;
  uint64_t Offset = 0;   // "offs": device frames before the first frame
  uint64_t Frames = 0;
};

::testing::AssertionResult ReadBoardFile(const std::string& path, BoardFile* f) {
  std::string b;
  if (!ReadWholeFile(path, &b)) return ::testing::AssertionFailure() << "cannot read " << path;
  f->Path = path;
  if (b.size() < 44 + 92 || b.compare(0, 4, "RIFF") || b.compare(36, 4, "data") || U32At(b, 24) != kBoardRate ||
      U16At(b, 22) != 1 || U16At(b, 34) != 16)
    return ::testing::AssertionFailure() << path << ": not PCM mono 16 bits at " << kBoardRate << " Hz";
  const uint32_t data = U32At(b, 40);
  const size_t t = 44 + data;
  if (t + 92 > b.size() || b.compare(t, 4, "TIME") || b.compare(t + 72, 4, "offs"))
    return ::testing::AssertionFailure() << path << ": no TIME chunk with offs right after the data";
  f->Offset = U32At(b, t + 80) | static_cast<uint64_t>(U32At(b, t + 84)) << 32;
  f->Frames = data / 2;
  return ::testing::AssertionSuccess();
}

std::string Describe(const std::vector<BoardFile>& files) {
  std::string text;
  for (const BoardFile& f : files)
    text += "  offs " + std::to_string(f.Offset) + ", " + std::to_string(f.Frames) + " frames: " + f.Path + "\n";
  return text;
}

class DigitalInputRunTest : public RecordingRoadTest {
 protected:
  // The rig's sound is not used: no feeder needed, and the source is left alone.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tolvane_di_", true));
    scriptPath_ = folder_ + "board_sim.txt";
    simLogPath_ = folder_ + "sim.log";
  }

  void TearDown() override {
    EndStartedProgram(&info_, kTimeoutMs);
    SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", nullptr);
    SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM_LOG", nullptr);
    if (!std::getenv("TOLVANE_KEEP")) DeleteTree(folder_);
  }

  std::string Script(uint32_t di, const std::string& errors) {
    char text[64];
    std::snprintf(text, sizeof text, "di=0x%X\r\n", di);
    std::string script = "[Dev1]\r\nai=2\r\n" + std::string(text);
    for (int c = 0; c < 2; ++c)
      script += "[Dev1/ai" + std::to_string(c) + "]\r\nsignal=sine\r\nfrequency=" + std::to_string(700 + 300 * c) +
                "\r\namplitude=1.0\r\n";
    return errors.empty() ? script : script + "[Errors]\r\n" + errors + "\r\n";
  }

  // The line states from now on, replaced in one step as the simulator wants it.
  void SetLines(uint32_t di) {
    const std::string next = scriptPath_ + ".new";
    ASSERT_TRUE(WriteWholeFile(next, Script(di, "")));
    ASSERT_TRUE(MoveFileExA(next.c_str(), scriptPath_.c_str(), MOVEFILE_REPLACE_EXISTING));
  }

  // Channels 1 and 2 read ai0 and ai1 of Dev1 at 20 kHz in 0.05 s blocks, both triggered by
  // "DIO bit 0" with a 0.5 s hold and no pre-trigger; channel 2 inverted.
  void UseDigitalInputBoard(const std::string& errors) {
    ASSERT_TRUE(WriteWholeFile(scriptPath_, Script(0xFF, errors)));
    ASSERT_TRUE(CopyFileA((SelfFolder() + "nicaiu.dll").c_str(), (folder_ + "nicaiu.dll").c_str(), FALSE));
    ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", scriptPath_.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM_LOG", simLogPath_.c_str()));
    std::vector<std::pair<std::string, std::string>> keys = {
        {"fAbtast0", std::to_string(kBoardRate)}, {"devbuffer0", "0.05"}, {"format0", "0"},
        {"MaxFileSize/minutes", "10"}, {"bWatchdog/enable", "0"}, {"bconfigured", "1"}, {"bStatus", "0"},
        {"NIDAQmx/DI", "Dev1/port0"}, {"NIDAQmx/bNiDaqDI", "1"}, {"NIDAQmx/bNiDaqDIPlaylist", "0"}};
    for (int c = 0; c < 2; ++c) {
      const std::string n = std::to_string(c);
      for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
               {"active", "1"}, {"id", "0"}, {"typech", "4"}, {"deviceid", "1"}, {"channel", n},
               {"gain", "1"}, {"triggertype", "35"}, {"invert", c == 1 ? "1" : "0"}, {"fhold", "0.5"},
               {"pretrigger", "0"}, {"mint", "0"}, {"name", kChannelNames[c]}})
        keys.push_back({key + n, value});
    }
    for (int c = 2; c < 8; ++c) keys.push_back({"active" + std::to_string(c), "0"});
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(keys));
  }

  std::vector<BoardFile> ChannelFiles(int c) {
    std::vector<std::string> found;
    FindFiles(recordings_, ".wav", &found);
    std::vector<BoardFile> files;
    for (const std::string& path : found) {
      if (path.find(std::string("\\") + kChannelNames[c] + "\\") == std::string::npos) continue;
      BoardFile f;
      EXPECT_TRUE(ReadBoardFile(path, &f));
      files.push_back(f);
    }
    std::sort(files.begin(), files.end(), [](const BoardFile& a, const BoardFile& b) { return a.Offset < b.Offset; });
    return files;
  }

  // The port value of each line read, in order: block processing reads once per block.
  std::vector<uint32_t> LineReads() {
    std::string log;
    ReadWholeFile(simLogPath_, &log);
    std::vector<uint32_t> values;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("DAQmxReadDigitalU32 ", 0) != 0) continue;
      const size_t at = line.find(" value=0x");
      values.push_back(at == std::string::npos ? 0xFFFFFFFFu : std::strtoul(line.c_str() + at + 9, nullptr, 16));
    }
    return values;
  }

  int CountLogCalls(const std::string& function) {
    std::string log;
    ReadWholeFile(simLogPath_, &log);
    int n = 0;
    for (size_t at = log.find("\n" + function + " "); at != std::string::npos; at = log.find("\n" + function + " ", at + 1))
      ++n;
    return n;
  }

  HWND WaitForBox(const std::string& caption, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs && Running()) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
        if (GetCaption(dialog) == caption) return dialog;
      Sleep(100);
    }
    return nullptr;
  }

  std::string scriptPath_, simLogPath_;
};

// The line is high, then held low for 1.5 s, then high again: channel 1 records from the
// block that first reads it low until the hold has run out after the last; channel 2 (inverted)
// records while it is high, so it stops after the hold and starts again.
TEST_F(DigitalInputRunTest, LineHeldLowRecordsOnItsChannelAndInvertReversesIt) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(UseDigitalInputBoard(""));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(1000);
  ASSERT_NO_FATAL_FAILURE(SetLines(0xFE));
  Sleep(1500);
  ASSERT_NO_FATAL_FAILURE(SetLines(0xFF));
  Sleep(1500);
  ExpectNoDialog("while monitoring");
  ASSERT_TRUE(Running());
  CloseAndExpectCleanEnd();

  // Every line read belongs to one processed block: block b covers device frames
  // [b * kBlock, (b + 1) * kBlock).
  const std::vector<uint32_t> reads = LineReads();
  int64_t firstLow = -1, lastLow = -1;
  for (size_t b = 0; b < reads.size(); ++b)
    if ((reads[b] & 1) == 0) {
      if (firstLow < 0) firstLow = static_cast<int64_t>(b);
      lastLow = static_cast<int64_t>(b);
    }
  ASSERT_GE(firstLow, 0) << "no read saw the line low (" << reads.size() << " reads)";
  for (int64_t b = firstLow; b <= lastLow; ++b) EXPECT_EQ(reads[b] & 1, 0u) << "read " << b;
  ASSERT_GT(reads.size(), static_cast<size_t>(lastLow + kHoldBlocks + 4)) << "the run ended before the hold ran out";
  EXPECT_EQ(CountLogCalls("DAQmxCreateDIChan"), static_cast<int>(reads.size()));

  // The trigger state of a block is the line as that block read it, and a recording holds
  // whole blocks: channel 1 from the first low block to the hold's end after the last one.
  const std::vector<BoardFile> plain = ChannelFiles(0);
  ASSERT_EQ(plain.size(), 1u) << Describe(plain) << ListFiles(recordings_);
  const std::string lowReads = "line low in reads " + std::to_string(firstLow) + ".." + std::to_string(lastLow);
  EXPECT_EQ(plain[0].Offset, static_cast<uint64_t>(firstLow * kBlock)) << Describe(plain) << lowReads;
  EXPECT_EQ(plain[0].Offset + plain[0].Frames, static_cast<uint64_t>((lastLow + 1 + kHoldBlocks) * kBlock))
      << Describe(plain) << lowReads;

  // Channel 2 the other way round: from the start to the hold's end after the line went low,
  // and again from the first high block on until the program closed.
  const std::vector<BoardFile> inverted = ChannelFiles(1);
  ASSERT_EQ(inverted.size(), 2u) << Describe(inverted) << ListFiles(recordings_);
  EXPECT_LT(inverted[0].Offset, static_cast<uint64_t>(firstLow * kBlock) / 2) << Describe(inverted);
  EXPECT_EQ(inverted[0].Offset + inverted[0].Frames, static_cast<uint64_t>((firstLow + kHoldBlocks) * kBlock))
      << Describe(inverted) << lowReads;
  EXPECT_EQ(inverted[1].Offset, static_cast<uint64_t>((lastLow + 1) * kBlock)) << Describe(inverted) << lowReads;
  EXPECT_GE(inverted[1].Offset + inverted[1].Frames, static_cast<uint64_t>(reads.size() - 1) * kBlock);
}

// A line read that fails inside the board's road: monitoring stops after the block, one box
// with the driver's text, and no box for the blocks that followed.
TEST_F(DigitalInputRunTest, FailingLineReadStopsMonitoringOnceWithTheDriversBox) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // From the 20th read on (about 1 s into the run) every read fails.
  ASSERT_NO_FATAL_FAILURE(UseDigitalInputBoard("ReadDigitalU32=-200279 20 0"));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  const std::string caption = "NIDAQmx error : DAQmxReadDigitalU32";
  HWND box = WaitForBox(caption, 15000);
  ASSERT_NE(box, nullptr) << "no \"" << caption << "\" box; LOG:\n" << ReadLog();
  char text[4096] = "";
  GetDlgItemTextA(box, kMessageBoxTextId, text, sizeof text);
  EXPECT_STREQ(text, "Simulator: error -200279.");
  EXPECT_NE(ReadLog().find(kStoppedLine), std::string::npos) << "monitoring goes on behind the box:\n" << ReadLog();
  // Monitoring is over: no further reads, and the box is the only one.
  Sleep(1000);
  EXPECT_EQ(LineReads().size(), 20u);
  EXPECT_EQ(LookAtWindows(info_.dwProcessId).Dialogs.size(), 1u);
  ASSERT_NO_FATAL_FAILURE(AnswerBoxAndExpectCleanEnd(box));
  const std::string log = ReadLog();
  size_t stops = 0;
  for (size_t at = log.find(kStoppedLine); at != std::string::npos; at = log.find(kStoppedLine, at + 1)) ++stops;
  EXPECT_EQ(stops, 2u) << "one stop line for each of the two channels:\n" << log;
}

}  // namespace
