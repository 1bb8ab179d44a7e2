// The whole recording road under the rig: a known signal (silence with tone bursts inside and
// outside the bat band) goes through the PulseAudio pipe source into the real program, which
// monitors with the bat preset and records; afterwards the recordings and the LOG must match
// what was fed. The recordings are also copied beside this executable (e2e_output) with a
// list of their frame counts, which an outside WAV reader checks in a second test.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

TEST_F(RecordingRoadTest, BatPresetRecordsEachInBandBurstWithPreTriggerAndHold) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;

  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back(b.Tone);
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, kSignalSeconds, tones);
  const std::string signalPath = folder_ + "signal.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  // Some blocks of silence first, so that the first burst is not in the warm-up.
  Sleep(1000);
  std::string reply = SendRigSoundCommand("feed file " + signalPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  Sleep(static_cast<DWORD>(kSignalSeconds * 1000) + 1500);
  // What the feeder says it lost of the signal (a feeder or sound server held up too long).
  const std::string fed = SendRigSoundCommand("status");
  ExpectNoDialog("while monitoring");
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  int inBand = 0;
  for (const Burst& b : kBursts) inBand += b.InBand;
  ASSERT_EQ(static_cast<int>(paths.size()), inBand) << "one recording per burst in the band, none for the one below";

  std::map<int, int> filesOfBurst;
  std::vector<int64_t> deviceStarts;  // signal position of device frame 0, per recording
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Recording r;
    ASSERT_TRUE(ReadRecording(path, &r));
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    std::string name = path.substr(path.find_last_of('\\') + 1);
    AddToSoxCheck(path, r.Samples.size());

    Placement p = PlaceRecording(signal, r.Samples);
    ASSERT_GE(p.Burst, 0) << "the recording holds no burst";
    // The sound path is not bit-exact at this rate (steep samples of a burst differ by a few
    // per cent), and 8-bit samples keep only the top byte.
    EXPECT_LE(p.Difference, 4096) << "the recording differs from what was fed (burst " << p.Burst << ", file frame 0 = signal frame "
        << p.Shift << "); frames that differ:"
        << DescribeMismatches(signal, r.Samples, p.Shift, 4096);
    EXPECT_TRUE(kBursts[p.Burst].InBand) << "a recording of the burst below the band";
    ++filesOfBurst[p.Burst];
    deviceStarts.push_back(p.Shift - static_cast<int64_t>(r.Offset));

    // A recording starts one pre-trigger before a block boundary of the device.
    EXPECT_EQ((r.Offset + kPreTriggerFrames) % kBlockFrames, 0u) << "offs " << r.Offset;
    // Where the burst lies in device frames: the recording's first frame is device frame offs.
    const Burst& b = kBursts[p.Burst];
    const int64_t onsetInFile = static_cast<int64_t>(b.Tone.StartSeconds * kRate) - p.Shift;
    const int64_t onset = static_cast<int64_t>(r.Offset) + onsetInFile;
    const int64_t end = onset + static_cast<int64_t>(b.Tone.LengthSeconds * kRate);
    const BurstBlocks expected = ExpectedBurstBlocks(onset, end);
    const int64_t opening = (static_cast<int64_t>(r.Offset) + kPreTriggerFrames) / kBlockFrames;
    const int64_t length = static_cast<int64_t>(r.Samples.size());
    std::printf("%s: burst %d, device frames %lld..%lld, opened after block %lld, %lld frames, offs %llu\n",
                name.c_str(), p.Burst, static_cast<long long>(onset), static_cast<long long>(end),
                static_cast<long long>(opening), static_cast<long long>(length),
                static_cast<unsigned long long>(r.Offset));
    EXPECT_NE(std::find(expected.Opening.begin(), expected.Opening.end(), opening), expected.Opening.end())
        << "the trigger came in block " << opening << ", the burst is first heard in block "
        << ListValues(expected.Opening);
    EXPECT_NE(std::find(expected.Lengths.begin(), expected.Lengths.end(), length), expected.Lengths.end())
        << length << " frames; the pre-trigger and whole blocks give " << ListValues(expected.Lengths);
  }
  for (const auto& [burst, files] : filesOfBurst) EXPECT_EQ(files, 1) << "burst " << burst;
  // The offsets all count from the same first frame of the device: no frame was lost or
  // counted twice between the recordings. The program counts whole blocks and opens each
  // recording one pre-trigger before a block boundary (checked above), so what it could lose
  // or count twice is whole blocks. A shift by part of a block was lost before the program,
  // in the sound server or in Wine's capture on a loaded machine: it is told, not failed.
  for (int64_t s : deviceStarts) {
    const int64_t shift = s - deviceStarts.front();
    if (shift % kBlockFrames != 0) {
      std::printf("the sound path lost %lld frames before the program (rig feeder: %s)\n",
                  static_cast<long long>(shift), fed.c_str());
      continue;
    }
    EXPECT_EQ(shift, 0) << "whole blocks lost or counted twice; rig feeder: " << fed;
  }

  const std::string log = ReadLog();
  const size_t started = log.find(kStartedLine);
  const size_t stopped = log.rfind(kStoppedLine);
  EXPECT_NE(started, std::string::npos) << log;
  ASSERT_NE(stopped, std::string::npos) << log;
  for (const std::string& path : paths) {
    Recording r;
    ReadRecording(path, &r);
    std::string name = path.substr(path.find_last_of('\\') + 1);
    std::string line = name + "\t" + FormatSeconds(static_cast<double>(r.Samples.size()) / kRate) + " s";
    size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << "no LOG line \"" << line << "\" in:\n" << log;
    if (at != std::string::npos) {
      EXPECT_GT(at, started);
      EXPECT_LT(at, stopped);
    }
  }
}


