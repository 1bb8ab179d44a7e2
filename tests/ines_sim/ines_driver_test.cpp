// The INES driver layer over our simulated driver: a missing driver, the board protocol as the
// driver sees it, the scripted signal read back through the poll in every sample format, the
// digital input word, and driver errors with their texts and clean-up.
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/drivers/ines_driver.h"
#include "legacy/drivers/sample_formats.h"

namespace {

// GetTempPathA returns a path that already ends in a backslash, so the name is simply appended.
// The process id keeps test programs running side by side apart. Tests in one process share the
// path, so the folder may already exist; CreateDirectoryA then fails and the result is ignored.
std::string TempFolder() {
  char path[MAX_PATH];
  GetTempPathA(sizeof path, path);
  std::string folder = std::string(path) + "ines_driver_test_" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

class InesDriverTest : public ::testing::Test {
 protected:
  // ScriptPath and LogPath are built from Folder while the fixture is constructed, so Folder has
  // to stay declared before them.
  std::string Folder = TempFolder();
  std::string ScriptPath = Folder + "board.ini";
  std::string LogPath = Folder + "calls.log";

  // Runs after a failed assertion too, so a broken test leaves neither a loaded driver nor the two
  // environment variables to the next one. RemoveDirectoryA removes only an empty folder, hence
  // the files go first.
  void TearDown() override {
    UnloadInesDriver();
    SetEnvironmentVariableA("TOLVANE_INES_SIM", nullptr);
    SetEnvironmentVariableA("TOLVANE_INES_SIM_LOG", nullptr);
    DeleteFileA(ScriptPath.c_str());
    DeleteFileA(LogPath.c_str());
    RemoveDirectoryA(Folder.c_str());
  }

  void WriteScript(const std::string& text) {
    // Written beside and moved over, so a digital read never sees half a file.
    const std::string temporary = ScriptPath + ".new";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is moved. Binary mode keeps the line ends as the test wrote them.
    std::ofstream(temporary, std::ios::binary) << text;
    MoveFileExA(temporary.c_str(), ScriptPath.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  // Loads the simulator from beside the test under the driver's own name.
  void UseScript(const std::string& text) {
    WriteScript(text);
    // The log starts empty for each script, so call counts and orders cover this script alone. A
    // test that must keep its log while the script changes calls WriteScript instead.
    DeleteFileA(LogPath.c_str());
    SetEnvironmentVariableA("TOLVANE_INES_SIM", ScriptPath.c_str());
    SetEnvironmentVariableA("TOLVANE_INES_SIM_LOG", LogPath.c_str());
    // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_TRUE(LoadInesDriver());
  }

  // The call log without the times.
  std::vector<std::string> Calls() {
    std::ifstream file(LogPath, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
      // The last " t=" is the one cut, so the same letters earlier in a line do no harm. A line
      // without a time gives npos, and substr then keeps it whole.
      const size_t time = line.rfind(" t=");
      lines.push_back(line.substr(0, time));
    }
    return lines;
  }

  // True when `expected` appear in this order among the calls (each a line's beginning).
  ::testing::AssertionResult CallsInOrder(const std::vector<std::string>& expected) {
    // One pass over the log with a single position: other calls may lie between the expected ones,
    // but none may come earlier than its predecessor. Stepping past each match means that an entry
    // listed twice needs two calls.
    const std::vector<std::string> calls = Calls();
    size_t at = 0;
    for (const std::string& want : expected) {
      while (at < calls.size() && calls[at].compare(0, want.size(), want) != 0) ++at;
      if (at == calls.size()) {
        std::string all;
        for (const std::string& c : calls) all += "\n  " + c;
        return ::testing::AssertionFailure() << "no \"" << want << "\" in order; calls:" << all;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  // Matches line beginnings as CallsInOrder does, so a number at the end of `start` needs a blank
  // after it to be exact: "bytes=0 " counts only empty reads. A missing log counts as 0.
  int CountCalls(const std::string& start) {
    int n = 0;
    for (const std::string& c : Calls()) n += c.compare(0, start.size(), start) == 0;
    return n;
  }
};

// Channels count from 0 here and from 1 in the simulator's log and script: FirstChannel 2 with two
// channels is logged as channels=3..4 and fed by [Input3] and [Input4]. The rate of 44100 is
// shared by both channels, and the board's log gives 22123 scans a second for it.
InesAnalogSetup ChannelsThreeAndFour(int32_t gainMillivolts = 10000, bool differential = false) {
  InesAnalogSetup setup;
  setup.FirstChannel = 2;
  setup.ChannelCount = 2;
  setup.SampleRate = 44100;
  setup.GainMillivolts = gainMillivolts;
  setup.Differential = differential;
  return setup;
}

TEST_F(InesDriverTest, MissingDriverMeansNoBoardAndNoCrash) {
  // A failed load is remembered: the calls below report the missing driver and do not go on to
  // load the one beside the program, as a first use after UnloadInesDriver does.
  EXPECT_FALSE(LoadInesDriver("C:\\no such folder\\I516D32.dll"));
  EXPECT_FALSE(gInesDriver.Available);
  std::string text, name;
  EXPECT_FALSE(CheckInesDriver(&text));
  EXPECT_EQ(text, "The INES driver (I516D32.dll) is not installed.");
  EXPECT_FALSE(QueryInesBoardName(&name, &text));
  text.clear();
  EXPECT_EQ(StartInesBoard(ChannelsThreeAndFour(), &text), INES_DRIVER_MISSING);
  EXPECT_EQ(text, "The INES driver (I516D32.dll) is not installed.");
  std::vector<uint8_t> ring(4096);
  int64_t offset = 0;
  EXPECT_LT(PollInesBoard(0, ring.data(), 4096, 1024, &offset, 0), 0);
  EXPECT_EQ(offset, 0);
  // A value no read has produced, to show that a failed read leaves the caller's word untouched.
  uint32_t word = 0x1234;
  EXPECT_EQ(ReadInesDigitalWord(&word, &text), INES_DRIVER_MISSING);
  EXPECT_EQ(word, 0x1234u);
  StopInesBoard(0);
  EXPECT_EQ(GetInesErrorText(-5), "The INES driver (I516D32.dll) is not installed.");

  // A library without the driver's functions is no driver either.
  EXPECT_FALSE(LoadInesDriver("kernel32.dll"));
  EXPECT_FALSE(CheckInesDriver());
}

TEST_F(InesDriverTest, FirstUseLoadsTheDriverFromBesideTheProgram) {
  WriteScript("[Board]\nname=PCI-16\n");
  SetEnvironmentVariableA("TOLVANE_INES_SIM", ScriptPath.c_str());
  // Puts the layer back to its unloaded state, so that the query itself has to load the driver; no
  // test code calls LoadInesDriver here.
  UnloadInesDriver();
  std::string name;
  ASSERT_TRUE(QueryInesBoardName(&name));
  EXPECT_TRUE(gInesDriver.Available);
  EXPECT_EQ(name, "PCI-16");
}

TEST_F(InesDriverTest, BoardProtocolAsTheDriverSeesIt) {
  UseScript("[Board]\nname=\" DAQ 16\"\n");
  std::string name, text;
  ASSERT_TRUE(QueryInesBoardName(&name));
  EXPECT_EQ(name, "DAQ 16") << "blanks around the name go, blanks inside stay";
  // The gain of 2500 mV must reach the driver as the range -2.5..2.5. Parameter sets are numbered
  // as they are handed out and not reused: the name query took P1, the check at the start takes
  // P2, and the running board keeps P3 until the stop.
  const int32_t board = StartInesBoard(ChannelsThreeAndFour(2500, true), &text);
  ASSERT_GE(board, 0) << text;
  StopInesBoard(board);
  EXPECT_TRUE(CallsInOrder({
      // The check at the start: the driver's handle, checked and given back.
      "i_ioctl dev=0 code=1 -> 0 params=P2", "i_ioctl dev=0 code=0 -> 0 params=P2",
      "i_ioctl dev=0 code=2 -> 0 params=P2", "i_ioctl dev=0 code=8 -> 0 name=\" DAQ 16\"",
      "i_open name=\"DAQ 16 ADC\" mode=1 -> 1", "i_ioctl dev=1 code=1 -> 0 params=P3", "pDaqIoA params=P3 index=0 -> block",
      "i_ioctl dev=1 code=3 -> 0 params=P3 channels=3..4 rate=44100 range=-2.5..2.5 input=9 scanrate=22123 format=0",
      // The stop: the board stopped and closed, its parameter set given back.
      "i_ioctl dev=1 code=7 -> 0", "i_close dev=1 -> 0", "i_ioctl dev=0 code=2 -> 0 params=P3"}));
  EXPECT_EQ(gInesDriverHandle, nullptr);

  InesAnalogSetup one;
  one.FirstChannel = 6;
  one.SampleRate = 1000000;
  one.GainMillivolts = 10000;
  ASSERT_GE(StartInesBoard(one, &text), 0) << text;
  EXPECT_TRUE(CallsInOrder({"i_ioctl dev=2 code=3 -> 0 params=P5 channels=7..7 rate=1000000 range=-10..10 input=5 scanrate=625000"}));
}

// The code of a sample as the program holds it after the poll: 16-bit formats signed, 12-bit
// formats at the top of the word, 24- and 32-bit codes as the board wrote them.
int64_t ExpectedSample(double volts, double range, int format) {
  // Formats 2 and 3 have 12 bits, 4 has 24, 5 has 32, and 0 and 1 have 16. The largest code is
  // 2^(bits-1) - 1, so 0.4 of the range in 16 bits is 0.4 * 32767 = 13106.8, rounded to 13107.
  const int bits = format == 2 || format == 3 ? 12 : format == 4 ? 24 : format == 5 ? 32 : 16;
  const double top = std::ldexp(1.0, bits - 1) - 1;
  double code = std::round(volts / range * top);
  // An overdriven input sticks at the ends of the code range: 1.5 times the range in 16 bits would
  // be 49151 and becomes 32767, while the negative side stops at -32768. In 12 bits the top code
  // 2047 is then multiplied by 16 to 32752.
  code = std::min(top, std::max(-top - 1, code));
  return static_cast<int64_t>(code) * (bits == 12 ? 16 : 1);
}

int64_t SampleAt(const uint8_t* at, int bytesPerSample) {
  if (bytesPerSample == 2) return static_cast<int16_t>(at[0] | (at[1] << 8));
  // The three bytes are put at the top of a 32-bit word and shifted down again, which carries the
  // sign along: FF FF FF becomes 0xFFFFFF00 and then -1.
  if (bytesPerSample == 3) return static_cast<int32_t>((at[0] << 8) | (at[1] << 16) | (static_cast<uint32_t>(at[2]) << 24)) >> 8;
  return static_cast<int32_t>(at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

// Only the fraction of a cycle enters the sine, so its argument stays below one turn however long
// the signal runs. The samples are compared for equality, so a change in this arithmetic can move
// an expected code by a step and fail the test.
double Tone(double amplitude, double frequency, double since) {
  return amplitude * std::sin(6.283185307179586 * std::fmod(frequency * since, 1.0));
}

TEST_F(InesDriverTest, ScriptedSignalReadBackInEveryFormat) {
  struct Case {
    int Format;
    int32_t GainMillivolts;
  };
  for (Case c : {Case{0, 10000}, Case{1, 5000}, Case{2, 10000}, Case{3, 2500}, Case{4, 10000}, Case{5, 625}}) {
    SCOPED_TRACE("format " + std::to_string(c.Format));
    const double range = c.GainMillivolts / 1000.0;
    // Input 3 a steady tone; input 4 a burst that overdrives the input from 0.05 s for 0.02 s.
    std::ostringstream script;
    script << "[Board]\nformat=" << c.Format << "\n[Input3]\ntone=1000 " << 0.4 * range
           << "\n[Input4]\nburst=0.05 0.02 3000 " << 1.5 * range << "\n";
    UseScript(script.str());
    std::string text;
    const int32_t board = StartInesBoard(ChannelsThreeAndFour(c.GainMillivolts), &text);
    ASSERT_GE(board, 0) << text;

    const int width = InesBytesPerSample(c.Format);
    const int frames = 1024, bufferBytes = frames * 2 * width;
    const int64_t ringBytes = 3 * bufferBytes;
    std::vector<uint8_t> ring(ringBytes);
    int64_t offset = 0;
    // The poll moves the offset on before it delivers, so the first block lies in the second
    // buffer and the third wraps to 0. With 16-bit samples a buffer is 1024 * 2 * 2 = 4096 bytes,
    // and the offsets are 4096, 8192, 0, 4096.
    const int64_t expectedOffsets[] = {bufferBytes, 2 * bufferBytes, 0, bufferBytes};
    int blocks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Four blocks are 4096 scans, about 0.19 s. The burst covers scans 1107 to 1548, all in the
    // second block, so silence before and after it is checked too. If the deadline passes first,
    // the block count after the loop fails instead of the test hanging.
    while (blocks < 4 && std::chrono::steady_clock::now() < deadline) {
      const int32_t result = PollInesBoard(board, ring.data(), ringBytes, bufferBytes, &offset, c.Format);
      ASSERT_GE(result, 0) << GetInesErrorText(result);
      // Zero means that no full block is ready yet, not an error; a block takes about 46 ms to
      // fill.
      if (result == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      ASSERT_EQ(offset, expectedOffsets[blocks]) << "block " << blocks;
      for (int f = 0; f < frames; ++f) {
        // Scans are counted from the start across the blocks, so a scan lost or read twice between
        // two polls shifts the signal and fails the comparison. Within a frame input 3 comes
        // first, then input 4.
        const int64_t scan = static_cast<int64_t>(blocks) * frames + f;
        const double t = static_cast<double>(scan) / 22123;
        const double burst = t >= 0.05 && t - 0.05 < 0.02 ? Tone(1.5 * range, 3000, t - 0.05) : 0.0;
        const uint8_t* frame = ring.data() + offset + static_cast<int64_t>(f) * 2 * width;
        ASSERT_EQ(SampleAt(frame, width), ExpectedSample(Tone(0.4 * range, 1000, t), range, c.Format)) << "input 3, scan " << scan;
        ASSERT_EQ(SampleAt(frame + width, width), ExpectedSample(burst, range, c.Format)) << "input 4, scan " << scan;
      }
      ++blocks;
    }
    EXPECT_EQ(blocks, 4);
    StopInesBoard(board);
    UnloadInesDriver();
  }
}

TEST_F(InesDriverTest, PollWaitsForMoreThanOneBuffer) {
  UseScript("[Board]\nfifo=10\n");
  std::string text;
  const int32_t board = StartInesBoard(ChannelsThreeAndFour(), &text);
  ASSERT_GE(board, 0) << text;
  // Three seconds of scans per buffer: right after the start the board cannot hold that much.
  const int32_t bufferBytes = 65536 * 2 * 2;
  std::vector<uint8_t> ring(2 * bufferBytes, 0xEE);
  int64_t offset = 0;
  EXPECT_EQ(PollInesBoard(board, ring.data(), 2 * bufferBytes, bufferBytes, &offset, 0), 0);
  EXPECT_EQ(offset, 0);
  // The first block would go to the second buffer, so this is the first byte a premature read
  // would overwrite.
  EXPECT_EQ(ring[bufferBytes], 0xEE) << "nothing read";
  EXPECT_EQ(CountCalls("i_read dev=1 bytes=0 "), 1);
  EXPECT_EQ(CountCalls("i_read dev=1 bytes=262144"), 0);
  StopInesBoard(board);
}

TEST_F(InesDriverTest, DigitalInputWordIsReadAfreshEachTime) {
  UseScript("[Board]\ndio=0xFE\n");
  std::string text;
  const int32_t board = StartInesBoard(ChannelsThreeAndFour(), &text);
  ASSERT_GE(board, 0) << text;
  uint32_t word = 0;
  ASSERT_EQ(ReadInesDigitalWord(&word, &text), 0) << text;
  EXPECT_EQ(word, 0xFEu) << "bit 0 low: input 0 active";
  // WriteScript alone changes the input: UseScript would delete the log and load the driver again
  // under the running board.
  WriteScript("[Board]\ndio=0x7B\n");
  ASSERT_EQ(ReadInesDigitalWord(&word, &text), 0) << text;
  EXPECT_EQ(word, 0x7Bu);
  EXPECT_TRUE(CallsInOrder({"i_open name=\"DAQ516 DIO\" mode=0 -> 2", "i_ioctl dev=2 code=1 -> 0 params=P3",
                            "pDaqIoD params=P3 index=0 -> block",
                            // The first field of the digital parameters, preset otherwise, is 0.
                            "i_ioctl dev=2 code=3 -> 0 params=P3 dio-first=0", "i_read dev=2 bytes=4 -> 4 word=0xFE",
                            "i_close dev=2 -> 0", "i_ioctl dev=0 code=2 -> 0 params=P3"}));
  // The running analog input keeps its own parameter set through the digital reads.
  StopInesBoard(board);
  // Each digital read opens the port anew, so the second one gets device 3. P2 comes back only at
  // the stop, which shows that neither read gave away the analog input's set.
  EXPECT_TRUE(CallsInOrder({"i_read dev=3 bytes=4 -> 4 word=0x7B", "i_close dev=1 -> 0", "i_ioctl dev=0 code=2 -> 0 params=P2"}));
}

TEST_F(InesDriverTest, DriverErrorsComeBackWithTheirTextsAndCleanUp) {
  struct Case {
    const char* Script;
    int32_t Code;
    const char* Text;
    std::vector<std::string> Calls;  // in this order
    const char* Absent;              // a call that must not happen
  };
  // The numbers after an injected code choose the call and how often it fails. "-79 2 1" spares
  // the first code=1 call, made by the check on device 0, and hits the board's own. Each case's
  // lines count devices and parameter sets from 1 again, hence the unload at the end of the loop.
  const Case cases[] = {
      {"[Board]\npresent=0\n", -1001, "Simulator: no INES board is present.",
       {"i_ioctl dev=0 code=0 -> -1001", "i_ioctl dev=0 code=2 -> 0 params=P1"}, "i_open"},
      {"[Errors]\ni_open=-77\n", -77, "Simulator: injected error -77.",
       {"i_ioctl dev=0 code=2 -> 0 params=P1", "i_open name=\"DAQ516 ADC\" mode=1 -> -77"}, "i_close"},
      {"[Errors]\ni_ioctl1=-79 2 1\n", -79, "Simulator: injected error -79.",
       {"i_open name=\"DAQ516 ADC\" mode=1 -> 1", "i_ioctl dev=1 code=1 -> -79", "i_close dev=1 -> 0"}, "pDaqIoA"},
      {"[Errors]\ni_ioctl3=-78 1 1\n", -78, "Simulator: injected error -78.",
       {"i_ioctl dev=1 code=3 -> -78", "i_close dev=1 -> 0", "i_ioctl dev=0 code=2 -> 0 params=P2"}, "i_ioctl dev=1 code=7"},
      {"[Board]\nformat=9\n", -1010, "Simulator: the simulator script does not parse. line 2: bad entry \"format=9\"",
       {"script error: line 2", "i_ioctl dev=0 code=0 -> -1010"}, "i_open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    UseScript(c.Script);
    std::string text;
    EXPECT_EQ(StartInesBoard(ChannelsThreeAndFour(), &text), c.Code);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(gInesDriverHandle, nullptr) << "nothing kept";
    EXPECT_TRUE(CallsInOrder(c.Calls));
    EXPECT_EQ(CountCalls(c.Absent), 0) << c.Absent;
    UnloadInesDriver();
  }
  // After a start that failed half-way the board opens again.
  UseScript("[Errors]\ni_ioctl3=-78 1 1\n");
  std::string text;
  EXPECT_EQ(StartInesBoard(ChannelsThreeAndFour(), &text), -78);
  const int32_t board = StartInesBoard(ChannelsThreeAndFour(), &text);
  EXPECT_GE(board, 0) << text;
  StopInesBoard(board);
}

TEST_F(InesDriverTest, ReadErrorsAndOverflowReachThePoll) {
  struct Case {
    const char* Script;
    int32_t Code;
    const char* TextStart;
    int SleepMs;
  };
  const Case cases[] = {
      {"[Errors]\ni_read=-80 3\n", -80, "Simulator: injected error -80.", 0},
      {"[Board]\nfifo=0.05\n", -1006, "Simulator: the board's buffer overflowed", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    UseScript(c.Script);
    std::string text;
    const int32_t board = StartInesBoard(ChannelsThreeAndFour(), &text);
    ASSERT_GE(board, 0) << text;
    // The scans of 400 ms, about 8850, pile up unread before the first poll, so the small buffer
    // of the second case has overflowed by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.SleepMs));
    std::vector<uint8_t> ring(4 * 256 * 4);
    int64_t offset = 0;
    int32_t result = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls before the failing read may succeed or find nothing, so the loop runs until a negative
    // result. Buffers of 256 scans last about 12 ms, which the 5 ms pause keeps up with.
    while (result >= 0 && std::chrono::steady_clock::now() < deadline) {
      result = PollInesBoard(board, ring.data(), 4 * 256 * 4, 256 * 4, &offset, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, c.Code);
    EXPECT_EQ(GetInesErrorText(result).rfind(c.TextStart, 0), 0u) << GetInesErrorText(result);
    StopInesBoard(board);
    UnloadInesDriver();
  }
}

TEST_F(InesDriverTest, DigitalPortErrors) {
  struct Case {
    const char* Script;
    int32_t Code;
    std::vector<std::string> Calls;
  };
  // No analog input runs here, so the port is device 1 and its set P1. What was obtained before
  // the failure must be given back: a failed open has no close to log, while a failed setup or
  // read is followed by both the close and the return of the set.
  const Case cases[] = {
      {"[Errors]\ni_open=-81\n", -81, {"i_open name=\"DAQ516 DIO\" mode=0 -> -81"}},
      {"[Errors]\ni_ioctl3=-82\n", -82, {"i_ioctl dev=1 code=3 -> -82", "i_close dev=1 -> 0", "i_ioctl dev=0 code=2 -> 0 params=P1"}},
      {"[Errors]\ni_read=-83\n", -83, {"i_read dev=1 bytes=4 -> -83", "i_close dev=1 -> 0", "i_ioctl dev=0 code=2 -> 0 params=P1"}},
      {"[Board]\npresent=0\n", -1001, {"i_ioctl dev=0 code=8 -> -1001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    UseScript(c.Script);
    uint32_t word = 0x5555;
    std::string text;
    EXPECT_EQ(ReadInesDigitalWord(&word, &text), c.Code);
    EXPECT_EQ(text, GetInesErrorText(c.Code));
    EXPECT_EQ(word, 0x5555u) << "the word stays";
    EXPECT_TRUE(CallsInOrder(c.Calls));
    UnloadInesDriver();
  }
}

}  // namespace
