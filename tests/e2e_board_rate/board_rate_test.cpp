// The real program on a fast simulated NI-DAQmx board whose driver buffer is finite: eight
// channels at 500 kHz with 5 ms blocks are recorded sample for sample with the driver buffer the
// program asks for, one channel at that rate keeps up with a driver buffer of a second, and a
// driver buffer that overflows (forced by the simulator, or the program held for longer than the
// buffer lasts) closes the recordings as valid files, logs the gap with its length and goes on
// recording. How fast eight channels go is the benchmark's and the soak run's to say: on a
// shared test machine under Wine they may fall behind the board.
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
constexpr char kDecimalSeparator = '.';  // the rig's regional setting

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

  // Frames of the file that differ from what the board's input c delivered at those scans;
  // taskStart: the device frame at which the task that delivered them started (its scan 0).
  int CountDifferingFrames(int c, const BoardFile& f, uint64_t taskStart = 0) {
    const SimSignal& signal = parsed_.Devices[0].Signals[c];
    int differing = 0;
    for (size_t i = 0; i < f.Samples.size(); ++i)
      differing += f.Samples[i] !=
                   SimSignalCode(signal, f.Offset + i - taskStart, kBoardRate, 10.0, static_cast<uint32_t>(c + 1));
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

  std::string script_;
  SimScript parsed_;
  int channels_ = kChannels;
};

// Before, one tick took one block: with 5 ms blocks the program fell behind the board, the
// driver buffer overflowed and reads failed within seconds.
struct RateCase {
  const char* Name;
  int Channels;
  const char* BufferLine;  // the driver buffer; none: what the program asks for
  DWORD RunMs;
  bool MustKeepUp;         // no ring overrun, and everything from the start to the close
};

// Eight channels get the driver buffer the program asks for, 10 s, longer than the board's task
// runs: whether the program keeps up or not, nothing may be lost, and what it recorded must be
// the board's, without a gap. Before, the driver kept its own 0.2 s, and the first read, which
// comes well after the start, found it overflowed in about every other start. One channel gets a
// buffer of one second and must keep up: a program that took one block a tick fell behind at any
// machine's speed and overflowed it within seconds.
TEST_F(BoardRateTest, At500kHzEveryChannelIsRecordedSampleForSample) {
  const RateCase kCases[] = {
      {"eight channels", kChannels, "", 6000, false},
      {"one channel", 1, "aibuffer=500000\r\n", 20000, true},
  };
  for (const RateCase& rc : kCases) {
    SCOPED_TRACE(rc.Name);
    if (&rc != kCases) {  // each later case starts from a fresh program folder
      TearDown();
      ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    ConfigureBatPreset();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseFastBoard(rc.BufferLine, "0.1", rc.Channels));
    ASSERT_NO_FATAL_FAILURE(StartMonitoring());
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < rc.RunMs && Running()) {
      Sleep(500);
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
    if (!*rc.BufferLine) {
      EXPECT_NE(simLog.find(" samps=5000000 -> 0 buffer=5000000"), std::string::npos)
          << "no driver buffer of 10 s at 500 kHz:\n" << simLog.substr(0, 4000);
    }
    const uint64_t frames = ExpectFilesEqualTheBoard();
    // Everything from the start to about the close; a program behind the board still records
    // a good part of the run.
    const uint64_t seconds = rc.MustKeepUp ? rc.RunMs / 1000 - 2 : 1;
    std::printf("%s: %.1f s of the board recorded by every channel\n", rc.Name, double(frames) / kBoardRate);
    EXPECT_GE(frames, static_cast<uint64_t>(kBoardRate) * seconds);
  }
}

// Counts the lines of the LOG text that hold `what`.
int CountLines(const std::string& log, const std::string& what) {
  int count = 0;
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++count;
  return count;
}

struct LateCase {
  const char* Name;
  const char* DeviceLines;  // of the board's script
  bool HoldProgram;         // the program is stopped from outside for longer than the buffer lasts
};

