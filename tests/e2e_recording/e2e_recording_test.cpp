// The whole recording road under the rig: a known signal (silence with tone bursts inside and
// outside the bat band) goes through the PulseAudio pipe source into the real program, which
// monitors with the bat preset and records; afterwards the recordings and the LOG must match
// what was fed. The recordings are also copied beside this executable (e2e_output) with a
// list of their frame counts, which an outside WAV reader checks in a second test.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"

namespace {

constexpr char kMainClass[] = "TolWClassP_DEVE";
constexpr char kPresetCaption[] = "Select one of the configuration presets below";
constexpr int kPresetListId = 1598;
constexpr LRESULT kBatMonitoringPreset = 178;
constexpr DWORD kTimeoutMs = 30000;
// The LOG turns the blank before an event word into a TAB.
constexpr char kStartedLine[] = "\tMonitoring_started";
constexpr char kStoppedLine[] = "\tMonitoring_stopped";

// What the bat preset sets: 192 kHz, 0.1 s pre-trigger, 0.8 s hold, trigger band from 15 kHz
// up; a block is the FFT step doubled until it covers the 0.1 s buffer length.
constexpr int kRate = 192000;
constexpr int kBlockFrames = 32768;
constexpr int kPreTriggerFrames = 19200;
constexpr int kHoldFrames = 153600;

constexpr double kSignalSeconds = 10.0;
struct Burst {
  ToneBurst Tone;
  bool InBand;
};
const Burst kBursts[] = {
    {{1.5, 0.030, 40000.0, 8000}, true},    // shorter than a block
    {{3.5, 0.200, 4000.0, 12000}, false},   // loud but below the band: no recording
    {{5.5, 0.250, 55000.0, 8000}, true},    // spans several blocks
    {{8.0, 0.060, 30000.0, 6000}, true},    // quieter
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string SelfFolder() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  return FolderOf(self);
}

std::string GetCaption(HWND window) {
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string GetClass(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes->append(block, got);
  std::fclose(file);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

void DeleteTree(const std::string& folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, tail) == 0;
}

// Every file below folder (ending in '\') whose name ends in tail.
void FindFiles(const std::string& folder, const char* tail, std::vector<std::string>* found) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      FindFiles(folder + name + "\\", tail, found);
    else if (EndsWithNoCase(name, tail))
      found->push_back(folder + name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  std::sort(found->begin(), found->end());
}

// Every file below folder with its size, one a line, for failure messages.
std::string ListFiles(const std::string& folder) {
  std::vector<std::string> all;
  FindFiles(folder, "", &all);
  std::string text;
  for (const std::string& path : all) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    unsigned long size = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
    text += "  " + path + " (" + std::to_string(size) + " bytes)\n";
  }
  return text;
}

// The texts of the process's open dialogs (captions and static texts), for failure messages.
struct DialogSearch {
  DWORD ProcessId;
  std::vector<HWND> Dialogs;
  HWND Main = nullptr;
};

BOOL CALLBACK CollectWindows(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<DialogSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->ProcessId) return TRUE;
  std::string className = GetClass(window);
  if (className == kMainClass) search->Main = window;
  if (className == "#32770" && IsWindowVisible(window)) search->Dialogs.push_back(window);
  return TRUE;
}

DialogSearch LookAtWindows(DWORD processId) {
  DialogSearch search{processId, {}};
  EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&search));
  return search;
}

std::string DescribeDialog(HWND dialog) {
  std::string text = "\"";
  text.append(GetCaption(dialog)).append("\":");
  HWND child = nullptr;
  while ((child = FindWindowExA(dialog, child, "Static", nullptr))) {
    const std::string caption = GetCaption(child);
    if (!caption.empty()) text.append(" ").append(caption);
  }
  return text;
}

