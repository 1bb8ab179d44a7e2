// The built tolvane_ines on the simulated INES board with outside parts: the acoustic monitor
// heard on the rig's sink, the board's digital inputs as trigger sources, and the hand-over of
// recordings to a DDE peer of our own standing in for the analysis program.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ines_recording/board_run.h"
#include "tests/support/tone_strength.h"
#include "tools/probe/probe_lib.h"

namespace ines_board {
namespace {

// The strongest frequency above 200 Hz: a coarse scan of 20 ms pieces (bins wider than the
// steps, so that no tone falls between them), then a fine one over all values around the best.
// The monitor's rate tracking moves a tone by a few hertz, off any grid as fine as the
// resolution of the whole 1.5 s.
double DominantFrequency(const std::vector<double>& values, int rate) {
  const size_t piece = static_cast<size_t>(rate / 50);
  double best = 0, coarse = 0;
  for (double f = 200; f < rate / 2.0; f += 20) {
    double sum = 0;
    for (size_t from = 0; from + piece <= values.size(); from += 5 * piece) {
      const double a = ToneStrength(values, from, piece, 1, f, rate);
      sum += a * a;
    }
    if (sum > best) best = sum, coarse = f;
  }
  best = 0;
  double fine = coarse;
  for (double f = coarse - 100; f <= coarse + 100; f += 1) {
    const double a = ToneStrength(values, 0, values.size(), 1, f, rate);
    if (a > best) best = a, fine = f;
  }
  return fine;
}

// The time of the board's last call in its log (seconds since it loaded).
double LastBoardSeconds(const std::string& log) {
  const size_t at = log.rfind(" t=");
  return at == std::string::npos ? -1 : std::atof(log.c_str() + at + 3);
}

class MonitorAndTriggersTest : public BoardRunTest {
 protected:
  // Sections behind [Configuration] in TOLVANE.INI.
  void AppendConfiguration(const std::string& text) {
    std::ofstream(ines_program::AppDataMakerFolder() + "TOLVANE.INI", std::ios::binary | std::ios::app) << text;
  }
  // Replaces the board's script in one step: the simulator reads dio= on every digital read.
  void ReplaceBoard(const std::string& script) {
    const std::string next = work_ + "board.next";
    std::ofstream(next, std::ios::binary) << script;
    ASSERT_TRUE(MoveFileExA(next.c_str(), (work_ + "board.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  }
  // Waits with this thread's messages pumped: a DDE connect of the program sends to every
  // top-level window, also to those the DDE calls of this thread leave.
  bool WaitPumping(const std::function<bool()>& condition, DWORD limitMs) const {
    const ULONGLONG until = GetTickCount64() + limitMs;
    while (GetTickCount64() < until) {
      if (condition()) return true;
      PumpMessagesFor(100);
    }
    return condition();
  }
  std::string BoardLog() const { return ines_run::ReadAll(work_ + "driver_calls.log"); }
  // Waits until the board has run `seconds` longer than now.
  bool WaitBoardSeconds(double seconds) {
    const double from = LastBoardSeconds(BoardLog());
    return WaitPumping([&] { return LastBoardSeconds(BoardLog()) >= from + seconds; }, kRunMs);
  }
};

TEST_F(MonitorAndTriggersTest, MonitorOutputOnTheSinkHasTheFrequencyOfItsMode) {
  // 45 kHz on the board at 250 kHz per input, mixed, divided or folded down.
  const struct {
    const char* Name;
    const char* Monitor;
    double Expected;
  } modes[] = {
      {"heterodyne at 40 kHz", "mode0=4\r\nbandwidth0=10\r\ncenter0=40000\r\n", 5000},
      {"frequency division by 10", "mode0=5\r\nfd0=5\r\n", 4500},
      {"broad-band, decimated by 32", "mode0=2\r\ndecimation0=-1\r\n", 1875},
      {"1:1, decimated by 4", "mode0=1\r\n", 17500},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.Name);
    WriteBoard(std::string(kBoardHead) + "format=0\n[Input1]\ntone=45000 4\n");
    WriteConfiguration(BoardChannels(0, "monitor", 0, 1, "neighbour", 1));
    AppendConfiguration(std::string("[Monitor]\r\ndevice0=0\r\nchannel0=0\r\n") + m.Monitor);
    Start(true, "monitor");
    const std::string raw = work_ + "sink.raw";
    ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink record " + raw)));
    // Two seconds of what the sink played.
    const uintmax_t want = 2 * RIG_SAMPLE_RATE * 4;
    std::error_code ignored;
    const bool heard = WaitFor([&] { return std::filesystem::file_size(raw, ignored) >= want; }, kRunMs);
    SendRigSoundCommand("sink stop");
    EXPECT_EQ(StopAndClose(), 0u);
    ASSERT_TRUE(heard);
    std::vector<int16_t> samples;
    ASSERT_TRUE(ReadRigSinkRecording(raw, &samples));
    // 1.5 s from 0.5 s on, the left side (a mono output is heard on both).
    std::vector<double> left;
    const size_t length = RIG_SAMPLE_RATE * 3 / 2;
    for (size_t i = RIG_SAMPLE_RATE; i + 1 < samples.size() && left.size() < length; i += 2) left.push_back(samples[i]);
    ASSERT_EQ(left.size(), length);
    double peak = 0;
    for (double v : left) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 1000) << "the monitor was silent";
    EXPECT_NEAR(DominantFrequency(left, RIG_SAMPLE_RATE), m.Expected, 60);
    TearDown();
    SetUp();
  }
}

TEST_F(MonitorAndTriggersTest, LowDigitalInputOpensARecordingOfItsChannelAndAHighOneDoesNot) {
  // Bit 2 low, bit 5 high; silent inputs, so only the digital sources can trigger.
  const std::string head = std::string(kBoardHead) + "format=0\n";
  WriteBoard(head + "dio=0xFB\n");
  std::vector<std::string> lines = BoardChannels(0, "lightbarrier", 0, 1, "camera", 1);
  lines.push_back("triggertype0=36");  // DIO bit 2
  lines.push_back("triggertype1=39");  // DIO bit 5
  WriteConfiguration(lines);
  Start(true, "lightbarrier");
  ASSERT_TRUE(WaitFor([&] { return !Recordings("lightbarrier").empty(); }, kRunMs)) << Log("lightbarrier");
  // The bit goes high between blocks: the recording ends after its hold.
  ReplaceBoard(head + "dio=0xFF\n");
  ASSERT_TRUE(WaitFor([&] { return CountLines("lightbarrier", ".WAV ") == 1; }, kRunMs)) << Log("lightbarrier");
  EXPECT_TRUE(Recordings("camera").empty()) << "bit 5 was high all along";
  // Now bit 5 goes low.
  ReplaceBoard(head + "dio=0xDF\n");
  ASSERT_TRUE(WaitFor([&] { return !Recordings("camera").empty(); }, kRunMs)) << Log("camera");
  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_EQ(Recordings("lightbarrier").size(), 1u);
  EXPECT_EQ(Recordings("camera").size(), 1u);
}

class FakeAnalysisProgram {
 public:
  explicit FakeAnalysisProgram(const std::string& log) : log_(log) {
    std::remove(log.c_str());
    thread_ = std::thread([this] {
      FakeDdeServerOptions options;
      options.Service = "Quibra";
      options.Topic = "main";
      options.LogPath = log_;
      options.Stop = &stop_;
      std::string error;
      RunFakeDdeServer(options, &error);
    });
  }
  ~FakeAnalysisProgram() {
    stop_ = true;
    thread_.join();
  }
  std::string Log() const { return ines_run::ReadAll(log_); }

 private:
  std::string log_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(MonitorAndTriggersTest, HandOverWaitsForTheHandshakeOfTheExactPath) {
  // A call in the band every 12 blocks (about 1.6 s).
  std::string bursts;
  for (int k = 6; k < 600; k += 12) bursts += Burst(MidBlockSeconds(k), 0.05, 40000, 4);
  WriteBoard(std::string(kBoardHead) + "format=0\n[Input1]\n" + bursts);
  std::vector<std::string> lines = BoardChannels(0, "noctule", 0, 1, "neighbour", 1);
  lines.push_back("autotransfer=1");
  lines.push_back("autotransferwait=1");
  WriteConfiguration(lines);
  FakeAnalysisProgram quibra(work_ + "quibra.log");
  std::string error;
  ASSERT_TRUE(WaitForDdeServer("Quibra", "main", 10000, &error)) << error;
  Start(true, "noctule");
  ASSERT_TRUE(WaitForDdeServer("TOLVANE", "main", 10000, &error)) << error;

  const std::string first = Base() + "noctule\\T0000001.WAV";
  const std::string second = Base() + "noctule\\T0000002.WAV";
  auto openfile = [](const std::string& path) {
    return "POKE\tmain\topenfile\t1\t" + std::to_string(path.size() + 1) + "\t" + path + "\n";
  };
  ASSERT_TRUE(WaitPumping([&] { return quibra.Log().find("openfile") != std::string::npos; }, kRunMs))
      << Log("noctule") << Recordings("noctule").size() << " recordings; window answers: "
      << SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
  EXPECT_EQ(quibra.Log(), openfile(first));

  // Requests and executes are refused; any topic connects, but pokes act only on "main".
  std::string reply;
  EXPECT_FALSE(RequestDdeItem("TOLVANE", "main", "handshake", 2000, &reply, &error));
  EXPECT_FALSE(ExecuteDdeCommand("TOLVANE", "main", "handshake", 2000, &error));
  EXPECT_FALSE(PokeDdeItem("TOLVANE", "other", "handshake", first.c_str(), 2000, &error));
  // A too long text is refused, not cut into a path.
  EXPECT_FALSE(PokeDdeItem("TOLVANE", "main", "handshake", (first + std::string(600, 'x')).c_str(), 2000, &error));
  // Three more calls go by unrecorded: the trigger waits for the handshake.
  ASSERT_TRUE(WaitBoardSeconds(5));
  EXPECT_EQ(Recordings("noctule").size(), 1u);

  // A handshake of another path (here the case differs) ends the wait but moves no file number.
  std::string lower = first;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_TRUE(PokeDdeItem("TOLVANE", "main", "handshake", lower.c_str(), 2000, &error)) << error;
  ASSERT_TRUE(WaitPumping([&] { return quibra.Log() == openfile(first) + openfile(second); }, kRunMs)) << quibra.Log();
  ASSERT_EQ(Recordings("noctule").size(), 2u);
  EXPECT_EQ(std::filesystem::path(Recordings("noctule")[1]).filename().string(), "T0000002.WAV");

  // The exact path moves the file number on by one: the next recording skips a number.
  ASSERT_TRUE(PokeDdeItem("TOLVANE", "main", "handshake", second.c_str(), 2000, &error)) << error;
  ASSERT_TRUE(WaitPumping([&] { return Recordings("noctule").size() >= 3; }, kRunMs)) << Log("noctule");
  EXPECT_EQ(std::filesystem::path(Recordings("noctule")[2]).filename().string(), "T0000004.WAV");
  EXPECT_EQ(StopAndClose(), 0u);
}

}  // namespace
}  // namespace ines_board
