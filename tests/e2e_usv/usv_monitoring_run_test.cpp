// Rodent call monitoring through the real program: a WAV file with six whistles of known
// lengths, read as the input of channel 1 with the USV detection defaults, gives one column of
// statistics in the "USV Real-Time Monitoring" window; "Copy" puts the same table on the
// clipboard and the recording's "_usv_stat.txt" holds it too. The wizard's file run records
// the same way.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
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
constexpr int kUsvRate = 250000;
constexpr int kFft = 256;
constexpr int kOverlap = 1;
// One analysis step: FFT length / (sample rate x overlap code).
constexpr double kStepMs = 1000.0 * kFft / (kUsvRate * kOverlap);
constexpr double kFileSeconds = 2.0;
constexpr LRESULT kRodentPreset = 181;
constexpr char kUsvCaption[] = "USV Real-Time Monitoring";
constexpr int kUsvListId = 1145;
constexpr int kCopyButton = 1241;
constexpr char kTrialFolder[] = "cage7";
constexpr char kTrialFile[] = "trial_04.wav";

// The file's own start time, as its "TIME" chunk holds it.
constexpr char kFileStartText[] = "06/15/25 21:30:05";

// The whistles: 10 .. 60 ms at 40 .. 70 kHz, 220 ms apart from 0.5 s on (the recording of
// the permanent trigger opens with the end of the first block).
struct Whistle {
  double Start, Ms, Hz;
};
const Whistle kWhistles[] = {
    {0.50, 10.0, 40000.0}, {0.72, 20.0, 46000.0}, {0.94, 30.0, 52000.0},
    {1.16, 40.0, 58000.0}, {1.38, 50.0, 64000.0}, {1.60, 60.0, 70000.0},
};
constexpr int kWhistleCount = sizeof kWhistles / sizeof kWhistles[0];

int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::max(-32768.0, std::min(32767.0, v)))); }

// A low noise floor with the whistles on it; 0.2 ms fades keep their edges out of the band.
std::vector<int16_t> MakeTrial() {
  const size_t total = static_cast<size_t>(kFileSeconds * kUsvRate);
  std::vector<double> s(total, 0.0);
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 30.0);
  for (double& v : s) v = noise(random);
  for (const Whistle& w : kWhistles) {
    const size_t first = static_cast<size_t>(w.Start * kUsvRate), count = static_cast<size_t>(w.Ms * kUsvRate / 1000.0);
    const double fade = 0.0002 * kUsvRate;
    for (size_t i = 0; i < count; ++i) {
      const double edge = std::min(1.0, std::min<double>(i, count - i) / fade);
      s[first + i] += 6000.0 * edge * std::sin(2.0 * kPi * w.Hz * i / kUsvRate);
    }
  }
  std::vector<int16_t> out(total);
  for (size_t i = 0; i < total; ++i) out[i] = Clip(s[i]);
  return out;
}

