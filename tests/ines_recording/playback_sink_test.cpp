// Playback of tolvane_ines into the rig's PulseAudio pipe sink: what the sink receives is the
// WAV file, at the rate the output setting gives, sample for sample within the rounding of the
// output path, and no longer than the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/engine/device_state.h"
#include "legacy/playback/playback.h"
#include "legacy/settings/configuration.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/rig/rig_support.h"
#include "tools/probe/probe_lib.h"

namespace {

namespace fs = std::filesystem;

// Stereo 16-bit samples: 0.05 s of silence, then a tone whose pitch and level change on each
// channel, then the file ends.
std::vector<int16_t> Signal(int frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * 2, 0);
  for (int i = frames / 20; i < frames; ++i) {
    const double t = i / static_cast<double>(frames);
    s[2 * i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * (40 + 200 * t) * i / 1000.0));
    s[2 * i + 1] = static_cast<int16_t>((4000 + 20000 * t) * std::sin(2 * 3.14159265358979 * 31 * i / 1000.0));
  }
  return s;
}

void WriteWav(const std::string& path, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> f;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  f.insert(f.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(rate, 4);
  put(rate * 4, 4);
  put(4, 2);
  put(16, 2);
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (int16_t v : samples) put(static_cast<uint16_t>(v), 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

int64_t FirstLoud(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > 200) return static_cast<int64_t>(i / 2);
  return -1;
}

bool PumpUntil(bool (*done)(), DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    PumpMessagesFor(20);
  }
  return true;
}

TEST(PlaybackSink, TheSinkGetsTheFileAtTheChosenRate) {
  InesTestWindow();
  const fs::path folder = UseFreshConfigurationFolder("playback sink");
  std::strcpy(gPlaybackLogPath, (folder / "playback.log").string().c_str());
  const struct {
    const char* Name;
    int FileRate;
    int32_t OutSampleRate;
  } cases[] = {
      {"the file's own rate", RIG_SAMPLE_RATE, -44100},
      {"a set rate plays a 22050 Hz file at 48000 Hz", 22050, RIG_SAMPLE_RATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int frames = c.FileRate / 2;
    const std::vector<int16_t> signal = Signal(frames);
    const std::string wav = folder.string() + "\\Lockruf ü.wav";  // a narrow (ANSI) path, as the program's
    WriteWav(wav, c.FileRate, signal);
    gConfig.OutType[PLAYBACK_SLOT] = SOUND_CARD;
    gConfig.OutDeviceNumber[PLAYBACK_SLOT] = 0;
    gConfig.OutSampleRate[PLAYBACK_SLOT] = c.OutSampleRate;
    std::strcpy(gPlayFilePath, wav.c_str());
    const std::string raw = (folder / "sink.raw").string();
    std::string reply = SendRigSoundCommand("sink record " + raw);
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
    ASSERT_EQ(StartPlayback(gMainWindow), 1);
    EXPECT_EQ(gConfig.SampleRate[PLAYBACK_SLOT], RIG_SAMPLE_RATE);
    EXPECT_TRUE(PumpUntil([] { return !IsPlaybackOutputBusy(); }, 20000));
    PumpMessagesFor(400);
    reply = SendRigSoundCommand("sink stop");
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
    std::vector<int16_t> sink;
    ASSERT_TRUE(ReadRigSinkRecording(raw, &sink));
    std::remove(raw.c_str());
    ASSERT_GE(FirstLoud(sink), 0) << "nothing was played";
    // The sink may begin with what the sound server held before: the file is placed at the
    // shift where its first loud frames match, then compared whole there.
    const int64_t fileOnset = FirstLoud(signal);
    const int64_t sinkFrames = static_cast<int64_t>(sink.size() / 2);
    auto difference = [&](int64_t shift, int64_t frameCount) {
      int largest = 0;
      for (int64_t i = 0; i < frameCount * 2; ++i) {
        const int64_t at = shift * 2 + i;
        const int got = at >= 0 && at < static_cast<int64_t>(sink.size()) ? sink[at] : 0;
        largest = std::max(largest, std::abs(got - signal[i]));
      }
      return largest;
    };
    int64_t bestShift = 0;
    int bestDifference = 1 << 30;
    for (int64_t shift = -fileOnset; shift + fileOnset < sinkFrames; ++shift) {
      const int64_t onsetAt = (shift + fileOnset) * 2;
      if (std::abs(sink[onsetAt] - signal[fileOnset * 2]) > 2) continue;
      if (difference(shift, fileOnset + 64) > 2) continue;
      const int whole = difference(shift, frames);
      if (whole < bestDifference) {
        bestDifference = whole;
        bestShift = shift;
      }
    }
    EXPECT_LE(bestDifference, 2) << "every sample of the file, within the rounding of the path";
    // Nothing but silence after the file's last frame: it played at the sink's rate, no longer.
    int after = 0;
    for (int64_t at = (bestShift + frames) * 2; at < static_cast<int64_t>(sink.size()) && at < (bestShift + frames + 4800) * 2; ++at)
      after = std::max(after, std::abs(static_cast<int>(sink[at])));
    EXPECT_LE(after, 2);
  }
}

}  // namespace
