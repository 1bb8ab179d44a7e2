// The real program with a decimated device: a simulated NI-DAQmx board at 480 kHz feeds
// channel 1, and channel 2 reads the same input through a decimated device at 40 kHz. Both
// record from their first block; the decimated recording holds the board's tone at the same
// frequency and at the level the decimation gain gives, and its LOG line names the device.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

constexpr int kBoardRate = 480000;
constexpr int kVirtualRate = 40000;
constexpr double kToneHz = 3000;
constexpr double kToneVolts = 2.0;  // of the +-10 V range

struct WavFile {
  std::string Path;
  int Rate = 0, Channels = 0, Bits = 0;
  std::vector<int16_t> Samples;
};

::testing::AssertionResult ReadWav(const std::string& path, WavFile* f) {
  std::string b;
  if (!ReadWholeFile(path, &b)) return ::testing::AssertionFailure() << "cannot read " << path;
  f->Path = path;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE") || b.compare(12, 4, "fmt ") ||
      b.compare(36, 4, "data"))
    return ::testing::AssertionFailure() << path << ": not a canonical PCM WAV file";
  if (U32At(b, 4) != b.size() - 8)
    return ::testing::AssertionFailure() << path << ": RIFF size " << U32At(b, 4) << ", file " << b.size();
  f->Channels = U16At(b, 22);
  f->Rate = static_cast<int>(U32At(b, 24));
  f->Bits = U16At(b, 34);
  const uint32_t data = U32At(b, 40);
  if (44ull + data > b.size()) return ::testing::AssertionFailure() << path << ": data size past the file";
  f->Samples.resize(data / 2);
  std::memcpy(f->Samples.data(), b.data() + 44, f->Samples.size() * 2);
  return ::testing::AssertionSuccess();
}

// Amplitude (RMS x sqrt 2) and the frequency of the strongest bin between 1 and 10 kHz.
void MeasureTone(const std::vector<int16_t>& s, int rate, double* amplitude, double* hz) {
  const size_t from = 1024, n = std::min<size_t>(s.size() - from, 16384);
  double power = 0;
  for (size_t i = from; i < from + n; ++i) power += double(s[i]) * s[i];
  *amplitude = std::sqrt(2 * power / double(n));
  double best = -1;
  for (double f = 1000; f <= 10000; f += 5) {
    double re = 0, im = 0;
    for (size_t i = from; i < from + n; ++i) {
      re += s[i] * std::cos(2 * std::numbers::pi * f * double(i) / rate);
      im += s[i] * std::sin(2 * std::numbers::pi * f * double(i) / rate);
    }
    if (std::hypot(re, im) > best) best = std::hypot(re, im), *hz = f;
  }
}

class DecimationTest : public RecordingRoadTest {
 protected:
  // The rig's sound is not used.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tolvane_decimation_", true));
  }

  void TearDown() override {
    EndStartedProgram(&info_, kTimeoutMs);
    SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", nullptr);
    if (!std::getenv("TOLVANE_KEEP")) DeleteTree(folder_);
  }

  // Channel 1: ai0 of Dev1 at 480 kHz; channel 2: the decimated device (slot 1) at 40 kHz on
  // the same input. Both record everything (a broadband trigger far below the tone). The
  // board's buffer is the one the program asks for.
  void UseDecimatedBoard(int gainShift, int sourceFormat) {
    char script[256];
    std::snprintf(script, sizeof script,
                  "[Dev1]\r\nai=1\r\nmaxrate=1000000\r\n[Dev1/ai0]\r\nsignal=sine\r\nfrequency=%g\r\namplitude=%g\r\n",
                  kToneHz, kToneVolts);
    const std::string scriptPath = folder_ + "board_sim.txt";
    ASSERT_TRUE(WriteWholeFile(scriptPath, script));
    ASSERT_TRUE(CopyFileA((SelfFolder() + "nicaiu.dll").c_str(), (folder_ + "nicaiu.dll").c_str(), FALSE));
    ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", scriptPath.c_str()));
    std::vector<std::pair<std::string, std::string>> keys = {
        {"fAbtast0", std::to_string(kBoardRate)}, {"devbuffer0", "0.02"}, {"nbrwavehdr0", "32"},
        {"format0", std::to_string(sourceFormat)}, {"fAbtast1", std::to_string(kVirtualRate)},
        {"devbuffer1", "0.05"}, {"format1", "0"}, {"decimationgainshift", std::to_string(gainShift)},
        {"channels/enabledecimation", "1"}, {"bWatchdog/enable", "0"}, {"bconfigured", "1"}};
    for (int c = 0; c < 2; ++c) {
      const std::string n = std::to_string(c);
      for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
               {"active", "1"}, {"id", n}, {"typech", c == 0 ? "4" : "201"}, {"deviceid", "1"},
               {"channel", "0"}, {"gain", "1"}, {"triggertype", "0"}, {"frange", "0"}, {"fpegel", "1"},
               {"fhold", "30"}, {"pretrigger", "0"}, {"mint", "0"}, {"name", c == 0 ? "board" : "decimated"}})
        keys.push_back({key + n, value});
    }
    for (int c = 2; c < 8; ++c) keys.push_back({"active" + std::to_string(c), "0"});
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(keys));
  }

  std::vector<WavFile> FilesOf(const char* name) {
    std::vector<std::string> found;
    FindFiles(recordings_, ".wav", &found);
    std::vector<WavFile> files;
    for (const std::string& path : found)
      if (path.find(std::string("\\") + name + "\\") != std::string::npos) {
        WavFile f;
        EXPECT_TRUE(ReadWav(path, &f));
        files.push_back(std::move(f));
      }
    return files;
  }
};