void PutLe32(std::string* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutField(std::string* b, const char* tag, const char* text, size_t size) {
  b->append(tag, 4);
  PutLe32(b, static_cast<uint32_t>(size));
  std::string field(text);
  field.resize(size, '\0');
  b->append(field);
}

// A mono 16-bit file with a "TIME" chunk behind its data that dates its first sample.
bool WriteTimedWavFile(const std::string& path, const std::vector<int16_t>& samples) {
  std::string b = "RIFF";
  PutLe32(&b, 0);
  b += "WAVEfmt ";
  PutLe32(&b, 16);
  b += std::string("\x01\x00\x01\x00", 4);
  PutLe32(&b, kUsvRate);
  PutLe32(&b, 2 * kUsvRate);
  b += std::string("\x02\x00\x10\x00", 4);
  b += "data";
  PutLe32(&b, static_cast<uint32_t>(2 * samples.size()));
  b.append(reinterpret_cast<const char*>(samples.data()), 2 * samples.size());
  b += "TIME";
  PutLe32(&b, 84);
  PutField(&b, "file", kFileStartText, 24);
  PutField(&b, "sess", kFileStartText, 24);
  b += "offs";
  PutLe32(&b, 12);
  PutLe32(&b, 0);
  PutLe32(&b, 0);
  PutLe32(&b, static_cast<uint32_t>(samples.size()));
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  return WriteWholeFile(path, b);
}

double Number(std::string text) {
  for (char& c : text) c = c == ',' ? '.' : c;
  return std::atof(text.c_str());
}

std::string Describe(const std::vector<std::vector<std::string>>& table) {
  std::string text;
  for (const auto& row : table) {
    for (const std::string& cell : row) text += cell + " | ";
    text += "\n";
  }
  return text;
}

// The CF_TEXT of the clipboard; "" when there is none.
std::string ReadClipboardText() {
  std::string text;
  for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(50);
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void EmptyTheClipboard() {
  for (int attempt = 0; attempt < 20 && !OpenClipboard(nullptr); ++attempt) Sleep(50);
  EmptyClipboard();
  CloseClipboard();
}

class UsvMonitoringRunTest : public RecordingRoadTest {
 protected:
  void TearDown() override {
    RecordingRoadTest::TearDown();
    EXPECT_TRUE(SetRegionalDecimalSeparator("."));
  }

  // First start: the chooser answered with the rodent preset, its Configuration dialog
  // cancelled; the program saves the configuration as it ends.
  void ConfigureRodentPreset() { ConfigurePreset(kRodentPreset, "rodent"); }
};

// Rows of the window by their labels, and the value column of channel 1.
struct UsvTable {
  std::vector<std::vector<std::string>> Rows;
  const std::string* Value(const std::string& label) const {
    for (size_t r = 1; r < Rows.size(); ++r)
      if (!Rows[r].empty() && Rows[r][0] == label && Rows[r].size() > 1) return &Rows[r][1];
    return nullptr;
  }
};

TEST_F(UsvMonitoringRunTest, SixWhistlesGiveTheirStatisticsInTheWindowOnTheClipboardAndInTheFile) {
  ConfigureRodentPreset();
  if (HasFatalFailure()) return;
  const std::string trialFolder = folder_ + kTrialFolder + "\\";
  CreateDirectoryA(trialFolder.c_str(), nullptr);
  const std::string path = trialFolder + kTrialFile;
  ASSERT_TRUE(WriteTimedWavFile(path, MakeTrial()));
  // Channel 1 reads the file as fast as it can; the USV detection defaults, every statistic
  // row, and the rodent preset's permanent trigger, which records the whole file.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({
      {"typech0", "6"}, {"outtype0", "7"}, {"fAbtast0", std::to_string(kUsvRate)},
      {"bUSVmonitoring", "1"}, {"USVmonitoringFlags", "4095"}, {"triggertype0", "24"},
      {"fftlength", std::to_string(kFft)}, {"overlap", std::to_string(kOverlap)},
      {"frange0", "1"}, {"rms0", "0"}, {"fu0", "20000"}, {"fo0", "120000"},
      {"wtmaxchange0", "3"}, {"wtminchange0", "-10"}, {"wtslope0", "0"}, {"wtlevel0", "0"},
      {"wtmindur0", "0.005"}, {"wtholdtime0", "0.02"}, {"wtmindurtotal0", "0"}, {"wtmonotonic0", "1"},
      {"wtbmaxdur0", "0"}, {"wtmaxdur0", "0.01"}, {"wtmaxdur20", "0.04"}, {"wtoutside0", "0"},
      {"whistletracking0", "0"}, {"wtbcf0", "0"}, {"dateformat", "3"}, {"bconfigured", "1"},
  }));
  // The window shows numbers with the regional decimal comma.
  ASSERT_TRUE(SetRegionalDecimalSeparator(","));

  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  std::vector<std::string> seen;
  HWND usv = AnswerFileRunUntilStopped(path, kUsvCaption, 40000, &seen);
  ASSERT_NE(ReadLog().find(kStoppedLine), std::string::npos) << "the file's run did not end; LOG:\n" << ReadLog();
  for (const std::string& d : seen) ADD_FAILURE() << "unexpected dialog " << d;
  Sleep(500);
  // A short file may end before the loop above looked again; the window stays after the run.
  for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
    if (!usv && GetCaption(dialog) == kUsvCaption) usv = dialog;
  ASSERT_NE(usv, nullptr) << "no \"" << kUsvCaption << "\" window of the program with USV monitoring on";
  ASSERT_TRUE(IsWindow(usv)) << "the window closed with the run";
  HWND list = GetDlgItem(usv, kUsvListId);
  ASSERT_NE(list, nullptr);
  const LRESULT listRows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  const LRESULT listColumns =
      SendMessageA(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0);

  // "Copy" puts the list with its titles on the clipboard.
  // Under load the clipboard may be slow to take the text: the button is pressed again then.
  std::string copied;
  for (int press = 0; press < 3 && copied.empty(); ++press) {
    EmptyTheClipboard();
    PostMessageA(usv, WM_COMMAND, MAKEWPARAM(kCopyButton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(usv, kCopyButton)));
    for (DWORD wait = GetTickCount(); copied.empty() && GetTickCount() - wait < 5000; Sleep(100)) copied = ReadClipboardText();
  }
  // "Close" ends the window; nothing else is left open.
  PostMessageA(usv, WM_COMMAND, IDCANCEL, 0);
  for (DWORD wait = GetTickCount(); IsWindow(usv) && GetTickCount() - wait < 5000;) Sleep(50);
  EXPECT_FALSE(IsWindow(usv)) << "Close left the window open";
  ExpectNoDialog("after closing the USV window");
  CloseAndExpectCleanEnd();

  // The recording of the whole file and its statistics file beside it.
  std::vector<std::string> recordings, statistics;
  FindFiles(recordings_, ".wav", &recordings);
  FindFiles(recordings_, "_usv_stat.txt", &statistics);
  ASSERT_EQ(recordings.size(), 1u) << ListFiles(recordings_) << "LOG:\n" << ReadLog();
  ASSERT_EQ(statistics.size(), 1u) << ListFiles(recordings_);
  EXPECT_EQ(statistics[0], recordings[0].substr(0, recordings[0].size() - 4) + "_usv_stat.txt");
  std::string fileText;
  ASSERT_TRUE(ReadWholeFile(statistics[0], &fileText));

  UsvTable shown{ReadTabTable(copied)};
  SCOPED_TRACE("clipboard:\n" + Describe(shown.Rows) + "file:\n" + fileText);
  EXPECT_EQ(ReadTabTable(fileText), shown.Rows) << "the file holds what the window shows";
  // Titles: "channel" and the folder of the channel's file; one row per statistic.
  const std::vector<std::string> labels = {
      "date", "start time", "filename", "elapsed time [s]", "number of events", "total duration [s]",
      "relative on-time [%]", "mean duration [ms]", "max duration [ms]", "min duration [ms]",
      "variance of durations [ms2]", "standard deviation of durations [ms]"};
  ASSERT_FALSE(shown.Rows.empty());
  EXPECT_EQ(shown.Rows[0], (std::vector<std::string>{"channel", kTrialFolder}));
  EXPECT_EQ(listColumns, 2);
  EXPECT_EQ(listRows, static_cast<LRESULT>(labels.size()));
  std::vector<std::string> shownLabels;
  for (size_t r = 1; r < shown.Rows.size(); ++r) shownLabels.push_back(shown.Rows[r].empty() ? "" : shown.Rows[r][0]);
  EXPECT_EQ(shownLabels, labels);
  for (const std::string& label : labels)
    if (!shown.Value(label)) ADD_FAILURE() << "no value for \"" << label << "\"";
  if (HasFailure()) return;

  // The known durations; the detection measures them in whole analysis steps.
  std::vector<double> ms;
  for (const Whistle& w : kWhistles) ms.push_back(w.Ms);
  const double sum = std::accumulate(ms.begin(), ms.end(), 0.0);
  const double mean = sum / kWhistleCount;
  double squares = 0.0;
  for (double d : ms) squares += (d - mean) * (d - mean);
  const double variance = squares / (kWhistleCount - 1);
  // Each duration within a step moves the sample variance by at most this much.
  double varianceSlack = 0.0;
  for (double d : ms) varianceSlack += 2.0 * std::abs(d - mean) * kStepMs + kStepMs * kStepMs;
  varianceSlack /= kWhistleCount - 1;

  EXPECT_EQ(*shown.Value("number of events"), std::to_string(kWhistleCount));
  EXPECT_EQ(*shown.Value("filename"), kTrialFile);
  // The recording starts within the file's first second: its date in the LOG date format
  // (YYYY-MM-DD here) and its time.
  EXPECT_EQ(*shown.Value("date"), "2025-06-15");
  EXPECT_EQ(*shown.Value("start time"), "21:30:05");
  // Every number with the regional comma and the digits the row asks for.
  const struct {
    const char* label;
    int decimals;
  } formats[] = {{"elapsed time [s]", 1},   {"total duration [s]", 3},          {"relative on-time [%]", 2},
                 {"mean duration [ms]", 1}, {"max duration [ms]", 1},           {"min duration [ms]", 1},
                 {"variance of durations [ms2]", 4}, {"standard deviation of durations [ms]", 1}};
  for (const auto& f : formats) {
    const std::string& text = *shown.Value(f.label);
    const size_t comma = text.find(',');
    EXPECT_TRUE(comma != std::string::npos && text.size() - comma - 1 == static_cast<size_t>(f.decimals))
        << f.label << ": " << text;
  }
  const double totalS = Number(*shown.Value("total duration [s]"));
  const double elapsedS = Number(*shown.Value("elapsed time [s]"));
  EXPECT_NEAR(totalS * 1000.0, sum, kWhistleCount * kStepMs) << "total";
  EXPECT_NEAR(Number(*shown.Value("mean duration [ms]")), mean, kStepMs) << "mean";
  EXPECT_NEAR(Number(*shown.Value("max duration [ms]")), 60.0, kStepMs) << "max";
  EXPECT_NEAR(Number(*shown.Value("min duration [ms]")), 10.0, kStepMs) << "min";
  const double shownVariance = Number(*shown.Value("variance of durations [ms2]"));
  EXPECT_NEAR(shownVariance, variance, varianceSlack) << "variance";
  // The standard deviation is the population one: the sample variance x (n - 1) / n, rooted.
  EXPECT_NEAR(Number(*shown.Value("standard deviation of durations [ms]")),
              std::sqrt(shownVariance * (kWhistleCount - 1) / kWhistleCount), 0.1)
      << "standard deviation";
  // The recording runs from the end of the first block to the last whole block of the file.
  EXPECT_GE(elapsedS, kFileSeconds - 0.3) << "elapsed";
  EXPECT_LE(elapsedS, kFileSeconds + 0.05) << "elapsed";
  // The on-time is total / elapsed: the elapsed time it implies rounds to the shown one (the
  // slack covers the rounding of the total and the on-time), and it is the whistles' share.
  const double onTime = Number(*shown.Value("relative on-time [%]"));
  ASSERT_GT(onTime, 0.0);
  const double impliedElapsed = totalS * 100.0 / onTime;
  EXPECT_NEAR(impliedElapsed, elapsedS, 0.05 + 0.006) << "on-time";
  EXPECT_NEAR(onTime, 100.0 * sum / 1000.0 / impliedElapsed, 100.0 * kWhistleCount * kStepMs / 1000.0 / impliedElapsed)
      << "on-time";
}

