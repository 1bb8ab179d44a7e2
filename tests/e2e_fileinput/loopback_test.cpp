// Files heard through the sound card (the rig's sink) as inputs of the real program: the
// playback loop-back feeds the played file back into block processing, and a WAV file input
// plays through the card; the recordings either triggers hold the file's own samples, up to
// the file's end and nothing behind it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tools/probe/probe_lib.h"

namespace {

using namespace recording_road;

constexpr DWORD kDdeTimeoutMs = 5000;
constexpr int kOpenFileNameCombo = 1148;  // file name box of the open-file dialog
constexpr int kOpenFileNameEdit = 1152;   // the same in the old-style dialog

class LoopbackTest : public RecordingRoadTest {
 protected:
  bool LogHas(const char* text) { return ReadLog().find(text) != std::string::npos; }

  // Until monitoring has stopped: the open-file dialog gets path, the preset chooser is
  // closed, any other dialog fails the test.
  void AnswerUntilStopped(const std::string& path, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    std::vector<HWND> answered;
    while (GetTickCount() - start < timeoutMs && Running() && !LogHas(kStoppedLine)) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        if (std::find(answered.begin(), answered.end(), dialog) != answered.end()) continue;
        answered.push_back(dialog);
        HWND box = GetDlgItem(dialog, kOpenFileNameCombo);
        if (!box) box = GetDlgItem(dialog, kOpenFileNameEdit);
        if (box) {
          SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else {
          if (GetCaption(dialog) != kPresetCaption) ADD_FAILURE() << "the program shows " << DescribeDialog(dialog);
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
      }
      Sleep(100);
    }
  }

  std::vector<Recording> ReadRecordings() {
    std::vector<std::string> paths;
    FindFiles(recordings_, ".wav", &paths);
    std::vector<Recording> all;
    for (const std::string& p : paths) {
      Recording r;
      EXPECT_TRUE(ReadRecording(p, &r));
      EXPECT_EQ(r.BytesPerSample, 2) << p;
      EXPECT_EQ(r.TimeFrames, r.Samples.size()) << p;
      all.push_back(r);
      AddToSoxCheck(p, r.Samples.size());
    }
    return all;
  }
};

// Frames of the recording that are not the signal from offs on (behind the signal's end: not
// silence, which may be words of 1).
size_t CountForeignFrames(const std::vector<int16_t>& signal, const Recording& r, size_t* first) {
  size_t differing = 0;
  for (size_t i = 0; i < r.Samples.size(); ++i) {
    const uint64_t at = r.Offset + i;
    const bool inFile = at < signal.size();
    if (std::abs(r.Samples[i] - (inFile ? signal[at] : 0)) > (inFile ? 0 : 1) && differing++ == 0) *first = i;
  }
  return differing;
}

TEST_F(LoopbackTest, PlayedFileIsRecordedSampleForSample) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // Two in-band calls far enough apart for two recordings, and one below the band.
  const std::vector<ToneBurst> tones = {
      {0.6, 0.040, 45000.0, 8000},
      {1.9, 0.150, 3000.0, 12000},
      {2.4, 0.100, 35000.0, 8000},
  };
  const double seconds = 3.6;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, seconds, tones);
  const std::string path = folder_ + "played.wav";
  ASSERT_TRUE(WriteMonoWavFile(path, kRate, signal));

  // Channel 1 listens to the playback output, which plays through the sound card.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "7"}, {"outtype10", "0"}}));
  Start("/DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  ASSERT_NO_FATAL_FAILURE(CloseChooser());
  std::string error;
  ASSERT_TRUE(WaitForDdeServer("TOLVANE", "main", kDdeTimeoutMs, &error)) << error;
  // Playing starts monitoring at the file's rate; the end of the file stops it again.
  ASSERT_TRUE(PokeDdeItem("TOLVANE", "main", "play", path.c_str(), kDdeTimeoutMs, &error)) << error;
  const DWORD start = GetTickCount();
  while (!LogHas(kStoppedLine) && Running() && GetTickCount() - start < static_cast<DWORD>(seconds * 1000) + 15000)
    Sleep(200);
  ASSERT_TRUE(LogHas(kStoppedLine)) << "monitoring did not end with the file; LOG:\n" << ReadLog() << ListFiles(folder_);
  Sleep(300);
  ExpectNoDialog("after the end of the file");
  CloseAndExpectCleanEnd();

  const std::vector<Recording> recordings = ReadRecordings();
  ASSERT_EQ(recordings.size(), 2u) << ListFiles(recordings_) << "LOG:\n" << ReadLog();
  for (size_t k = 0; k < recordings.size(); ++k) {
    const Recording& r = recordings[k];
    SCOPED_TRACE(r.Path);
    // The in-band call of this recording lies in it, and every frame is the file's from offs on.
    const ToneBurst& tone = tones[k == 0 ? 0 : 2];
    const uint64_t onset = static_cast<uint64_t>(tone.StartSeconds * kRate);
    EXPECT_GE(onset, r.Offset);
    EXPECT_LT(onset, r.Offset + r.Samples.size());
    const int64_t expected = kPreTriggerFrames + static_cast<int64_t>(tone.LengthSeconds * kRate) + kHoldFrames;
    // As on the sound-card road: whole blocks behind the pre-trigger, the block that ends the
    // recording written before the decision that ends it.
    const int64_t length = static_cast<int64_t>(r.Samples.size());
    EXPECT_GE(length, expected - kBlockFrames) << "expected about " << expected << " frames";
    EXPECT_LE(length, expected + 3 * kBlockFrames) << "expected about " << expected << " frames";
    EXPECT_EQ((length - kPreTriggerFrames) % kBlockFrames, 0);
    EXPECT_EQ((r.Offset + kPreTriggerFrames) % kBlockFrames, 0u) << "offs " << r.Offset;
    size_t first = 0;
    EXPECT_EQ(CountForeignFrames(signal, r, &first), 0u)
        << "frames differ from the played file at offs " << r.Offset << ", the first at " << first << " of " << length;
    std::printf("loop-back: %s, offs %llu, %lld frames\n", r.Path.c_str(), static_cast<unsigned long long>(r.Offset),
                static_cast<long long>(length));
  }
}

