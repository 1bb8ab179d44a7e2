// The bat call filter of the real program on a WAV file input: a train of FM calls gives a
// recording, broadband clicks and a loud low tone later in the file give none. The same run
// measures the calls: the call list file and the Detected Calls list hold one row per call.
#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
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
constexpr int kCallCount = 4;
constexpr double kCallSeconds = 0.003;
constexpr double kCallInterval = 0.1;
// Analysis of the filter's defaults: 256-point FFT, 4 steps per frame.
constexpr double kBinHz = kRate / 256.0;
constexpr double kStepSeconds = 256.0 / (4.0 * kRate);
constexpr double kFrameSeconds = 256.0 / kRate;
constexpr char kDetectedCallsCaption[] = "Quorvel-TOLVANE : Detected Calls";
constexpr int kFirstCallListId = 1145;  // channel 1's call list
constexpr int kCallListLabelId = 1377;  // the path of the shown channel's call list file
// Measurement on, with groups, interval, duration, min/max/start/end frequency, time stamp,
// file time offset, file name, ms and kHz, evaluated only while unpaused and gates open.
constexpr char kCallFlags[] = "833291070";

int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::max(-32768.0, std::min(32767.0, v)))); }

std::vector<int16_t> MakeBatNight() {
  std::vector<int16_t> s(static_cast<size_t>(kTotal * kRate), 0);
  auto at = [](double seconds) { return static_cast<size_t>(seconds * kRate); };
  for (int k = 0; k < kCallCount; ++k) {  // 80 -> 30 kHz in 3 ms
    const size_t start = at(kCallsAt + kCallInterval * k), count = at(kCallSeconds);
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

double Number(std::string text) {
  for (char& c : text) c = c == ',' ? '.' : c;
  return std::atof(text.c_str());
}

// "hh:mm:ss.sss" as seconds.
double Seconds(const std::string& text) {
  int hours = 0, minutes = 0;
  double seconds = 0.0;
  std::string t = text;
  for (char& c : t) c = c == ',' ? '.' : c;
  if (std::sscanf(t.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3) return -1.0;
  return hours * 3600.0 + minutes * 60.0 + seconds;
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
      {"CallSettings/flags", kCallFlags}, {"CallSettings/flags2", "0"}, {"CallSettings/fileformat", "0"},
      {"CallSettings/grouptime", "1.0"}, {"CallSettings/minduration", "0.002"},
  }));
  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  std::vector<std::string> seen;
  HWND detectedCalls = AnswerFileRunUntilStopped(path, kDetectedCallsCaption, 60000, &seen);
  ASSERT_NE(ReadLog().find(kStoppedLine), std::string::npos) << "the file's run did not end; LOG:\n" << ReadLog();
  for (const std::string& d : seen) ADD_FAILURE() << "unexpected dialog " << d;
  Sleep(500);
  ASSERT_NE(detectedCalls, nullptr) << "no Detected Calls window with the measurement on";
  HWND callList = GetDlgItem(detectedCalls, kFirstCallListId);
  ASSERT_NE(callList, nullptr);
  const LRESULT listRows = SendMessageA(callList, LVM_GETITEMCOUNT, 0, 0);
  const std::string shownPath = GetCaption(GetDlgItem(detectedCalls, kCallListLabelId));
  // A close request leaves the window on screen; OK destroys it.
  PostMessageA(detectedCalls, WM_COMMAND, IDOK, 0);
  for (DWORD wait = GetTickCount(); IsWindow(detectedCalls) && GetTickCount() - wait < 5000;) Sleep(50);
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

  // The call list file beside the recordings: one row per call, none for clicks or the tone.
  std::vector<std::string> texts, lists;
  FindFiles(recordings_, ".txt", &texts);
  for (const std::string& t : texts) {
    const std::string name = t.substr(t.find_last_of('\\') + 1);
    if (name.rfind("calls", 0) == 0 && name.find("_RECENT") == std::string::npos && name.find("_stat") == std::string::npos)
      lists.push_back(t);
  }
  ASSERT_EQ(lists.size(), 1u) << "one call list file:\n" << ListFiles(recordings_);
  EXPECT_EQ(_stricmp(shownPath.c_str(), lists[0].c_str()), 0) << "the window names " << shownPath;
  std::string text;
  ASSERT_TRUE(ReadWholeFile(lists[0], &text));
  const std::vector<std::vector<std::string>> table = ReadTabTable(text);
  ASSERT_FALSE(table.empty()) << text;
  const std::vector<std::string>& titles = table[0];
  bool missing = false;
  auto column = [&](const char* title) {
    for (size_t c = 0; c < titles.size(); ++c)
      if (titles[c] == title) return static_cast<int>(c);
    ADD_FAILURE() << "no column \"" << title << "\" in " << text;
    missing = true;
    return -1;
  };
  const int group = column("group"), interval = column("interval"), duration = column("duration"),
            minimum = column("min frequency"), maximum = column("max frequency"),
            first = column("start frequency"), last = column("end frequency"), offset = column("file timestamp"),
            file = column("filename");
  if (missing) return;
  ASSERT_EQ(table.size(), 1u + kCallCount) << "rows of the call list file:\n" << text;
  EXPECT_EQ(listRows, kCallCount) << "rows of the Detected Calls list";
  const std::string recordingName = r.Path.substr(r.Path.find_last_of('\\') + 1);
  for (int k = 0; k < kCallCount; ++k) {
    const std::vector<std::string>& row = table[1 + k];
    ASSERT_EQ(row.size(), titles.size()) << text;
    SCOPED_TRACE("call " + std::to_string(k + 1) + ": " + text);
    EXPECT_EQ(row[0], std::to_string(k + 1));
    EXPECT_EQ(row[group], table[1][group]) << "one group";
    // A step's position is where its frame starts: the first frame that holds the call
    // starts up to a frame before it.
    const double start = kCallsAt + kCallInterval * k;
    const double at = Seconds(row[offset]);
    EXPECT_GE(at, start - kFrameSeconds - kStepSeconds) << row[offset];
    EXPECT_LE(at, start + kStepSeconds) << row[offset];
    const double ms = Number(row[duration]);
    EXPECT_GE(ms, 1000.0 * (kCallSeconds - kFrameSeconds)) << row[duration];
    EXPECT_LE(ms, 1000.0 * (kCallSeconds + kFrameSeconds + kStepSeconds)) << row[duration];
    if (k == 0) EXPECT_EQ(row[interval], "") << "the first call has no interval";
    else EXPECT_NEAR(Number(row[interval]), 1000.0 * kCallInterval, 1000.0 * kStepSeconds) << row[interval];
    // The sweep falls, so its first step holds the highest peak and its last the lowest. The
    // first frame that matches holds the call's first quarter frame or less. The tracker loses
    // the sweep once frames run over the call's end, and the measurement leaves out the last
    // two matching steps (the hold ends a step short of its length), so the measured end
    // lies above 30 kHz.
    const double binKHz = kBinHz / 1000.0, sweepKHzPerS = 50.0 / kCallSeconds;
    EXPECT_EQ(row[maximum], row[first]);
    EXPECT_EQ(row[minimum], row[last]);
    EXPECT_LE(Number(row[first]), 80.0 + binKHz) << row[first];
    EXPECT_GE(Number(row[first]), 80.0 - sweepKHzPerS * kFrameSeconds / 4 - binKHz) << row[first];
    EXPECT_GE(Number(row[last]), 30.0 - binKHz) << row[last];
    EXPECT_LE(Number(row[last]), 30.0 + sweepKHzPerS * (kFrameSeconds / 2 + 2 * kStepSeconds) + binKHz) << row[last];
    // The row of the first call is written before its trigger opens the recording.
    if (k > 0 || !row[file].empty()) EXPECT_EQ(row[file], recordingName);
  }
}

}  // namespace
