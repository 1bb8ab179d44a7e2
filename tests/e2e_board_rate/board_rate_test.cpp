// The real program on a fast simulated NI-DAQmx board whose driver buffer is finite: eight
// channels at 500 kHz with 5 ms blocks are recorded sample for sample, one channel at that rate
// keeps up with a driver buffer of a second, and a program held up for longer than the driver
// buffer lasts stops monitoring with the driver's error and valid files instead of recording
// what the driver no longer had. How fast eight channels go is the benchmark's and the soak
// run's to say: on a shared test machine under Wine they may fall behind the board.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/nicaiu_sim/sim_script.h"
#include "tools/nicaiu_sim/sim_signal.h"

namespace {

using namespace recording_road;

constexpr int kBoardRate = 500000;
constexpr int kChannels = 8;
constexpr int kMessageBoxTextId = 0xFFFF;  // the text of a message box
constexpr char kNiDaqmxCaption[] = "NIDAQmx error";

// One recording of a board channel as read back.
struct BoardFile {
  std::string Path;
  uint64_t Offset = 0;  // "offs": device frames before the file's first frame
  std::vector<int16_t> Samples;
};

// Checks the layout (44-byte PCM header for mono 16 bits at the board rate, header sizes that
// match the file, the TIME chunk right after the data, whole chunks to the end) and reads it.
::testing::AssertionResult ReadBoardFile(const std::string& path, BoardFile* f) {
  std::string b;
  if (!ReadWholeFile(path, &b)) return ::testing::AssertionFailure() << "cannot read " << path;
  f->Path = path;
  if (b.size() < 44 + 92 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE") || b.compare(12, 4, "fmt ") ||
      U32At(b, 16) != 16 || b.compare(36, 4, "data"))
    return ::testing::AssertionFailure() << path << ": not a canonical PCM WAV file (" << b.size() << " bytes)";
  if (U32At(b, 4) != b.size() - 8)
    return ::testing::AssertionFailure() << path << ": RIFF size " << U32At(b, 4) << ", file " << b.size();
  if (U16At(b, 20) != 1 || U16At(b, 22) != 1 || U32At(b, 24) != kBoardRate || U16At(b, 34) != 16 ||
      U16At(b, 32) != 2 || U32At(b, 28) != 2u * kBoardRate)
    return ::testing::AssertionFailure() << path << ": not PCM mono 16 bits at " << kBoardRate << " Hz";
  const uint32_t data = U32At(b, 40);
  if (data % 2 || 44ull + data + 92 > b.size())
    return ::testing::AssertionFailure() << path << ": data size " << data << " does not fit the file";
  const size_t t = 44 + data;
  if (b.compare(t, 4, "TIME") || b.compare(t + 72, 4, "offs") || U32At(b, t + 76) != 12)
    return ::testing::AssertionFailure() << path << ": no TIME chunk with offs right after the data";
  f->Offset = U32At(b, t + 80) | static_cast<uint64_t>(U32At(b, t + 84)) << 32;
  if (U32At(b, t + 88) != data / 2)
    return ::testing::AssertionFailure() << path << ": offs counts " << U32At(b, t + 88) << " frames, data "
                                         << data / 2;
  size_t at = t + 8 + U32At(b, t + 4);
  while (at + 8 <= b.size()) at += 8 + U32At(b, at + 4);
  if (at != b.size()) return ::testing::AssertionFailure() << path << ": chunks do not end at the file's end";
  f->Samples.resize(data / 2);
  std::memcpy(f->Samples.data(), b.data() + 44, data);
  return ::testing::AssertionSuccess();
}

// The board's script: every input its own sine with noise, so that a block of one channel, of
// another time or of another channel never passes for the right one.
std::string BoardScript(const std::string& deviceLines) {
  std::string text = "[Dev1]\r\nai=8\r\nmaxrate=1000000\r\n" + deviceLines;
  for (int c = 0; c < kChannels; ++c) {
    char section[160];
    std::snprintf(section, sizeof section,
                  "[Dev1/ai%d]\r\nsignal=sine\r\nfrequency=%d\r\namplitude=%.2f\r\nnoise=0.2\r\n", c,
                  1000 + 3217 * c, 2.0 + 0.9 * c);
    text += section;
  }
  return text;
}

class BoardRateTest : public RecordingRoadTest {
 protected:
  // The rig's sound is not used: no feeder needed, and the source is left alone.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tolvane_rate_", true));
    unixPidFile_ = UnixPathOf(folder_ + "program.pid");
    ASSERT_FALSE(unixPidFile_.empty());
  }