// The driver buffer overflows in the middle of the night: the simulator makes it overflow, or the
// program is held (stopped from outside) for three seconds while the buffer lasts one. Every
// channel's LOG names the driver's error and the gap with its length; the recordings open at the
// gap are closed as valid files; monitoring goes on, and the recordings after the gap hold the
// restarted board's samples at offsets that count the lost frames. No box waits for anybody.
// Before, monitoring stopped for the rest of the night with the driver's box.
TEST_F(BoardRateTest, BoardBufferThatOverflowsLeavesALoggedGapAndMonitoringGoesOn) {
  const LateCase kCases[] = {
      {"the simulator overflows the driver buffer", "overflow=4\r\n", false},
      {"the program is held for longer than the driver buffer", "aibuffer=500000\r\n", true},
  };
  const std::string kGapLine = "\tNI-DAQmx input restarted after a gap of ";
  constexpr int kHoldTries = 3;
  int holdTries = 0;
  for (size_t next = 0; next < std::size(kCases);) {
    const LateCase& lc = kCases[next];
    SCOPED_TRACE(lc.Name);
    if (next > 0 || holdTries > 0) {
      TearDown();
      ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    ConfigureBatPreset();
    if (HasFatalFailure()) return;
    // Two channels: they keep up on a busy machine too, also with a buffer of one second.
    ASSERT_NO_FATAL_FAILURE(UseFastBoard(lc.DeviceLines, "0.05", 2));
    // Without the status window of the bat preset: its first showing holds the program under
    // Wine without a window manager for longer than a one-second buffer lasts.
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"bStatus", "0"}}));
    ASSERT_NO_FATAL_FAILURE(StartMonitoring());
    if (lc.HoldProgram) {
      Sleep(4000);
      ASSERT_EQ(ReadLog().find("NI-DAQmx read error"), std::string::npos) << ReadLog();
      const int pid = ReadUnixPid();
      ASSERT_GT(pid, 1);
      const std::string pidText = std::to_string(pid);
      // The shell looks at the LOGs right before the stop: a busy machine may have held the
      // program long enough for the board to overflow already, and a hold that then falls into
      // the restart is another case (the restarted task fails before it delivers: monitoring
      // stops). Such a run is made again. The shell writes what it did, "behind" or "held"
      // (Wine may give no handle of it to wait on).
      const std::string script = folder_ + "hold.sh", done = folder_ + "hold.txt";
      DeleteFileA(done.c_str());
      ASSERT_TRUE(WriteWholeFile(script, "if grep -rqs 'NI-DAQmx read error' '" + UnixPathOf(recordings_) +
                                             "'; then echo behind > '" + UnixPathOf(done) + "'; else kill -STOP " +
                                             pidText + "; sleep 3; kill -CONT " + pidText + "; echo held > '" +
                                             UnixPathOf(done) + "'; fi\n"));
      ASSERT_TRUE(RunUnixShell("sh '" + UnixPathOf(script) + "'", 30000));
      std::string did;
      for (DWORD waited = GetTickCount(); GetTickCount() - waited < 30000 && did.find('\n') == std::string::npos;
           Sleep(100))
        ReadWholeFile(done, &did);
      ASSERT_NE(did.find('\n'), std::string::npos) << "the hold's shell did not end";
      if (did == "behind\n") {
        ASSERT_LT(++holdTries, kHoldTries) << "the board overflowed before every hold:\n" << ReadLog();
        std::printf("the board overflowed before the hold (a busy machine): the run is made again\n");
        continue;
      }
    }
    DWORD start = GetTickCount();
    while (CountLines(ReadLog(), kGapLine) < channels_ && GetTickCount() - start < kTimeoutMs && Running())
      Sleep(200);
    ASSERT_EQ(CountLines(ReadLog(), kGapLine), channels_) << ReadLog();
    // Recordings after the gap (3 s files).
    Sleep(4000);
    ExpectNoDialog("after the gap");
    ASSERT_TRUE(Running()) << "the program ended";
    CloseAndExpectCleanEnd();

    const std::string log = ReadLog();
    EXPECT_EQ(CountLines(log, "\tNI-DAQmx read error: Simulator: the input buffer overflowed"), channels_) << log;
    EXPECT_EQ(CountLines(log, kGapLine), channels_) << log;
    // One run per channel's LOG, stopped only by the close, after the gap.
    EXPECT_EQ(CountLines(log, kStartedLine), channels_) << log;
    EXPECT_EQ(CountLines(log, kStoppedLine), channels_) << log;
    for (size_t at = log.find(kStartedLine); at != std::string::npos; at = log.find(kStartedLine, at + 1))
      EXPECT_LT(log.find(kGapLine, at), log.find(kStoppedLine, at)) << log;
    const size_t gapAt = log.find(kGapLine) + kGapLine.size();
    const size_t open = log.find(" s (", gapAt);
    ASSERT_NE(open, std::string::npos) << log;
    const uint64_t lost = std::strtoull(log.c_str() + open + 4, nullptr, 10);
    // The seconds, with the regional decimal separator, are the samples at the board rate.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(lost) / kBoardRate);
    std::string expected = seconds;
    for (char& ch : expected)
      if (ch == '.') ch = kDecimalSeparator;
    EXPECT_EQ(log.substr(gapAt, open - gapAt), expected) << log;
    EXPECT_LT(lost, static_cast<uint64_t>(kBoardRate) * 30);

    for (int c = 0; c < channels_; ++c) {
      SCOPED_TRACE("channel " + std::to_string(c + 1));
      std::vector<BoardFile> files = ChannelFiles(c);
      ASSERT_GE(files.size(), 2u) << ListFiles(recordings_);
      // Every file follows on from the one before, but one: the first after the gap begins
      // exactly the lost frames after the last one before it ended. Its frames are the
      // restarted task's from its scan 0.
      size_t gaps = 0;
      uint64_t restartFrame = 0, after = 0;
      for (size_t k = 0; k < files.size(); ++k) {
        const uint64_t end = k ? files[k - 1].Offset + files[k - 1].Samples.size() : 0;
        if (k && files[k].Offset != end) {
          ++gaps;
          EXPECT_EQ(files[k].Offset, end + lost) << files[k].Path << " after " << files[k - 1].Path;
          restartFrame = files[k].Offset;
        }
        if (gaps) after += files[k].Samples.size();
        EXPECT_EQ(CountDifferingFrames(c, files[k], gaps ? restartFrame : 0), 0)
            << files[k].Path << " at offs " << files[k].Offset;
      }
      EXPECT_EQ(gaps, 1u);
      EXPECT_GT(after, 0u) << "nothing recorded after the gap";
    }
    std::string simLog;
    ReadWholeFile(folder_ + "sim.log", &simLog);
    EXPECT_EQ(CountLines(simLog, "overrun=1"), 1) << "the board's task did not run again";
    EXPECT_EQ(CountLines(simLog, "overrun=0"), 1);
    ++next;
  }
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
        if (next_[c] != UINT64_MAX && f.Offset != next_[c]) {
          count_.Gaps += f.Offset > next_[c] ? f.Offset - next_[c] : next_[c] - f.Offset;
          // After a gap the board's task was started again: its scans count from here.
          taskStart_[c] = f.Offset;
        }
        next_[c] = f.Offset + f.Samples.size();
        count_.Differing += static_cast<uint64_t>(CountDifferingFrames(c, f, taskStart_[c]));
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
  uint64_t taskStart_[kChannels] = {};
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
  // Every channel's strip drawn, in a window as large as the screen (placed there by its stored
  // position: without a window manager Wine keeps a maximised window's old size on the screen).
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"MainWindowPos/x1", "0"},
                                                {"MainWindowPos/y1", "0"},
                                                {"MainWindowPos/x2", std::to_string(screenWidth)},
                                                {"MainWindowPos/y2", std::to_string(screenHeight)}}));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  RECT area{};
  GetClientRect(main, &area);
  std::printf("soak: main window client area %ld x %ld on a screen of %d x %d\n", area.right, area.bottom,
              screenWidth, screenHeight);
  ASSERT_GT(area.right, screenWidth * 9 / 10) << "the main window does not fill the screen";
  ASSERT_TRUE(WriteWholeFile(dir + "started", "1"));
  const std::string simLog = folder_ + "sim.log";
  const DWORD start = GetTickCount();
  std::string log;
  while (GetTickCount() - start < runMs && Running()) {
    Sleep(2000);
    CheckFiles(false);
    // Only the stop's line of the call log counts; the reads would fill the disk.
    WriteWholeFile(simLog, "");
    // A read error no longer ends the run: the board starts again after a logged gap.
    if (ReadLog().find(kStoppedLine) != std::string::npos) break;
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
  const int errors = CountLines(log, "NI-DAQmx read error");
  const int restarts = CountLines(log, "NI-DAQmx input restarted after a gap");
  const int overruns = CountLines(log, "overrun");
  std::string calls;
  ReadWholeFile(simLog, &calls);
  const size_t stop = calls.rfind("DAQmxStopTask");
  const std::string stopLine = stop == std::string::npos ? "" : calls.substr(stop, calls.find('\n', stop) - stop);
  std::printf("soak: ran %.1f s; %d files checked and deleted, %llu frames (all channels), %llu frames unlike the "
              "board, %llu frames missing between files\n",
              ranMs / 1000.0, count_.Files, static_cast<unsigned long long>(count_.Frames),
              static_cast<unsigned long long>(count_.Differing), static_cast<unsigned long long>(count_.Gaps));
  std::printf("soak: driver scans acquired %s, read %s, overrun %s (the board's last start); LOG lines: %d read "
              "errors, %d restarts after a gap, %d overruns\n",
              Field(stopLine, "acquired").c_str(), Field(stopLine, "read").c_str(), Field(stopLine, "overrun").c_str(),
              errors, restarts, overruns);
  // Lost: frames missing between files (the gaps of restarts among them), frames replaced by
  // others, or a driver overrun.
  std::printf("soak: lost samples: %llu%s\n", static_cast<unsigned long long>(count_.Gaps + count_.Differing),
              Field(stopLine, "overrun") == "0" ? "" : " and the driver buffer overflowed");
  EXPECT_EQ(count_.Differing, 0u);
  EXPECT_EQ(count_.Gaps, 0u);
  EXPECT_EQ(Field(stopLine, "overrun"), "0") << stopLine;
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(restarts, 0);
  EXPECT_EQ(overruns, 0);
  EXPECT_GT(count_.Files, 0);
}

}  // namespace
