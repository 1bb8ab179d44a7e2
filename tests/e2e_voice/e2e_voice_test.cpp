// Spoken "start" and "stop" of the real program under the rig: a burst in the bat band opens a
// recording, whose opening and closing are heard through waveOut in the rig's sink; without the
// "messages" folder the same run records as before and stays silent.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

// Stretches of sound in a sink recording (left channel): 10 ms pieces above a level, joined
// over gaps shorter than 150 ms (the stops inside a word).
struct Sound {
  double From, Seconds;
};

std::vector<Sound> SoundsIn(const std::vector<int16_t>& stereo) {
  const size_t piece = RIG_SAMPLE_RATE / 100;
  std::vector<Sound> sounds;
  int last = -100;
  for (size_t p = 0; (p + 1) * piece * 2 <= stereo.size(); ++p) {
    int peak = 0;
    for (size_t i = p * piece; i < (p + 1) * piece; ++i) peak = std::max(peak, std::abs(stereo[2 * i]));
    if (peak < 500) continue;
    const int at = static_cast<int>(p);
    if (at - last > 15 || sounds.empty()) sounds.push_back({at / 100.0, 0.0});
    sounds.back().Seconds = (at + 1) / 100.0 - sounds.back().From;
    last = at;
  }
  return sounds;
}

std::string Describe(const std::vector<Sound>& sounds) {
  std::string text;
  for (const Sound& s : sounds) text += " [" + FormatSeconds(s.From) + " s, " + FormatSeconds(s.Seconds) + " s long]";
  return text.empty() ? " none" : text;
}

// Seconds of the word file's samples (22050 Hz 16-bit mono); 0 when unreadable.
double WordSeconds(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes) || bytes.size() < 44) return 0;
  return U32At(bytes, 40) / 44100.0;
}

class VoiceRoadTest : public RecordingRoadTest {
 protected:
  // One run: monitoring starts, the burst signal is fed, what the sink heard comes back.
  std::vector<Sound> RunAndListen(const std::string& signalPath, double signalSeconds) {
    DeleteTree(recordings_);
    CreateDirectoryA(recordings_.c_str(), nullptr);
    StartMonitoring();
    if (HasFatalFailure()) return {};
    const std::string raw = folder_ + "sink.raw";
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink record " + raw)));
    const std::string reply = SendRigSoundCommand("feed file " + signalPath);
    EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
    Sleep(static_cast<DWORD>(signalSeconds * 1000) + 1000);
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink stop")));
    ExpectNoDialog("while monitoring");
    EXPECT_TRUE(Running()) << "the program ended while monitoring";
    CloseAndExpectCleanEnd();
    std::vector<int16_t> samples;
    EXPECT_TRUE(ReadRigSinkRecording(raw, &samples));
    DeleteFileA(raw.c_str());
    return SoundsIn(samples);
  }
};

TEST_F(VoiceRoadTest, ARecordingIsAnnouncedByStartAndStopAndSilentWithoutTheWords) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::string words = SelfFolder() + "..\\..\\ui\\messages\\";
  if (GetFileAttributesA(words.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the build made no voice words (espeak-ng or sox missing)";
  // Channel 1 says "start" and "stop" only; no acoustic monitor shares the output.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(
      {{"Monitor/startstop0", "1"}, {"Monitor/mode0", "0"}, {"Monitor/sayf0", "0"}, {"Monitor/over0", "0"}}));

  // One burst in the band, 1 s into the signal; the hold closes its recording about a second later.
  const double signalSeconds = 3.5;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, signalSeconds, {{1.0, 0.100, 40000.0, 8000}});
  const std::string signalPath = folder_ + "signal.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  std::vector<Sound> heard = RunAndListen(signalPath, signalSeconds);
  if (HasFatalFailure()) return;
  std::vector<std::string> recordings;
  FindFiles(recordings_, ".wav", &recordings);
  EXPECT_EQ(recordings.size(), 1u) << "the burst is recorded without the messages folder\n" << ListFiles(folder_);
  EXPECT_TRUE(heard.empty()) << "without the messages folder nothing is to be heard; heard" << Describe(heard);

  const std::string messages = folder_ + "messages\\";
  ASSERT_TRUE(CreateDirectoryA(messages.c_str(), nullptr));
  std::vector<std::string> files;
  FindFiles(words, ".wav", &files);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files)
    ASSERT_TRUE(CopyFileA(file.c_str(), (messages + file.substr(file.find_last_of('\\') + 1)).c_str(), FALSE));

  heard = RunAndListen(signalPath, signalSeconds);
  if (HasFatalFailure()) return;
  recordings.clear();
  FindFiles(recordings_, ".wav", &recordings);
  EXPECT_EQ(recordings.size(), 1u) << ListFiles(folder_);
  // "start" when the recording opens, after the burst began; "stop" when the hold has run out.
  ASSERT_EQ(heard.size(), 2u) << "heard" << Describe(heard);
  const double start = WordSeconds(words + "start.wav"), stop = WordSeconds(words + "stop.wav");
  EXPECT_NEAR(heard[0].Seconds, start, 0.15) << "the first sound is not as long as \"start\":" << Describe(heard);
  EXPECT_NEAR(heard[1].Seconds, stop, 0.15) << "the second sound is not as long as \"stop\":" << Describe(heard);
  EXPECT_GE(heard[0].From, 1.0) << "\"start\" came before the burst:" << Describe(heard);
  // The hold (0.8 s) lies between the opening and the close.
  EXPECT_GE(heard[1].From - heard[0].From, 0.8) << Describe(heard);
}

}  // namespace