  void TearDown() override {
    EndStartedProgram(&info_, kTimeoutMs);
    SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", nullptr);
    SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM_LOG", nullptr);
    if (!std::getenv("TOLVANE_KEEP")) DeleteTree(folder_);
  }

  // Channels 1..channels read ai0.. of Dev1 at 500 kHz with 5 ms buffers, each recording from
  // its first block on (a broadband level trigger far below the signal, a long hold), in files
  // of splitMinutes.
  void UseFastBoard(const std::string& deviceLines, const char* splitMinutes, int channels = kChannels) {
    channels_ = channels;
    script_ = BoardScript(deviceLines);
    const std::string scriptPath = folder_ + "board_sim.txt";
    ASSERT_TRUE(WriteWholeFile(scriptPath, script_));
    std::string error;
    ASSERT_TRUE(ParseSimScript(script_, &parsed_, &error)) << error;
    ASSERT_TRUE(CopyFileA((SelfFolder() + "nicaiu.dll").c_str(), (folder_ + "nicaiu.dll").c_str(), FALSE));
    ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", scriptPath.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM_LOG", (folder_ + "sim.log").c_str()));
    std::vector<std::pair<std::string, std::string>> keys = {
        {"fAbtast0", std::to_string(kBoardRate)}, {"devbuffer0", "0.005"}, {"nbrwavehdr0", "32"},
        {"format0", "0"}, {"MaxFileSize/minutes", splitMinutes}, {"bWatchdog/enable", "0"},
        {"bconfigured", "1"}};
    for (int c = 0; c < kChannels; ++c) {
      const std::string n = std::to_string(c);
      for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
               {"active", c < channels ? "1" : "0"}, {"id", "0"}, {"typech", "4"}, {"deviceid", "1"}, {"channel", n},
               {"gain", "1"}, {"triggertype", "0"}, {"frange", "0"}, {"fpegel", "1"}, {"fhold", "5"},
               {"pretrigger", "0"}, {"mint", "0"}, {"name", "board_ai" + n}})
        keys.push_back({key + n, value});
    }
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(keys));
  }

  // Every recording of channel c (device input c; the channel's folder bears its name), in the
  // order of their numbers; without the newest one when skipNewest (it may be being written).
  std::vector<BoardFile> ChannelFiles(int c, bool skipNewest = false) {
    std::vector<std::string> paths, found;
    FindFiles(recordings_, ".wav", &found);
    const std::string folder = "\\board_ai" + std::to_string(c) + "\\";
    for (const std::string& path : found)
      if (path.find(folder) != std::string::npos) paths.push_back(path);
    if (skipNewest && !paths.empty()) paths.pop_back();
    std::vector<BoardFile> files;
    for (const std::string& path : paths) {
      BoardFile f;
      EXPECT_TRUE(ReadBoardFile(path, &f));
      files.push_back(std::move(f));
    }
    return files;
  }

  // Frames of the file that differ from what the board's input c delivered at those scans.
  int CountDifferingFrames(int c, const BoardFile& f) {
    const SimSignal& signal = parsed_.Devices[0].Signals[c];
    int differing = 0;
    for (size_t i = 0; i < f.Samples.size(); ++i)
      differing += f.Samples[i] != SimSignalCode(signal, f.Offset + i, kBoardRate, 10.0, static_cast<uint32_t>(c + 1));
    return differing;
  }

  // Checks every channel's files against the board and that they follow on without a gap;
  // returns the frames the channels recorded (the smallest of the eight).
  uint64_t ExpectFilesEqualTheBoard() {
    uint64_t fewest = UINT64_MAX;
    for (int c = 0; c < channels_; ++c) {
      SCOPED_TRACE("channel " + std::to_string(c + 1));
      std::vector<BoardFile> files = ChannelFiles(c);
      EXPECT_FALSE(files.empty()) << ListFiles(recordings_);
      uint64_t frames = 0;
      for (size_t k = 0; k < files.size(); ++k) {
        EXPECT_EQ(CountDifferingFrames(c, files[k]), 0) << files[k].Path << " at offs " << files[k].Offset;
        if (k > 0)
          EXPECT_EQ(files[k].Offset, files[k - 1].Offset + files[k - 1].Samples.size())
              << files[k].Path << " does not go on where " << files[k - 1].Path << " ended";
        frames += files[k].Samples.size();
      }
      fewest = std::min(fewest, frames);
    }
    return fewest;
  }

  int ReadUnixPid() {
    std::string text;
    return ReadWholeFile(folder_ + "program.pid", &text) ? std::atoi(text.c_str()) : 0;
  }

  // The message box of the given caption, once shown; null on time-out.
  HWND WaitForBox(const char* caption, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs && Running()) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
        if (GetCaption(dialog) == caption) return dialog;
      Sleep(100);
    }
    return nullptr;
  }

  std::string script_;
  SimScript parsed_;
  int channels_ = kChannels;
};