uint32_t U32At(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16At(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// One recording as read back.
struct Recording {
  std::string Path;
  std::vector<int16_t> Samples;
  uint64_t Offset = 0;       // "offs": device frames before the first frame of the file
  uint32_t TimeFrames = 0;   // "offs": frames in the file
  int BytesPerSample = 2;
};

// Checks the layout a recording must have (44-byte PCM header, data, "TIME" chunk, further
// chunks adding up to the RIFF size) and reads its samples and time offsets.
::testing::AssertionResult ReadRecording(const std::string& path, Recording* r) {
  std::string b;
  if (!ReadWholeFile(path, &b)) return ::testing::AssertionFailure() << "cannot read " << path;
  r->Path = path;
  if (b.size() < 44 + 92) return ::testing::AssertionFailure() << path << ": only " << b.size() << " bytes";
  if (b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE") || b.compare(12, 4, "fmt ") || U32At(b, 16) != 16 ||
      b.compare(36, 4, "data"))
    return ::testing::AssertionFailure() << path << ": not a canonical 44-byte PCM header";
  if (U32At(b, 4) != b.size() - 8)
    return ::testing::AssertionFailure() << path << ": RIFF size " << U32At(b, 4) << ", file " << b.size();
  // The sound card delivers 8 or 16 bits, after the slot's format (a preset leaves it at 8).
  const int bytes = U16At(b, 34) / 8;
  if (U16At(b, 20) != 1 || U16At(b, 22) != 1 || U32At(b, 24) != kRate || (bytes != 1 && bytes != 2) ||
      U16At(b, 34) != 8 * bytes || U16At(b, 32) != bytes || U32At(b, 28) != static_cast<uint32_t>(kRate * bytes))
    return ::testing::AssertionFailure() << path << ": format is not PCM mono 8 or 16 bits at " << kRate << " Hz (format " << U16At(b, 20)
                                     << ", " << U16At(b, 22) << " channel(s), " << U32At(b, 24) << " Hz, "
                                     << U32At(b, 28) << " bytes/s, align " << U16At(b, 32) << ", "
                                     << U16At(b, 34) << " bits)";
  const uint32_t data = U32At(b, 40);
  if (44ull + data + 92 > b.size())
    return ::testing::AssertionFailure() << path << ": data size " << data << " leaves no TIME chunk";
  const size_t t = 44 + data;
  if (b.compare(t, 4, "TIME") || U32At(b, t + 4) != 84 || b.compare(t + 8, 4, "file") || U32At(b, t + 12) != 24 ||
      b.compare(t + 40, 4, "sess") || U32At(b, t + 44) != 24 || b.compare(t + 72, 4, "offs") ||
      U32At(b, t + 76) != 12)
    return ::testing::AssertionFailure() << path << ": no well-formed TIME chunk right after the data";
  if (b[t + 16] == '\0' || b[t + 48] == '\0')
    return ::testing::AssertionFailure() << path << ": empty start time texts in the TIME chunk";
  r->Offset = U32At(b, t + 80) | static_cast<uint64_t>(U32At(b, t + 84)) << 32;
  r->TimeFrames = U32At(b, t + 88);
  r->BytesPerSample = bytes;
  // Whatever follows is whole chunks up to the end of the file.
  size_t at = t + 92;
  while (at + 8 <= b.size()) at += 8 + U32At(b, at + 4);
  if (at != b.size())
    return ::testing::AssertionFailure() << path << ": the chunks after TIME do not end at the end of the file";
  // Samples on the 16-bit scale; 8-bit WAV samples are unsigned.
  r->Samples.resize(data / bytes);
  for (size_t i = 0; i < r->Samples.size(); ++i)
    r->Samples[i] = bytes == 2 ? static_cast<int16_t>(U16At(b, 44 + 2 * i))
                               : static_cast<int16_t>((static_cast<uint8_t>(b[44 + i]) - 128) * 256);
  return ::testing::AssertionSuccess();
}

// Largest difference between the recording and the signal from signal position shift on
// (silence outside the signal, as the feeder plays it).
int MaxDifference(const std::vector<int16_t>& signal, const std::vector<int16_t>& file, int64_t shift) {
  int worst = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    int64_t at = shift + static_cast<int64_t>(i);
    int expected = at >= 0 && at < static_cast<int64_t>(signal.size()) ? signal[at] : 0;
    worst = std::max(worst, std::abs(file[i] - expected));
  }
  return worst;
}

// Frame ranges where the recording departs from the signal, for failure messages.
std::string DescribeMismatches(const std::vector<int16_t>& signal, const std::vector<int16_t>& file, int64_t shift,
                               int tolerance) {
  std::string text;
  int ranges = 0;
  for (size_t i = 0; i < file.size() && ranges < 8; ++i) {
    int64_t at = shift + static_cast<int64_t>(i);
    int expected = at >= 0 && at < static_cast<int64_t>(signal.size()) ? signal[at] : 0;
    if (std::abs(file[i] - expected) <= tolerance) continue;
    size_t end = i;
    while (end < file.size()) {
      int64_t a = shift + static_cast<int64_t>(end);
      int e = a >= 0 && a < static_cast<int64_t>(signal.size()) ? signal[a] : 0;
      if (std::abs(file[end] - e) <= tolerance) break;
      ++end;
    }
    text += " [" + std::to_string(i) + ", " + std::to_string(end) + ")";
    ++ranges;
    i = end;
  }
  return text;
}

int64_t FirstLoudIndex(const std::vector<int16_t>& s, size_t from, int threshold) {
  for (size_t i = from; i < s.size(); ++i)
    if (std::abs(s[i]) > threshold) return static_cast<int64_t>(i);
  return -1;
}

// Where the recording lies in the signal: the burst whose onset lines up with the recording's
// first loud sample and matches it over the whole file.
struct Placement {
  int Burst = -1;
  int64_t Shift = 0;
  int Difference = 1 << 30;
};

Placement PlaceRecording(const std::vector<int16_t>& signal, const std::vector<int16_t>& file) {
  Placement best;
  const int threshold = 1000;
  int64_t fileOnset = FirstLoudIndex(file, 0, threshold);
  if (fileOnset < 0) return best;
  for (int k = 0; k < static_cast<int>(std::size(kBursts)); ++k) {
    int64_t onset = FirstLoudIndex(signal, static_cast<size_t>(kBursts[k].Tone.StartSeconds * kRate), threshold);
    if (onset < 0) continue;
    // Least squares over the burst's first 20 ms, then the largest difference over the file.
    double bestError = -1.0;
    int64_t bestShift = 0;
    for (int64_t d = -64; d <= 64; ++d) {
      const int64_t shift = onset - fileOnset + d;
      double error = 0.0;
      for (int64_t i = std::max<int64_t>(0, fileOnset - 200);
           i < std::min<int64_t>(static_cast<int64_t>(file.size()), fileOnset + kRate / 50); ++i) {
        const int64_t at = shift + i;
        const double expected = at >= 0 && at < static_cast<int64_t>(signal.size()) ? signal[at] : 0;
        error += (file[i] - expected) * (file[i] - expected);
      }
      if (bestError < 0 || error < bestError) bestError = error, bestShift = shift;
    }
    const int difference = MaxDifference(signal, file, bestShift);
    if (difference < best.Difference) best = {k, bestShift, difference};
  }
  return best;
}

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

class RecordingRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsRigReplyOk(SendRigSoundCommand("status"))) GTEST_SKIP() << "no rig sound feeder";
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "tolvane_e2e_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    program_ = folder_ + "tolvane32.exe";
    ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\ui\\tolvane32.exe").c_str(), program_.c_str(), FALSE));
    std::string data = folder_ + "data";
    CreateDirectoryA(data.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(folder_ + "path.txt", data));
    recordings_ = folder_ + "rec\\";
    CreateDirectoryA(recordings_.c_str(), nullptr);
    // The sound card device opens one channel at the preset's rate: the source delivers it
    // as it is, without resampling or mixing.
    ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("source " + std::to_string(kRate) + " 1 s16le", 15000)));
  }

  void TearDown() override {
    if (info_.hProcess) {
      if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
      WaitForSingleObject(info_.hProcess, kTimeoutMs);
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
      info_ = {};
    }
    if (folder_.empty()) return;
    SendRigSoundCommand("feed silence");
    SendRigSoundCommand("source 48000 2 s16le", 15000);
    DeleteTree(folder_);
  }

  void Start(const std::string& arguments) {
    if (info_.hProcess) {
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
      info_ = {};
    }
    std::string commandLine = "\"" + program_ + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(program_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.c_str(), &startup, &info_));
  }

  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

  // Waits until the main window is up; an open dialog other than allowedDialog fails the test.
  HWND WaitForMainWindow(const char* allowedDialog = nullptr) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kTimeoutMs && Running()) {
      DialogSearch seen = LookAtWindows(info_.dwProcessId);
      if (seen.Main && IsWindowVisible(seen.Main)) return seen.Main;
      Sleep(50);
    }
    ADD_FAILURE() << "no main window within " << kTimeoutMs / 1000 << " s";
    return nullptr;
  }

  // Fails on any dialog the program shows while it should run on its own.
  void ExpectNoDialog(const char* when) {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
      ADD_FAILURE() << when << ": the program shows the dialog " << DescribeDialog(dialog);
  }

  void CloseAndExpectCleanEnd() {
    DialogSearch seen = LookAtWindows(info_.dwProcessId);
    ASSERT_NE(seen.Main, nullptr);
    PostMessageA(seen.Main, WM_CLOSE, 0, 0);
    DWORD start = GetTickCount();
    while (Running() && GetTickCount() - start < kTimeoutMs) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        ADD_FAILURE() << "on closing: the program shows the dialog " << DescribeDialog(dialog);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      }
      Sleep(100);
    }
    ASSERT_FALSE(Running()) << "the program did not end within " << kTimeoutMs / 1000 << " s of WM_CLOSE";
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    EXPECT_EQ(code, 0u);
  }

  HWND WaitForChooser() {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kTimeoutMs && Running()) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
        if (GetCaption(dialog) == kPresetCaption) return dialog;
      Sleep(50);
    }
    return nullptr;
  }

  void CloseChooser() {
    HWND chooser = WaitForChooser();
    ASSERT_NE(chooser, nullptr) << "no preset chooser";
    PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
    DWORD start = GetTickCount();
    while (IsWindow(chooser) && GetTickCount() - start < kTimeoutMs) Sleep(50);
  }

  // First start: the preset chooser is answered with the bat preset, as a user would; the
  // configuration is saved when the program ends.
  void ConfigureBatPreset() {
    Start("");
    ASSERT_NE(WaitForMainWindow(), nullptr);
    HWND chooser = WaitForChooser();
    ASSERT_NE(chooser, nullptr) << "a first start shows no preset chooser";
    HWND list = GetDlgItem(chooser, kPresetListId);
    ASSERT_NE(list, nullptr);
    LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0), chosen = CB_ERR;
    for (LRESULT i = 0; i < count; ++i)
      if (SendMessageA(list, CB_GETITEMDATA, i, 0) == kBatMonitoringPreset) chosen = i;
    ASSERT_NE(chosen, CB_ERR) << "the chooser offers no bat monitoring preset";
    SendMessageA(list, CB_SETCURSEL, chosen, 0);
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    // Let the preset take effect before closing.
    DWORD start = GetTickCount();
    while (IsWindow(chooser) && GetTickCount() - start < kTimeoutMs) Sleep(50);
    Sleep(1000);
    ExpectNoDialog("after choosing the preset");
    CloseAndExpectCleanEnd();
  }

  // The LOG text of the run; "" until a LOG file exists.
  std::string ReadLog() {
    std::vector<std::string> logs;
    FindFiles(recordings_, ".log", &logs);
    std::string all, text;
    for (const std::string& log : logs)
      if (log.find("_RECENT") == std::string::npos && ReadWholeFile(log, &text)) all += text;
    return all;
  }

  // Autostarts monitoring into recordings_ and waits for its LOG line. A preset alone does not
  // mark the configuration as set up: the chooser comes again, after monitoring has started,
  // and is closed as a user would.
  void StartMonitoring() {
    Start("/AUT /DIR=" + recordings_);
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_NO_FATAL_FAILURE(CloseChooser());
    DWORD start = GetTickCount();
    while (ReadLog().find(kStartedLine) == std::string::npos && GetTickCount() - start < kTimeoutMs &&
           Running())
      Sleep(100);
    ExpectNoDialog("after the autostart");
    ASSERT_NE(ReadLog().find(kStartedLine), std::string::npos)
        << "no TAB \"Monitoring_started\" in a LOG file below " << recordings_ << "; files of the run:\n"
        << ListFiles(folder_) << "LOG:\n" << ReadLog();
  }

  std::string folder_;
  std::string program_;
  std::string recordings_;
  PROCESS_INFORMATION info_{};
};