// A WAV file input that plays through the sound card, with a call so near the end that its
// recording is still open when the file ends: the recording holds the file to its last frame
// and, behind it, only the silence that fills the last block.
TEST_F(LoopbackTest, FileInputThroughTheSoundCardEndsWithTheFile) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const ToneBurst tone{1.5, 0.050, 42000.0, 8000};
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 2.0, {tone});
  const std::string path = folder_ + "short.wav";
  ASSERT_TRUE(WriteMonoWavFile(path, kRate, signal));
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "6"}, {"outtype0", "0"}}));
  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  AnswerUntilStopped(path, 20000);
  ASSERT_TRUE(LogHas(kStoppedLine)) << "monitoring did not end with the file; LOG:\n" << ReadLog();
  Sleep(300);
  ExpectNoDialog("after the end of the file");
  CloseAndExpectCleanEnd();

  const std::vector<Recording> recordings = ReadRecordings();
  ASSERT_EQ(recordings.size(), 1u) << ListFiles(recordings_);
  const Recording& r = recordings[0];
  const uint64_t onset = static_cast<uint64_t>(tone.StartSeconds * kRate);
  EXPECT_GE(onset, r.Offset);
  EXPECT_LT(onset, r.Offset + r.Samples.size());
  const uint64_t blocks = (signal.size() + kBlockFrames - 1) / kBlockFrames;
  EXPECT_GE(r.Offset + r.Samples.size(), signal.size()) << "the recording ends before the file";
  EXPECT_LE(r.Offset + r.Samples.size(), blocks * kBlockFrames) << "blocks behind the file's last one";
  size_t first = 0;
  EXPECT_EQ(CountForeignFrames(signal, r, &first), 0u)
      << "offs " << r.Offset << ", " << r.Samples.size() << " frames, the first foreign at " << first;
  std::printf("file input through the card: offs %llu, %zu frames, file %zu frames\n",
              static_cast<unsigned long long>(r.Offset), r.Samples.size(), signal.size());
}

}  // namespace