// Before, one tick took one block: with 5 ms blocks the program fell behind the board, the
// driver buffer overflowed and reads failed within seconds.
struct RateCase {
  const char* Name;
  int Channels;
  const char* BufferLine;  // the driver buffer
  bool MustKeepUp;         // no ring overrun, and everything from the start to the close
};

// Eight channels get a driver buffer longer than the run: whether the program keeps up or
// not, nothing may be lost, and what it recorded must be the board's, without a gap. One
// channel gets a buffer of one second and must keep up: a program that took one block a tick
// fell behind at any machine's speed and overflowed it within seconds.
TEST_F(BoardRateTest, At500kHzEveryChannelIsRecordedSampleForSample) {
  const RateCase kCases[] = {
      {"eight channels", kChannels, "aibuffer=12500000\r\n", false},
      {"one channel", 1, "aibuffer=500000\r\n", true},
  };
  constexpr DWORD kRunMs = 20000;
  for (const RateCase& rc : kCases) {
    SCOPED_TRACE(rc.Name);
    if (&rc != kCases) {  // each later case starts from a fresh program folder
      TearDown();
      ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    ConfigureBatPreset();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseFastBoard(rc.BufferLine, "0.1", rc.Channels));
    ASSERT_NO_FATAL_FAILURE(StartMonitoring(false));
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kRunMs && Running()) {
      Sleep(1000);
      if (ReadLog().find("NI-DAQmx read error") != std::string::npos) break;
    }
    ExpectNoDialog("while recording");
    ASSERT_TRUE(Running()) << "the program ended";
    CloseAndExpectCleanEnd();

    const std::string log = ReadLog();
    EXPECT_EQ(log.find("NI-DAQmx read error"), std::string::npos) << log;
    if (rc.MustKeepUp) {
      EXPECT_EQ(log.find("overrun"), std::string::npos) << log;
    }
    std::string simLog;
    ReadWholeFile(folder_ + "sim.log", &simLog);
    EXPECT_EQ(simLog.find("overrun=1"), std::string::npos);
    EXPECT_NE(simLog.find("overrun=0"), std::string::npos) << "no stop of the board's task in the simulator's log";
    const uint64_t frames = ExpectFilesEqualTheBoard();
    // Everything from the start to about the close (the start-up takes some seconds); a
    // program behind the board still records a good part of the run.
    const uint64_t seconds = rc.MustKeepUp ? kRunMs / 1000 - 2 : 5;
    std::printf("%s: %.1f s of the board recorded by every channel\n", rc.Name, double(frames) / kBoardRate);
    EXPECT_GE(frames, static_cast<uint64_t>(kBoardRate) * seconds);
  }
}