TEST_F(RecordingRoadTest, BatPresetRecordsEachInBandBurstWithPreTriggerAndHold) {
  // What an earlier run left must not pass for this run's recordings.
  const std::string output = SelfFolder() + "e2e_output\\";
  DeleteTree(output);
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
  ExpectNoDialog("while monitoring");
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  int inBand = 0;
  for (const Burst& b : kBursts) inBand += b.InBand;
  ASSERT_EQ(static_cast<int>(paths.size()), inBand) << "one recording per burst in the band, none for the one below";

  CreateDirectoryA(output.c_str(), nullptr);
  std::string manifest;
  std::map<int, int> filesOfBurst;
  std::vector<int64_t> deviceStarts;  // signal position of device frame 0, per recording
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Recording r;
    ASSERT_TRUE(ReadRecording(path, &r));
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    std::string name = path.substr(path.find_last_of('\\') + 1);
    CopyFileA(path.c_str(), (output + name).c_str(), FALSE);
    manifest += name + "\t" + std::to_string(r.Samples.size()) + "\t" + std::to_string(kRate) + "\n";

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
    // The burst begins in the block after the pre-trigger (its quiet edge may push the
    // trigger one block later).
    const Burst& b = kBursts[p.Burst];
    const int64_t onsetInFile = static_cast<int64_t>(b.Tone.StartSeconds * kRate) - p.Shift;
    EXPECT_GE(onsetInFile, kPreTriggerFrames - kBlockFrames / 10) << "pre-trigger too short";
    EXPECT_LT(onsetInFile, kPreTriggerFrames + 2 * kBlockFrames) << "pre-trigger too long";
    // Length: pre-trigger + burst + hold, each end rounded to its block.
    const int64_t burstFrames = static_cast<int64_t>(b.Tone.LengthSeconds * kRate);
    const int64_t expected = kPreTriggerFrames + burstFrames + kHoldFrames;
    const int64_t length = static_cast<int64_t>(r.Samples.size());
    std::printf("%s: burst %d, onset at frame %lld of %lld, offs %llu\n", name.c_str(), p.Burst,
                static_cast<long long>(onsetInFile), static_cast<long long>(length),
                static_cast<unsigned long long>(r.Offset));
    EXPECT_GE(length, expected - kBlockFrames) << "expected about " << expected << " frames";
    // The trigger may hold on for up to two blocks after the burst's last block.
    EXPECT_LE(length, expected + 3 * kBlockFrames) << "expected about " << expected << " frames";
    EXPECT_EQ((length - kPreTriggerFrames) % kBlockFrames, 0) << "a recording is the pre-trigger and whole blocks";
  }
  for (const auto& [burst, files] : filesOfBurst) EXPECT_EQ(files, 1) << "burst " << burst;
  // The offsets all count from the same first frame of the device: no frame was lost or
  // counted twice between the recordings.
  for (int64_t s : deviceStarts) EXPECT_EQ(s, deviceStarts.front());
  EXPECT_TRUE(WriteWholeFile(output + "manifest.txt", manifest));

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
TEST_F(RecordingRoadTest, ClosingWhileRecordingClosesTheOpenRecordingValid) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const ToneBurst tone{1.0, 6.0, 40000.0, 8000};
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 8.0, {tone});
  const std::string signalPath = folder_ + "long.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(1000);
  std::string reply = SendRigSoundCommand("feed file " + signalPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  // Well into the burst, far from its end and the hold after it.
  Sleep(3500);
  std::vector<std::string> open;
  FindFiles(recordings_, ".wav", &open);
  EXPECT_EQ(open.size(), 1u) << "the burst has no open recording yet:\n" << ListFiles(folder_);
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  ASSERT_EQ(paths.size(), 1u) << ListFiles(folder_);
  Recording r;
  ASSERT_TRUE(ReadRecording(paths[0], &r));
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
  const std::string script = folder_ + "board_sim.txt";
  ASSERT_TRUE(WriteWholeFile(script, "[Dev1]\r\nai=1\r\n[Dev1/ai0]\r\nsignal=wav\r\nfile=" + signalPath + "\r\nchannel=0\r\n"));
  ASSERT_TRUE(CopyFileA((SelfFolder() + "nicaiu.dll").c_str(), (folder_ + "nicaiu.dll").c_str(), FALSE));
  ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", script.c_str()));

  // Channel 1 reads Dev1/ai0 as 16-bit integers.
  std::vector<std::string> inis;
  FindFiles(folder_ + "data\\", ".ini", &inis);
  std::string ini;
  for (const std::string& path : inis) {
    std::string text;
    if (ReadWholeFile(path, &text) && text.find("[Configuration]") != std::string::npos) ini = path;
  }
  ASSERT_FALSE(ini.empty()) << "no saved configuration:\n" << ListFiles(folder_);
  const std::pair<const char*, const char*> keys[] = {
      {"typech0", "4"}, {"deviceid0", "1"}, {"channel0", "0"}, {"format0", "0"}, {"gain0", "1"}};
  for (const auto& [key, value] : keys)
    ASSERT_TRUE(WritePrivateProfileStringA("Configuration", key, value, ini.c_str())) << key;

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(static_cast<DWORD>(kSeconds * 1000) - 500);
  ExpectNoDialog("while monitoring");
  ASSERT_TRUE(Running()) << "the program ended while monitoring";
  CloseAndExpectCleanEnd();
  SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", nullptr);

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  std::map<int, int> filesOfBurst;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Recording r;
    ASSERT_TRUE(ReadRecording(path, &r));
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    ASSERT_EQ(r.BytesPerSample, 2);
    int differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < r.Samples.size(); ++i)
      if (r.Samples[i] != signal[(r.Offset + i) % signal.size()] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0) << "frames that differ from the scripted input at offs " << r.Offset << ", the first at "
                            << first;
    for (int k = 0; k < static_cast<int>(std::size(kBursts)); ++k) {
      const uint64_t onset = static_cast<uint64_t>(tones[k].StartSeconds * kRate);
      if (onset >= r.Offset && onset < r.Offset + r.Samples.size()) ++filesOfBurst[k];
    }
    std::printf("%s: offs %llu, %zu frames\n", path.c_str(), static_cast<unsigned long long>(r.Offset), r.Samples.size());
  }
  for (int k = 0; k < static_cast<int>(std::size(kBursts)); ++k)
    EXPECT_EQ(filesOfBurst[k], kBursts[k].InBand ? 1 : 0) << "recordings holding burst " << k << ":\n" << ListFiles(recordings_);
  EXPECT_NE(ReadLog().rfind(kStoppedLine), std::string::npos) << ReadLog();
}

}  // namespace
