// What the whole-program tests of the recording road share: the program started in a folder of
// its own under the rig, its windows, its recordings and LOG read back, and the known signal.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"

namespace recording_road {

constexpr char kMainClass[] = "TolWClassP_DEVE";
constexpr char kPresetCaption[] = "Select one of the configuration presets below";
constexpr char kStatusWindowCaption[] = "TOLVANE Status";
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

// The preset's FFT frame; with the 2 ms edges of a burst it bounds how far into a block a
// burst may reach and still not be heard there.
constexpr int kFftFrames = 256;
constexpr int kEdgeFrames = 384;
constexpr int64_t kHearingGuard = kFftFrames + kEdgeFrames + 128;

// Block of device frame f.
inline int64_t BlockOf(int64_t f) { return f >= 0 ? f / kBlockFrames : -1 - (-1 - f) / kBlockFrames; }

// What a burst over device frames [onset, end) gives: the recording opens at the end of the
// block in which it is first heard (its first frame is the pre-trigger before that block), and
// closes with the block that finds the hold run out. A hit keeps the trigger one block longer;
// the hold then counts whole blocks, so the recording is the pre-trigger and
// (last heard - first heard + 2 + ceil(hold / block)) blocks. A burst edge within the guard of a
// block boundary may be heard in either block: both lengths are possible then.
struct BurstBlocks {
  std::vector<int64_t> Opening;  // possible first blocks of the trigger
  std::vector<int64_t> Lengths;  // possible recording lengths in frames
};

inline BurstBlocks ExpectedBurstBlocks(int64_t onset, int64_t end) {
  BurstBlocks blocks;
  std::vector<int64_t> first = {BlockOf(onset)}, last = {BlockOf(end - 1)};
  if (BlockOf(onset + kHearingGuard) != first[0]) first.push_back(BlockOf(onset + kHearingGuard));
  if (BlockOf(end - kHearingGuard) != last[0]) last.push_back(BlockOf(end - kHearingGuard));
  const int64_t holdBlocks = (kHoldFrames + kBlockFrames - 1) / kBlockFrames;
  blocks.Opening = first;
  for (int64_t o : first)
    for (int64_t l : last) {
      const int64_t length = kPreTriggerFrames + (l - o + 2 + holdBlocks) * kBlockFrames;
      if (std::find(blocks.Lengths.begin(), blocks.Lengths.end(), length) == blocks.Lengths.end())
        blocks.Lengths.push_back(length);
    }
  return blocks;
}

inline std::string ListValues(const std::vector<int64_t>& values) {
  std::string text;
  for (int64_t v : values) text += (text.empty() ? "" : " or ") + std::to_string(v);
  return text;
}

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

inline std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

inline std::string SelfFolder() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  return FolderOf(self);
}

inline std::string GetCaption(HWND window) {
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

inline std::string GetClass(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

inline bool ReadWholeFile(const std::string& path, std::string* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes->append(block, got);
  std::fclose(file);
  return true;
}

inline bool WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

inline void DeleteTree(const std::string& folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

inline bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, tail) == 0;
}

// Every file below folder (ending in '\') whose name ends in tail.
inline void FindFiles(const std::string& folder, const char* tail, std::vector<std::string>* found) {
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
inline std::string ListFiles(const std::string& folder) {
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
  std::vector<HWND> StatusWindows;
  std::vector<HWND> GpsWindows;
};

// The GPS window's sky plot area: the window shows itself while GPS input is on.
constexpr int kGpsSkyPlotControl = 1273;

inline BOOL CALLBACK CollectWindows(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<DialogSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->ProcessId) return TRUE;
  std::string className = GetClass(window);
  if (className == kMainClass) search->Main = window;
  // The status window (the bat presets show it) asks nothing of the user.
  if (className == "#32770" && GetCaption(window) == kStatusWindowCaption) search->StatusWindows.push_back(window);
  else if (className == "#32770" && GetDlgItem(window, kGpsSkyPlotControl)) search->GpsWindows.push_back(window);
  else if (className == "#32770" && IsWindowVisible(window))
    search->Dialogs.push_back(window);
  return TRUE;
}

inline DialogSearch LookAtWindows(DWORD processId) {
  DialogSearch search{processId, {}, nullptr, {}, {}};
  EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&search));
  return search;
}

inline std::string DescribeDialog(HWND dialog) {
  std::string text = "\"";
  text.append(GetCaption(dialog)).append("\":");
  HWND child = nullptr;
  while ((child = FindWindowExA(dialog, child, "Static", nullptr))) {
    const std::string caption = GetCaption(child);
    if (!caption.empty()) text.append(" ").append(caption);
  }
  return text;
}