// Closing the program while a long burst sounds: the recording that is open then is closed as
// a whole file (sizes, TIME chunk, the frames up to the stop) and the LOG ends with the stop.
// What the caption line of the first strip shows on the screen: the pixels of the recording
// indicator (left + 131 .. 141 of the strip, gStripLeft 28) in the overload colour, and the
// black text pixels of the status text (left + 93) above the strip.
struct CaptionPixels {
  int Indicator = 0;
  int StatusText = 0;
};

CaptionPixels ReadFirstCaption(HWND window) {
  CaptionPixels seen;
  HDC screen = GetDC(nullptr);
  if (!screen) return seen;
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  constexpr int kLeft = 28;
  int indicatorTop = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = kLeft + 131; x < kLeft + 141; ++x)
      if (GetPixel(screen, origin.x + x, origin.y + y) == RGB(255, 64, 0)) {
        ++seen.Indicator;
        if (indicatorTop < 0) indicatorTop = y;
      }
  // The indicator's top lies 14 rows above the strip; the status text sits in the rows above.
  if (indicatorTop >= 0)
    for (int y = indicatorTop - 2; y < indicatorTop + 11; ++y)
      for (int x = kLeft + 93; x < kLeft + 130; ++x)
        if (GetPixel(screen, origin.x + x, origin.y + y) == RGB(0, 0, 0)) ++seen.StatusText;
  ReleaseDC(nullptr, screen);
  return seen;
}

TEST_F(RecordingRoadTest, ClosingWhileRecordingClosesTheOpenRecordingValid) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const ToneBurst tone{1.0, 6.0, 40000.0, 8000};
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 8.0, {tone});
  const std::string signalPath = folder_ + "long.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(1000);
  const HWND window = LookAtWindows(info_.dwProcessId).Main;
  const CaptionPixels idle = ReadFirstCaption(window);
  EXPECT_EQ(idle.Indicator, 0) << "the recording indicator is lit before any trigger";
  std::string reply = SendRigSoundCommand("feed file " + signalPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  // Well into the burst, far from its end and the hold after it.
  Sleep(3500);
  std::vector<std::string> open;
  FindFiles(recordings_, ".wav", &open);
  EXPECT_EQ(open.size(), 1u) << "the burst has no open recording yet:\n" << ListFiles(folder_);
  // A frame three pixels thick of 10 x 10 pixels, and "TRG" beside it.
  const CaptionPixels recording = ReadFirstCaption(window);
  EXPECT_EQ(recording.Indicator, 84) << "the recording indicator is not lit while recording";
  EXPECT_GT(recording.StatusText, 10) << "no status text while triggered";
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  ASSERT_EQ(paths.size(), 1u) << ListFiles(folder_);
  Recording r;
  ASSERT_TRUE(ReadRecording(paths[0], &r));
  AddToSoxCheck(paths[0], r.Samples.size());
  EXPECT_EQ(r.TimeFrames, r.Samples.size());
  EXPECT_EQ((r.Offset + kPreTriggerFrames) % kBlockFrames, 0u) << "offs " << r.Offset;
  // Pre-trigger plus well over a second of the burst, but cut before the burst's end.
  const int64_t length = static_cast<int64_t>(r.Samples.size());
  std::printf("closed while recording: %lld frames, offs %llu\n", static_cast<long long>(length),
              static_cast<unsigned long long>(r.Offset));
  EXPECT_GE(length, kPreTriggerFrames + kRate);
  EXPECT_LT(length, kPreTriggerFrames + static_cast<int64_t>(tone.LengthSeconds * kRate));
  // The samples are what was fed, up to the last frame written.
  const int64_t onset = FirstLoudIndex(r.Samples, 0, 1000);
  ASSERT_GE(onset, 0) << "the recording holds no burst";
  const int64_t shift = FirstLoudIndex(signal, 0, 1000) - onset;
  int best = 1 << 30;
  int64_t bestShift = shift;
  for (int64_t d = -64; d <= 64; ++d) {
    const int difference = MaxDifference(signal, r.Samples, shift + d);
    if (difference < best) best = difference, bestShift = shift + d;
  }
  EXPECT_LE(best, 4096) << "frames that differ:" << DescribeMismatches(signal, r.Samples, bestShift, 4096);

  const std::string log = ReadLog();
  const size_t stopped = log.rfind(kStoppedLine);
  ASSERT_NE(stopped, std::string::npos) << log;
  const std::string name = paths[0].substr(paths[0].find_last_of('\\') + 1);
  const std::string line = name + "\t" + FormatSeconds(static_cast<double>(length) / kRate) + " s";
  const size_t at = log.find(line);
  EXPECT_NE(at, std::string::npos) << "no LOG line \"" << line << "\" in:\n" << log;
  if (at != std::string::npos) {
    EXPECT_LT(at, stopped);
  }
}


