// The bat call filter of the real program on a WAV file input: a train of FM calls gives a
// recording, broadband clicks and a loud low tone later in the file give none.
#include <windows.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"

namespace {

using namespace recording_road;

constexpr double kPi = 3.14159265358979323846;
constexpr double kCallsAt = 0.5;    // s: four FM calls 100 ms apart
constexpr double kClicksAt = 2.2;   // s: twenty clicks 20 ms apart
constexpr double kLowToneAt = 3.2;  // s: 4 kHz for 300 ms
constexpr double kTotal = 4.5;

int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::max(-32768.0, std::min(32767.0, v)))); }

std::vector<int16_t> MakeBatNight() {
  std::vector<int16_t> s(static_cast<size_t>(kTotal * kRate), 0);
  auto at = [](double seconds) { return static_cast<size_t>(seconds * kRate); };
  for (int k = 0; k < 4; ++k) {  // 80 -> 30 kHz in 3 ms
    const size_t start = at(kCallsAt + 0.1 * k), count = at(0.003);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
      s[start + i] = Clip(8000.0 * std::sin(phase));
      phase += 2.0 * kPi * (80000.0 - 50000.0 * i / count) / kRate;
    }
  }
  std::mt19937 random(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int k = 0; k < 20; ++k)
    for (size_t i = 0; i < at(0.0002); ++i) s[at(kClicksAt + 0.02 * k) + i] = Clip(30000.0 * u(random));
  for (size_t i = 0; i < at(0.3); ++i)
    s[at(kLowToneAt) + i] = Clip(16000.0 * std::sin(2.0 * kPi * 4000.0 * i / kRate));
  return s;
}

class BatFilterFileTest : public RecordingRoadTest {};

TEST_F(BatFilterFileTest, TriggersOnTheCallsNotOnClicksOrALowTone) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::vector<int16_t> signal = MakeBatNight();
  const std::string path = folder_ + "night.wav";
  ASSERT_TRUE(WriteMonoWavFile(path, kRate, signal));
  // The filter's defaults at 192 kHz, switched on for channel 1 of a file input.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({
      {"typech0", "6"}, {"outtype0", "7"}, {"whistletracking0", "0"}, {"wtbcf0", "1"},
      {"wtminchange0", "-34"}, {"wtmaxchange0", "-2"}, {"wtminchange2_0", "-5"},
      {"wtmaxchange2_0", "3"}, {"wtmindur0", "0.001"}, {"wtmindur2_0", "0.004"},
      {"wtbmaxdur0", "0"}, {"wtholdtime0", "0.002"}, {"wtoutside0", "1"}, {"wtmonotonic0", "1"},
      {"wtlevel0", "1"}, {"wtslope0", "0"}, {"entropyb0", "0"}, {"hilowratioenable0", "1"},
      {"hilowratio0", "2.0"}, {"hilowratiofc0", "15000"}, {"fpegel0", "0.05"}, {"fu0", "15000"},
      {"fo0", "96000"}, {"fftlength", "256"}, {"overlap", "4"},
  }));
  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  std::vector<std::string> seen;
  std::vector<HWND> answered;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 60000 && Running() &&
         ReadLog().find(kStoppedLine) == std::string::npos) {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
      bool again = false;
      for (HWND a : answered) again = again || (a == dialog && IsWindow(dialog));
      if (again) continue;
      answered.push_back(dialog);
      HWND box = GetDlgItem(dialog, 1148);  // file name of the open-file dialog
      if (!box) box = GetDlgItem(dialog, 1152);
      if (box) {
        SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      } else if (GetCaption(dialog) == kPresetCaption) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      } else {
        seen.push_back(DescribeDialog(dialog));
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      }
    }
    Sleep(100);
  }
  ASSERT_NE(ReadLog().find(kStoppedLine), std::string::npos) << "the file's run did not end; LOG:\n" << ReadLog();
  for (const std::string& d : seen) ADD_FAILURE() << "unexpected dialog " << d;
  Sleep(500);
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  ASSERT_EQ(paths.size(), 1u) << "one recording of the call train:\n" << ListFiles(recordings_);
  Recording r;
  ASSERT_TRUE(ReadRecording(paths[0], &r));
  const uint64_t end = r.Offset + r.Samples.size();
  EXPECT_LE(r.Offset, static_cast<uint64_t>(kCallsAt * kRate)) << "the first call is recorded";
  EXPECT_GE(end, static_cast<uint64_t>((kCallsAt + 0.303) * kRate)) << "the whole train is recorded";
  EXPECT_LT(end, static_cast<uint64_t>(kClicksAt * kRate)) << "the clicks kept the recording going";
  // The recording is the file's samples, unchanged.
  int differing = 0;
  for (size_t i = 0; i < r.Samples.size(); ++i) {
    const uint64_t at = r.Offset + i;
    differing += r.Samples[i] != (at < signal.size() ? signal[at] : 0);
  }
  EXPECT_EQ(differing, 0);
  AddToSoxCheck(r.Path, r.Samples.size());
}

}  // namespace