// The wizard's "run from .wav file" is a normal start: the file asked for is recorded with its
// LOG lines and its statistics file, as from a start of the menu.
TEST_F(UsvMonitoringRunTest, WizardFileRunRecordsAndWritesItsStatistics) {
  ConfigureRodentPreset();
  if (HasFatalFailure()) return;
  const std::string trialFolder = folder_ + kTrialFolder + "\\";
  CreateDirectoryA(trialFolder.c_str(), nullptr);
  const std::string path = trialFolder + kTrialFile;
  ASSERT_TRUE(WriteTimedWavFile(path, MakeTrial()));
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"fAbtast0", std::to_string(kUsvRate)}, {"bconfigured", "1"}}));
  Start("/DIR=" + recordings_);
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, 169, 0);  // Settings > "USV monitoring setup wizard..."
  HWND wizard = nullptr;
  for (DWORD wait = GetTickCount(); !wizard && GetTickCount() - wait < 20000; Sleep(100))
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
      if (GetCaption(dialog) == "USV monitoring setup wizard") wizard = dialog;
  ASSERT_NE(wizard, nullptr) << "no wizard";
  constexpr int kFromFileBox = 1245;
  SendMessageA(GetDlgItem(wizard, kFromFileBox), BM_SETCHECK, BST_CHECKED, 0);
  PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(kFromFileBox, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wizard, kFromFileBox)));
  PostMessageA(wizard, WM_COMMAND, IDOK, 0);
  for (DWORD wait = GetTickCount(); IsWindow(wizard) && GetTickCount() - wait < 20000;) Sleep(50);
  ASSERT_FALSE(IsWindow(wizard)) << "the wizard stays open";
  std::vector<std::string> seen;
  AnswerFileRunUntilStopped(path, kUsvCaption, 40000, &seen);
  const std::string log = ReadLog();
  EXPECT_NE(log.find("Monitoring_started"), std::string::npos) << "no LOG of the run:\n" << log;
  ASSERT_NE(log.find(kStoppedLine), std::string::npos) << "the file's run did not end; LOG:\n" << log;
  for (const std::string& d : seen) ADD_FAILURE() << "unexpected dialog " << d;
  for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
    if (GetCaption(dialog) == kUsvCaption) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  Sleep(500);
  CloseAndExpectCleanEnd();
  std::vector<std::string> recordings, statistics;
  FindFiles(recordings_, ".wav", &recordings);
  FindFiles(recordings_, "_usv_stat.txt", &statistics);
  ASSERT_EQ(recordings.size(), 1u) << ListFiles(recordings_) << "LOG:\n" << log;
  ASSERT_EQ(statistics.size(), 1u) << ListFiles(recordings_);
  EXPECT_EQ(statistics[0], recordings[0].substr(0, recordings[0].size() - 4) + "_usv_stat.txt");
}

}  // namespace