// The same kind of signal through a simulated NI-DAQmx board instead of the sound card: the
// board's samples arrive unchanged, so each recording must equal the scripted input from its
// "offs" on, frame for frame.
TEST_F(RecordingRoadTest, NiDaqmxBoardRecordsTheScriptedInputAtItsOffsets) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // The board's clock starts with monitoring: the bursts come two seconds later than on the
  // sound card road, clear of the warm-up.
  constexpr double kShift = 2.0;
  constexpr double kSeconds = kSignalSeconds + kShift;
  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back({b.Tone.StartSeconds + kShift, b.Tone.LengthSeconds, b.Tone.Frequency, b.Tone.Amplitude});
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, kSeconds, tones);
  const std::string signalPath = folder_ + "board.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  ASSERT_NO_FATAL_FAILURE(UseNiDaqmxBoard(signalPath, ""));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(static_cast<DWORD>(kSeconds * 1000) - 500);
  ExpectNoDialog("while monitoring");
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  std::map<int, int> filesOfBurst;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Recording r;
    ASSERT_TRUE(ReadRecording(path, &r));
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    ASSERT_EQ(r.BytesPerSample, 2);
    AddToSoxCheck(path, r.Samples.size());
    int differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < r.Samples.size(); ++i)
      if (r.Samples[i] != signal[(r.Offset + i) % signal.size()] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0) << "frames that differ from the scripted input at offs " << r.Offset << ", the first at "
                            << first;
    EXPECT_EQ((r.Offset + kPreTriggerFrames) % kBlockFrames, 0u) << "offs " << r.Offset;
    for (int k = 0; k < static_cast<int>(std::size(kBursts)); ++k) {
      const uint64_t onset = static_cast<uint64_t>(tones[k].StartSeconds * kRate);
      if (onset < r.Offset || onset >= r.Offset + r.Samples.size()) continue;
      ++filesOfBurst[k];
      // The board's frames are the signal's: the burst's blocks, and so the length, are known.
      const int64_t end = static_cast<int64_t>(onset) + static_cast<int64_t>(tones[k].LengthSeconds * kRate);
      const BurstBlocks expected = ExpectedBurstBlocks(static_cast<int64_t>(onset), end);
      EXPECT_NE(std::find(expected.Lengths.begin(), expected.Lengths.end(), static_cast<int64_t>(r.Samples.size())),
                expected.Lengths.end())
          << "burst " << k << ": " << r.Samples.size() << " frames; the pre-trigger and whole blocks give "
          << ListValues(expected.Lengths);
    }
    std::printf("%s: offs %llu, %zu frames\n", path.c_str(), static_cast<unsigned long long>(r.Offset), r.Samples.size());
  }
  for (int k = 0; k < static_cast<int>(std::size(kBursts)); ++k)
    EXPECT_EQ(filesOfBurst[k], kBursts[k].InBand ? 1 : 0) << "recordings holding burst " << k << ":\n" << ListFiles(recordings_);
  EXPECT_NE(ReadLog().rfind(kStoppedLine), std::string::npos) << ReadLog();
}

}  // namespace
