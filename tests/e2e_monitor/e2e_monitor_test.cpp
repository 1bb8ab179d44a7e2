// What a user hears from the acoustic monitor: a tone goes through the rig's sound source into
// the real program, which monitors with the bat preset; the monitor plays through waveOut into
// the rig's sink, whose recording must hold the tone each mode turns it into.
#include "tests/e2e_recording/recording_road.h"
#include "tests/support/tone_strength.h"

#include <windows.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

constexpr int kSinkRate = 48000;

struct Heard {
  double Frequency = 0;  // dominant, Hz
  int Peak = 0;
};

// The dominant frequency between 100 Hz and 20 kHz of 0.25 s of the recording after its first
// 0.3 s: a coarse scan over 10 ms (wide bins, so that no tone falls between the steps), then a
// fine one over the whole 0.25 s around the best.
Heard Listen(const std::vector<int16_t>& s) {
  Heard heard;
  const size_t skip = kSinkRate * 3 / 10, n = kSinkRate / 4;
  if (s.size() / 2 < skip + n) return heard;
  for (size_t i = skip; i < skip + n; ++i) heard.Peak = std::max(heard.Peak, std::abs(static_cast<int>(s[2 * i])));
  double best = 0;
  for (double f = 100; f <= 20000; f += 25) {
    const double a = ToneStrength(s, 2 * skip, kSinkRate / 100, 2, f, kSinkRate);
    if (a > best) best = a, heard.Frequency = f;
  }
  const double coarse = heard.Frequency;
  best = 0;
  for (double f = coarse - 150; f <= coarse + 150; f += 2) {
    const double a = ToneStrength(s, 2 * skip, n, 2, f, kSinkRate);
    if (a >= best) best = a, heard.Frequency = f;
  }
  return heard;
}

class AcousticMonitorE2eTest : public RecordingRoadTest {
 protected:
  // Records the sink for about a second while the tone (0: silence) is fed.
  std::vector<int16_t> RecordWhileFeeding(int toneHz) {
    const std::string feed = toneHz ? "feed sine " + std::to_string(toneHz) + " 12000" : std::string("feed silence");
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand(feed)));
    // The monitor's queue and the sound server's latency hold what came before.
    Sleep(1500);
    const std::string raw = folder_ + "sink.raw";
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink record " + raw)));
    Sleep(1000);
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink stop")));
    std::vector<int16_t> samples;
    EXPECT_TRUE(ReadRigSinkRecording(raw, &samples)) << raw;
    DeleteFileA(raw.c_str());
    return samples;
  }

  // What the program recorded of the input (the preset records the tones), for failure messages.
  std::string InputSeen() {
    std::vector<std::string> paths;
    FindFiles(recordings_, ".wav", &paths);
    std::string text = "; LOG:\n" + ReadLog() + "; recordings of the input:";
    for (const std::string& path : paths) {
      Recording r;
      if (!ReadRecording(path, &r)) continue;
      int crossings = 0;
      for (size_t i = 1; i < r.Samples.size(); ++i) crossings += r.Samples[i - 1] < 0 && r.Samples[i] >= 0;
      text += " " + std::to_string(r.BytesPerSample * 8) + " bits, " +
              std::to_string(static_cast<double>(crossings) * kRate / std::max<size_t>(1, r.Samples.size())) + " Hz;";
    }
    return text;
  }

  // Sets channel 1's monitor (16-bit samples, waveOut device 0) and starts monitoring.
  void StartWithMonitor(const std::vector<std::pair<std::string, std::string>>& monitorKeys) {
    std::vector<std::pair<std::string, std::string>> keys = {{"format0", "1"}, {"Monitor/device0", "0"},
                                                              {"Monitor/channel0", "0"}, {"Monitor/gain0", "0"}};
    for (const auto& [key, value] : monitorKeys) keys.push_back({"Monitor/" + key, value});
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(keys));
    ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  }
};

TEST_F(AcousticMonitorE2eTest, EachModeTurnsAToneIntoWhatAUserShouldHear) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;

  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Keys;
    int Tone;
    double Expected;
  };
  const Case cases[] = {
      // 30 kHz against a 27 kHz oscillator: the 3 kHz difference, the 57 kHz sum filtered out.
      {"heterodyne", {{"mode0", "4"}, {"center0", "27000"}, {"bandwidth0", "5"}}, 30000, 3000},
      {"frequency division by 10", {{"mode0", "5"}, {"fd0", "5"}}, 30000, 3000},
      {"frequency division by 4", {{"mode0", "5"}, {"fd0", "2"}}, 22000, 5500},
      // 192 kHz halves to 96 kHz, played as it is.
      {"1:1", {{"mode0", "1"}}, 5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(StartWithMonitor(c.Keys));
    Heard heard = Listen(RecordWhileFeeding(c.Tone));
    EXPECT_NEAR(heard.Frequency, c.Expected, c.Expected * 0.02) << InputSeen();
    EXPECT_GT(heard.Peak, 1000);
    if (&c == &cases[0]) {
      // Silence in gives silence out.
      Heard quiet = Listen(RecordWhileFeeding(0));
      EXPECT_LT(quiet.Peak, 100);
    }
    ExpectNoDialog("while monitoring");
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
  }
}

}  // namespace