// One preset for both starts (each costs seconds under Wine): a 32-bit source is refused with
// a message and no run, then a 16-bit one records through the decimated device at gain 2.
TEST_F(DecimationTest, DecimatedDeviceRecordsAndLogsLikeARealOne) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("32-bit source");
    ASSERT_NO_FATAL_FAILURE(UseDecimatedBoard(0, 5));
    Start("/AUT /DIR=" + recordings_);
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // An autostart nobody attends tells the refusal in the LOG (and the status window), not in a box.
    const char* const refusal = "decimated device needs 16-bit samples";
    for (DWORD start = GetTickCount();
         ReadLog().find(refusal) == std::string::npos && GetTickCount() - start < kTimeoutMs && Running();)
      Sleep(100);
    const std::string log = ReadLog();
    ASSERT_NE(log.find(refusal), std::string::npos) << "no LOG line on the 32-bit source:\n" << log;
    EXPECT_NE(log.find("delivers 32-bit samples"), std::string::npos) << log;
    Sleep(1000);
    ExpectNoDialog("after the refused start");
    EXPECT_EQ(ReadLog().find(kStartedLine), std::string::npos) << ReadLog();
    CloseAndExpectCleanEnd();
  }

  ASSERT_NO_FATAL_FAILURE(UseDecimatedBoard(1, 0));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(4000);
  ExpectNoDialog("while recording");
  ASSERT_TRUE(Running());
  CloseAndExpectCleanEnd();

  const std::string log = ReadLog();
  EXPECT_NE(log.find("\tMonitoring_started\t(decimated;gain:2)"), std::string::npos) << log;
  std::vector<WavFile> board = FilesOf("board"), decimated = FilesOf("decimated");
  ASSERT_FALSE(board.empty()) << ListFiles(recordings_);
  ASSERT_FALSE(decimated.empty()) << ListFiles(recordings_);
  const WavFile& b = board.front();
  const WavFile& d = decimated.front();
  EXPECT_EQ(b.Rate, kBoardRate);
  EXPECT_EQ(d.Rate, kVirtualRate);
  EXPECT_EQ(d.Channels, 1);
  EXPECT_EQ(d.Bits, 16);
  ASSERT_GT(d.Samples.size(), 20000u) << d.Path;
  // The two recordings cover about the same time.
  EXPECT_NEAR(double(d.Samples.size()) * 12, double(b.Samples.size()), kBoardRate * 0.5);
  double boardAmplitude = 0, boardHz = 0, amplitude = 0, hz = 0;
  MeasureTone(b.Samples, kBoardRate, &boardAmplitude, &boardHz);
  MeasureTone(d.Samples, kVirtualRate, &amplitude, &hz);
  EXPECT_NEAR(boardAmplitude, kToneVolts / 10 * 32768, 300);
  EXPECT_NEAR(boardHz, kToneHz, 10);
  EXPECT_NEAR(hz, kToneHz, 10);
  EXPECT_NEAR(amplitude, 2 * boardAmplitude, 2 * boardAmplitude * 0.03);
}

}  // namespace