// The program is held (stopped from outside) for longer than the driver buffer lasts: the next
// read gets the driver's error, monitoring stops with a LOG line naming it, the box comes after
// the poll and waits for its OK, and every file is valid and holds only what the board delivered.
TEST_F(BoardRateTest, BoardReadTooLateStopsMonitoringWithValidFiles) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // Two channels with a driver buffer of one second: they keep up on a busy machine too, and
  // a hold of three seconds overflows it.
  ASSERT_NO_FATAL_FAILURE(UseFastBoard("aibuffer=500000\r\n", "0.05", 2));
  // Without the status window of the bat preset: its first showing holds the program under
  // Wine without a window manager for longer than this buffer lasts.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"bStatus", "0"}}));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring(false));
  Sleep(4000);
  ASSERT_EQ(ReadLog().find("NI-DAQmx read error"), std::string::npos) << ReadLog();
  const int pid = ReadUnixPid();
  ASSERT_GT(pid, 1);
  const std::string pidText = std::to_string(pid);
  ASSERT_TRUE(RunUnixShell("kill -STOP " + pidText + "; sleep 3; kill -CONT " + pidText, 30000));

  HWND box = WaitForBox(kNiDaqmxCaption, 15000);
  ASSERT_NE(box, nullptr) << "no \"" << kNiDaqmxCaption << "\" box; LOG:\n" << ReadLog();
  char text[4096] = "";
  GetDlgItemTextA(box, kMessageBoxTextId, text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("Simulator: ", 0), 0u) << text;
  EXPECT_NE(std::string(text).find("overwritten"), std::string::npos) << text;
  const std::string log = ReadLog();
  EXPECT_NE(log.find("NI-DAQmx read error: Simulator: the input buffer overflowed"), std::string::npos) << log;
  EXPECT_NE(log.find(kStoppedLine), std::string::npos) << log;
  ASSERT_NO_FATAL_FAILURE(AnswerBoxAndExpectCleanEnd(box));

  // One error line in each channel's LOG: monitoring did not go on reading the failed task.
  const std::string after = ReadLog();
  int errors = 0;
  for (size_t at = after.find("NI-DAQmx read error"); at != std::string::npos; at = after.find("NI-DAQmx read error", at + 1))
    ++errors;
  EXPECT_EQ(errors, channels_) << after;
  const uint64_t frames = ExpectFilesEqualTheBoard();
  EXPECT_GE(frames, static_cast<uint64_t>(kBoardRate) * 3);
}

// What a long run of the program at 8 x 500 kHz keeps: every finished file is checked against
// the board and deleted as the run goes, so that a long run needs little disk.
struct SoakCount {
  int Files = 0;
  uint64_t Frames = 0;     // all channels
  uint64_t Differing = 0;  // frames unlike the board's
  uint64_t Gaps = 0;       // frames missing (or doubled) between consecutive files
};

class BoardSoakTest : public BoardRateTest {
 protected:
  // Checks and deletes each channel's files but its newest (still being written) unless all.
  void CheckFiles(bool all) {
    for (int c = 0; c < kChannels; ++c) {
      std::vector<BoardFile> files = ChannelFiles(c, !all);
      for (size_t k = 0; k < files.size(); ++k) {
        const BoardFile& f = files[k];
        if (next_[c] != UINT64_MAX)
          count_.Gaps += f.Offset > next_[c] ? f.Offset - next_[c] : next_[c] - f.Offset;
        next_[c] = f.Offset + f.Samples.size();
        count_.Differing += static_cast<uint64_t>(CountDifferingFrames(c, f));
        count_.Frames += f.Samples.size();
        ++count_.Files;
        EXPECT_TRUE(DeleteFileA(f.Path.c_str())) << f.Path;
      }
    }
  }