inline uint32_t U32At(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
inline uint16_t U16At(const std::string& b, size_t at) {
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
inline ::testing::AssertionResult ReadRecording(const std::string& path, Recording* r) {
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
inline int MaxDifference(const std::vector<int16_t>& signal, const std::vector<int16_t>& file, int64_t shift) {
  int worst = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    int64_t at = shift + static_cast<int64_t>(i);
    int expected = at >= 0 && at < static_cast<int64_t>(signal.size()) ? signal[at] : 0;
    worst = std::max(worst, std::abs(file[i] - expected));
  }
  return worst;
}

// Frame ranges where the recording departs from the signal, for failure messages.
inline std::string DescribeMismatches(const std::vector<int16_t>& signal, const std::vector<int16_t>& file, int64_t shift,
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

inline int64_t FirstLoudIndex(const std::vector<int16_t>& s, size_t from, int threshold) {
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

inline Placement PlaceRecording(const std::vector<int16_t>& signal, const std::vector<int16_t>& file) {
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

inline std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// Copies a recording beside this executable (e2e_output) and lists it with its frame count for
// the outside reader's test. What an earlier run left there goes at the first copy of a run.
inline bool gSoxFolderCleared = false;
inline void AddToSoxCheck(const std::string& path, size_t frames) {
  const std::string output = SelfFolder() + "e2e_output\\";
  if (!gSoxFolderCleared) DeleteTree(output), gSoxFolderCleared = true;
  CreateDirectoryA(output.c_str(), nullptr);
  // Names repeat between tests: each copy gets a number of its own.
  static int copies = 0;
  const std::string name = std::to_string(++copies) + "_" + path.substr(path.find_last_of('\\') + 1);
  EXPECT_TRUE(CopyFileA(path.c_str(), (output + name).c_str(), FALSE)) << path;
  FILE* manifest = std::fopen((output + "manifest.txt").c_str(), "ab");
  ASSERT_NE(manifest, nullptr);
  std::fprintf(manifest, "%s\t%zu\t%d\n", name.c_str(), frames, kRate);
  std::fclose(manifest);
}

// Tab-separated lines of a text file the program wrote (call lists, call logs); the first is
// the column titles. Empty lines are left out.
inline std::vector<std::vector<std::string>> ReadTabTable(const std::string& text) {
  std::vector<std::vector<std::string>> table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    size_t from = 0, tab;
    while ((tab = line.find('\t', from)) != std::string::npos) cells.push_back(line.substr(from, tab - from)), from = tab + 1;
    cells.push_back(line.substr(from));
    table.push_back(cells);
  }
  return table;
}

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// xmllint's verdict on a file: "0" when it is well-formed, else its exit code and messages.
// With a schema (a path of the prefix), the file is also validated against it ("0" is then
// followed by xmllint's line that the file validates).
inline std::string CheckXmlWithXmllint(const std::string& path, const std::string& schema = "") {
  const std::string report = path + ".xmllint.txt";
  DeleteFileA(report.c_str());
  const std::string unixPath = UnixPathOf(path), unixReport = UnixPathOf(report);
  if (unixPath.empty() || unixReport.empty()) return "no Unix path for " + path;
  const std::string unixSchema = schema.empty() ? "" : UnixPathOf(schema);
  if (!schema.empty() && unixSchema.empty()) return "no Unix path for " + schema;
  const std::string options = unixSchema.empty() ? "--noout" : "--noout --schema '" + unixSchema + "'";
  // The shell gets the command in double quotes: the paths go in single ones.
  if (!RunUnixShell("xmllint " + options + " '" + unixPath + "' > '" + unixReport + ".out' 2>&1; echo $? > '" +
                        unixReport + ".rc'; cat '" + unixReport + ".out' >> '" + unixReport + ".rc'; mv '" +
                        unixReport + ".rc' '" + unixReport + "'",
                    30000))
    return "the shell did not start";
  std::string text;
  for (DWORD start = GetTickCount(); !ReadWholeFile(report, &text) && GetTickCount() - start < 30000;) Sleep(100);
  DeleteFileA((report + ".out").c_str());
  DeleteFileA(report.c_str());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "xmllint gave no answer" : text;
}

// The tolvane32.exe process that runs program (a full path), or null.
struct ProgramSearch {
  const std::string* Program;
  HANDLE Process = nullptr;
  DWORD ProcessId = 0;
};

inline BOOL CALLBACK FindProgramWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<ProgramSearch*>(parameter);
  if (GetClass(window) != kMainClass) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | PROCESS_SET_QUOTA, FALSE,
                               processId);
  if (!process) return TRUE;
  char image[MAX_PATH] = "";
  DWORD size = sizeof image;
  if (QueryFullProcessImageNameA(process, 0, image, &size) && _stricmp(image, search->Program->c_str()) == 0) {
    search->Process = process;
    search->ProcessId = processId;
    return FALSE;
  }
  CloseHandle(process);
  return TRUE;
}

class RecordingRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsRigReplyOk(SendRigSoundCommand("status"))) GTEST_SKIP() << "no rig sound feeder";
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tolvane_e2e_", false));
    // The sound card device opens one channel at the preset's rate: the source delivers it
    // as it is, without resampling or mixing.
    ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("source " + std::to_string(kRate) + " 1 s16le", 15000)));
  }

  // A folder of the test's own in the temporary folder (name + process id), emptied first when
  // fresh: a copy of the built program with its display tables, its data folder (path.txt) and
  // the recordings folder rec\.
  void MakeProgramFolder(const std::string& name, bool fresh) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + name + std::to_string(GetCurrentProcessId()) + "\\";
    if (fresh) DeleteTree(folder_);
    CreateDirectoryA(folder_.c_str(), nullptr);
    program_ = folder_ + "tolvane32.exe";
    ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\ui\\tolvane32.exe").c_str(), program_.c_str(), FALSE));
    ASSERT_GT(CopyDisplayTableFiles(SelfFolder() + "..\\..\\ui\\", folder_), 0);
    const std::string data = folder_ + "data";
    CreateDirectoryA(data.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(folder_ + "path.txt", data));
    recordings_ = folder_ + "rec\\";
    CreateDirectoryA(recordings_.c_str(), nullptr);
  }

  void TearDown() override {
    EndStartedProgram(&info_, kTimeoutMs);
    SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", nullptr);
    if (folder_.empty()) return;
    SendRigSoundCommand("feed silence");
    SendRigSoundCommand("source 48000 2 s16le", 15000);
    DeleteTree(folder_);
  }

  void Start(const std::string& arguments) {
    if (info_.hProcess) {
      CloseHandle(info_.hProcess);
      if (info_.hThread) CloseHandle(info_.hThread);
      info_ = {};
    }
    if (fileSizeLimitKiB_ > 0 || !unixPidFile_.empty()) {
      ASSERT_NO_FATAL_FAILURE(StartWithFileSizeLimit(arguments));
      return;
    }
    ASSERT_TRUE(StartTestProcess(program_, "\"" + program_ + "\" " + arguments, folder_, &info_));
  }

  // A disk that fills up: the program runs under a Unix shell that ignores the signal a write
  // beyond the file size limit would raise (the program inherits that) and prlimit, which caps
  // the size of every file it writes (a write beyond fails as on a full disk). The shell runs outside Wine, so the program
  // is found by its window.
  void StartWithFileSizeLimit(const std::string& arguments) {
    // The paths reach the shell in variables: no quoting of backslashes between the two
    // command-line rules (the arguments are split at blanks).
    SetEnvironmentVariableA("TOLVANE_E2E_PROGRAM", program_.c_str());
    SetEnvironmentVariableA("TOLVANE_E2E_ARGUMENTS", arguments.c_str());
    // The shell's process id stays the program's through the execs: unixPidFile_ gets it.
    SetEnvironmentVariableA("TOLVANE_E2E_PIDFILE", unixPidFile_.empty() ? "/dev/null" : unixPidFile_.c_str());
    const std::string limit = fileSizeLimitKiB_ > 0 ? "prlimit --fsize=" + std::to_string(fileSizeLimitKiB_ * 1024) + " " : "";
    const std::string command = "trap '' XFSZ; echo $$ > \\\"$TOLVANE_E2E_PIDFILE\\\"; exec " + limit +
                                "wine \\\"$TOLVANE_E2E_PROGRAM\\\" $TOLVANE_E2E_ARGUMENTS";
    ASSERT_TRUE(RunUnixShell(command, 0, folder_)) << "Wine does not start Unix programs (error " << GetLastError() << ")";
    ProgramSearch search{&program_};
    DWORD start = GetTickCount();
    while (!search.Process && GetTickCount() - start < kTimeoutMs) {
      EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
      if (!search.Process) Sleep(50);
    }
    ASSERT_NE(search.Process, nullptr) << "the program started by the shell (with prlimit of util-linux) shows no main window";
    info_.hProcess = search.Process;
    info_.dwProcessId = search.ProcessId;
    EXPECT_TRUE(AdoptTestProcess(search.Process)) << "the program is not in the test's job (error " << GetLastError() << ")";
  }

  // Channel 1 reads input 0 of a simulated NI-DAQmx board as 16-bit integers; the board plays
  // signalPath (looped) from the start of monitoring. deviceLines go into the board's section
  // of the simulator's script (e.g. a stall).
  void UseNiDaqmxBoard(const std::string& signalPath, const std::string& deviceLines) {
    const std::string script = folder_ + "board_sim.txt";
    // The driver buffer is the one the program asks for: the preset chooser that StartMonitoring
    // closes holds the program for about 2 s under the rig (Wine seems to wait for a window
    // manager, which Xvfb lacks, when a window hides), and the board must ride that out.
    ASSERT_TRUE(WriteWholeFile(script, "[Dev1]\r\nai=1\r\n" + deviceLines + "[Dev1/ai0]\r\nsignal=wav\r\nfile=" +
                                           signalPath + "\r\nchannel=0\r\n"));
    ASSERT_TRUE(CopyFileA((SelfFolder() + "nicaiu.dll").c_str(), (folder_ + "nicaiu.dll").c_str(), FALSE));
    ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", script.c_str()));
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(
        {{"typech0", "4"}, {"deviceid0", "1"}, {"channel0", "0"}, {"format0", "0"}, {"gain0", "1"}}));
  }

  // Writes keys of [Configuration] (or of another section: "Section/key") into the saved
  // configuration, as a user's edited INI file would hold them.
  void SetConfigurationKeys(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::vector<std::string> inis;
    FindFiles(folder_ + "data\\", ".ini", &inis);
    std::string ini;
    for (const std::string& path : inis) {
      std::string text;
      if (ReadWholeFile(path, &text) && text.find("[Configuration]") != std::string::npos) ini = path;
    }
    ASSERT_FALSE(ini.empty()) << "no saved configuration:\n" << ListFiles(folder_);
    for (const auto& [key, value] : keys) {
      const size_t slash = key.find('/');
      const std::string section = slash == std::string::npos ? "Configuration" : key.substr(0, slash);
      const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
      ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), name.c_str(), value.c_str(), ini.c_str())) << key;
    }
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
        // The status window, while it is destroyed, may be seen with its caption already gone.
        if (std::find(seen.StatusWindows.begin(), seen.StatusWindows.end(), dialog) != seen.StatusWindows.end())
          continue;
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

  // Answers a box the program shows while it runs on its own with OK, waits until it is gone and
  // expects a program that goes on without another dialog and then ends cleanly.
  void AnswerBoxAndExpectCleanEnd(HWND box) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD start = GetTickCount();
    while (IsWindow(box) && GetTickCount() - start < kTimeoutMs) Sleep(50);
    EXPECT_FALSE(IsWindow(box)) << "OK left the box open";
    Sleep(500);
    ExpectNoDialog("after the box");
    ASSERT_TRUE(Running());
    CloseAndExpectCleanEnd();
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
  void ConfigureBatPreset() { ConfigurePreset(kBatMonitoringPreset, "bat monitoring"); }

  // First start: the chooser answered with the given preset, its Configuration dialog
  // cancelled; the program saves the configuration as it ends.
  void ConfigurePreset(LRESULT preset, const char* name) {
    Start("");
    ASSERT_NE(WaitForMainWindow(), nullptr);
    HWND chooser = WaitForChooser();
    ASSERT_NE(chooser, nullptr) << "a first start shows no preset chooser";
    HWND list = GetDlgItem(chooser, kPresetListId);
    ASSERT_NE(list, nullptr);
    // With a time-out: a program that hangs fails the test instead of holding it.
    auto ask = [&](UINT message, WPARAM wParam) {
      DWORD_PTR result = static_cast<DWORD_PTR>(CB_ERR);
      if (!SendMessageTimeoutA(list, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result)) return LRESULT{CB_ERR};
      return static_cast<LRESULT>(result);
    };
    LRESULT count = ask(CB_GETCOUNT, 0), chosen = CB_ERR;
    ASSERT_NE(count, CB_ERR) << "the preset chooser does not answer";
    for (LRESULT i = 0; i < count; ++i)
      if (ask(CB_GETITEMDATA, i) == preset) chosen = i;
    ASSERT_NE(chosen, CB_ERR) << "the chooser offers no " << name << " preset";
    ASSERT_EQ(ask(CB_SETCURSEL, chosen), chosen);
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    DWORD start = GetTickCount();
    while (IsWindow(chooser) && GetTickCount() - start < kTimeoutMs) Sleep(50);
    // The preset ends in the Configuration dialog; Cancel keeps the preset as it was applied
    // (and the configuration not marked as set up, so the chooser comes again).
    HWND configuration = nullptr;
    for (start = GetTickCount(); !configuration && GetTickCount() - start < kTimeoutMs && Running(); Sleep(50))
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
        if (GetCaption(dialog) == "Configuration") configuration = dialog;
    ASSERT_NE(configuration, nullptr) << "the preset shows no Configuration dialog";
    PostMessageA(configuration, WM_COMMAND, IDCANCEL, 0);
    for (start = GetTickCount(); IsWindow(configuration) && GetTickCount() - start < kTimeoutMs;) Sleep(50);
    // Let the preset take effect before closing.
    Sleep(1000);
    ExpectNoDialog("after choosing the preset");
    CloseAndExpectCleanEnd();
  }

  // Runs a file input until its run stops or timeoutMs pass: the open-file dialog gets path
  // after a second on screen (a user takes that long, and the program's timers tick under it
  // while monitoring is starting), the preset chooser is cancelled, the window captioned keptCaption stays open and is
  // returned, and any other dialog is described into seen and answered with OK. A file may be
  // processed to its end before the chooser comes: answering goes on for a while after the stop.
  HWND AnswerFileRunUntilStopped(const std::string& path, const std::string& keptCaption, DWORD timeoutMs,
                                 std::vector<std::string>* seen) {
    constexpr DWORD kAfterStopMs = 2000;
    constexpr DWORD kChoosingMs = 1000;
    std::vector<HWND> answered;
    HWND choosing = nullptr;
    DWORD choosingSince = 0;
    HWND kept = nullptr;
    const DWORD start = GetTickCount();
    DWORD stoppedAt = 0;
    while (GetTickCount() - start < timeoutMs && Running()) {
      if (!stoppedAt && ReadLog().find(kStoppedLine) != std::string::npos) stoppedAt = GetTickCount();
      if (stoppedAt && GetTickCount() - stoppedAt > kAfterStopMs) break;
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        bool again = false;
        for (HWND a : answered) again = again || (a == dialog && IsWindow(dialog));
        if (again) continue;
        if (GetCaption(dialog).empty()) continue;  // still being made: look again
        HWND box = GetDlgItem(dialog, 1148);  // file name of the open-file dialog
        if (!box) box = GetDlgItem(dialog, 1152);
        if (box && dialog != choosing) {
          choosing = dialog;
          choosingSince = GetTickCount();
        }
        if (box && GetTickCount() - choosingSince < kChoosingMs) continue;
        answered.push_back(dialog);
        if (GetCaption(dialog) == keptCaption) {
          kept = dialog;
          continue;
        }
        if (box) {
          SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (GetCaption(dialog) == kPresetCaption) {
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        } else {
          seen->push_back(DescribeDialog(dialog));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        }
      }
      Sleep(100);
    }
    return kept;
  }

  // The program's windows on screen for a failure message: the main window's caption and
  // every dialog with its texts (the status window too).
  std::string DescribeShownWindows() {
    const DialogSearch seen = LookAtWindows(info_.dwProcessId);
    std::string text = "windows:";
    if (seen.Main) text += " main \"" + GetCaption(seen.Main) + "\";";
    for (HWND dialog : seen.Dialogs) text += " " + DescribeDialog(dialog) + ";";
    for (HWND status : seen.StatusWindows) text += " " + DescribeDialog(status) + ";";
    if (!Running()) text += " (the program has ended)";
    return text + "\n";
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

  // Autostarts monitoring into recordings_ and waits for its LOG line. The autostart offers no
  // preset chooser, also to a configuration that a preset alone did not mark as set up.
  void StartMonitoring() {
    Start("/AUT /DIR=" + recordings_);
    ASSERT_NE(WaitForMainWindow(), nullptr);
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
  int fileSizeLimitKiB_ = 0;  // > 0: Start caps every file the program writes at this size
  std::string unixPidFile_;   // not empty: Start writes the program's Unix process id here
};

}  // namespace recording_road