  static std::string Field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "?";
    const size_t from = at + name.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
  }

  SoakCount count_;
  uint64_t next_[kChannels] = {UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX,
                               UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX};
};

// Not part of the suite: scripts/soak runs it, with TOLVANE_SOAK_SECONDS (the run's length)
// and TOLVANE_SOAK_DIR (a Unix folder where it leaves program.pid and the files "started"
// and "closing", and waits for "measured" before it closes the program).
TEST_F(BoardSoakTest, DISABLED_Soak) {
  const char* secondsText = std::getenv("TOLVANE_SOAK_SECONDS");
  const char* dirText = std::getenv("TOLVANE_SOAK_DIR");
  ASSERT_TRUE(secondsText && dirText) << "run by scripts/soak";
  const DWORD runMs = static_cast<DWORD>(std::atoi(secondsText)) * 1000;
  const std::string unixDir = dirText;
  std::string dir = "Z:" + unixDir + "\\";
  for (char& ch : dir)
    if (ch == '/') ch = '\\';
  unixPidFile_ = unixDir + "/program.pid";
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(UseFastBoard("", "0.05"));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring(false));
  ASSERT_TRUE(WriteWholeFile(dir + "started", "1"));
  const std::string simLog = folder_ + "sim.log";
  const DWORD start = GetTickCount();
  std::string log;
  while (GetTickCount() - start < runMs && Running()) {
    Sleep(2000);
    CheckFiles(false);
    // Only the stop's line of the call log counts; the reads would fill the disk.
    WriteWholeFile(simLog, "");
    log = ReadLog();
    if (log.find("NI-DAQmx read") != std::string::npos) break;
  }
  const DWORD ranMs = GetTickCount() - start;
  ASSERT_TRUE(WriteWholeFile(dir + "closing", "1"));
  DWORD waited = GetTickCount();
  while (GetFileAttributesA((dir + "measured").c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - waited < 20000)
    Sleep(100);
  ExpectNoDialog("at the end of the run");
  ASSERT_TRUE(Running());
  CloseAndExpectCleanEnd();
  CheckFiles(true);

  log = ReadLog();
  int errors = 0, overruns = 0;
  for (size_t at = log.find("NI-DAQmx read error"); at != std::string::npos; at = log.find("NI-DAQmx read error", at + 1))
    ++errors;
  for (size_t at = log.find("overrun"); at != std::string::npos; at = log.find("overrun", at + 1)) ++overruns;
  std::string calls;
  ReadWholeFile(simLog, &calls);
  const size_t stop = calls.rfind("DAQmxStopTask");
  const std::string stopLine = stop == std::string::npos ? "" : calls.substr(stop, calls.find('\n', stop) - stop);
  std::printf("soak: ran %.1f s; %d files checked and deleted, %llu frames (all channels), %llu frames unlike the "
              "board, %llu frames missing between files\n",
              ranMs / 1000.0, count_.Files, static_cast<unsigned long long>(count_.Frames),
              static_cast<unsigned long long>(count_.Differing), static_cast<unsigned long long>(count_.Gaps));
  std::printf("soak: driver scans acquired %s, read %s, overrun %s; LOG lines: %d read errors, %d overruns\n",
              Field(stopLine, "acquired").c_str(), Field(stopLine, "read").c_str(), Field(stopLine, "overrun").c_str(),
              errors, overruns);
  // Lost: frames missing between files, frames replaced by others, or a driver overrun.
  std::printf("soak: lost samples: %llu%s\n", static_cast<unsigned long long>(count_.Gaps + count_.Differing),
              Field(stopLine, "overrun") == "0" ? "" : " and the driver buffer overflowed");
  EXPECT_EQ(count_.Differing, 0u);
  EXPECT_EQ(count_.Gaps, 0u);
  EXPECT_EQ(Field(stopLine, "overrun"), "0") << stopLine;
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(overruns, 0);
  EXPECT_GT(count_.Files, 0);
}

}  // namespace
