// Call classes through the real program: a WAV file folder holding steep FM calls and long
// shallow calls, and a class file that tells them apart, give each call its class in the
// Detected Calls window, in the call list file and in the call log of the folder's files.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"

namespace {

using namespace recording_road;

constexpr double kPi = 3.14159265358979323846;
constexpr char kDetectedCallsCaption[] = "Quorvel-TOLVANE : Detected Calls";
constexpr char kFolderDialogCaption[] = "WAV File Folder Processing";
constexpr char kBoxCaption[] = "Quorvel TOLVANE";
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kStartCommand = 98;        // Monitoring > Start
constexpr int kFirstCallListId = 1145;   // channel 1's call list
constexpr int kFirstCallLogId = 1162;    // channel 1's call log
constexpr int kFirstStatisticsId = 1146; // channel 1's call statistics
constexpr double kFileSeconds = 1.5;

// Measurement on with classification; duration and the four frequencies, in ms and kHz; the
// call list's file name column.
constexpr unsigned kCallFlags = 0x200000 | 0x1 | 0x8 | 0x10 | 0x20 | 0x100 | 0x200 | 0x80000 | 0x800000 | 0x1000000;
constexpr unsigned kFilePerRecording = 0x2000000;  // "create a new log file for each .wav file"

// The classes the file defines. "FM": steep sweeps starting high and short; "QCF": starting
// low and long; "any" has no bounds and stands behind them, so only the first match counts.
// Bounds carry the decimal comma the program shows.
const char kClassFile[] =
    "[settings]\r\n"
    "flags=%u\r\n"
    "slopecalcdistance=3\r\n"
    "minduration=0.001000\r\n"
    "rejectthreshold=-60.000000\r\n"
    "grouptime=1.000000\r\n"
    "[class0]\r\n"
    "class=FM\r\n"
    "duration_>=\r\n"
    "duration_<=6,5\r\n"
    "start_frequency_>=50,5\r\n"
    "start_frequency_<=\r\n"
    "[class1]\r\n"
    "class=QCF\r\n"
    "duration_>=6,5\r\n"
    "duration_<=\r\n"
    "start_frequency_>=\r\n"
    "start_frequency_<=40\r\n"
    "[class2]\r\n"
    "class=any\r\n"
    "[class3]\r\n"
    "class=\r\n";

int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::max(-32768.0, std::min(32767.0, v)))); }

// A falling sweep from f0 to f1 Hz over the given time, at start seconds.
void AddSweep(std::vector<int16_t>* s, double start, double seconds, double f0, double f1) {
  const size_t first = static_cast<size_t>(start * kRate), count = static_cast<size_t>(seconds * kRate);
  double phase = 0.0;
  for (size_t i = 0; i < count && first + i < s->size(); ++i) {
    // A short fade at both ends keeps the edges out of the spectrum.
    const double fade = std::min(1.0, std::min(i, count - i) / (0.0002 * kRate));
    (*s)[first + i] = Clip(8000.0 * fade * std::sin(phase));
    phase += 2.0 * kPi * (f0 + (f1 - f0) * i / count) / kRate;
  }
}

// One file's calls, in order: 'F' a steep FM call (80 -> 30 kHz in 3 ms), 'Q' a long shallow
// one (30 -> 25 kHz in 12 ms), 200 ms apart from 0.2 s on.
std::vector<int16_t> MakeCalls(const std::string& kinds) {
  std::vector<int16_t> s(static_cast<size_t>(kFileSeconds * kRate), 0);
  for (size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] == 'F') AddSweep(&s, 0.2 + 0.2 * k, 0.003, 80000.0, 30000.0);
    else AddSweep(&s, 0.2 + 0.2 * k, 0.012, 30000.0, 25000.0);
  }
  return s;
}

// A count as the lists show it: a class no call had keeps its empty cell (which counts as 0).
std::string CountText(size_t count) { return count ? std::to_string(count) : ""; }

std::string KindsAsClasses(const std::string& kinds) {
  std::string classes;
  for (char k : kinds) classes += std::string(classes.empty() ? "" : " ") + (k == 'F' ? "FM" : "QCF");
  return classes;
}

// The cells of a list view in the program's process: the item buffer lives in that process.
class RemoteList {
 public:
  RemoteList(HANDLE process, HWND list) : process_(process), list_(list) {
    memory_ = static_cast<char*>(VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteList() {
    if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
  }
  bool Ready() const { return memory_ != nullptr && list_ != nullptr; }
  int Rows() const { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }
  int Columns() const {
    return static_cast<int>(SendMessageA(reinterpret_cast<HWND>(Send(LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
  }
  std::string Cell(int row, int column) const {
    LVITEMA item{};
    item.iSubItem = column;
    item.cchTextMax = kTextSize;
    item.pszText = memory_ + sizeof item;
    return Ask(LVM_GETITEMTEXTA, row, &item, sizeof item) ? Text(sizeof item) : "";
  }
  std::string Title(int column) const {
    LVCOLUMNA header{};
    header.mask = LVCF_TEXT;
    header.cchTextMax = kTextSize;
    header.pszText = memory_ + sizeof header;
    return Ask(LVM_GETCOLUMNA, column, &header, sizeof header) ? Text(sizeof header) : "";
  }
  std::vector<std::vector<std::string>> Table() const {
    std::vector<std::vector<std::string>> table(1);
    const int columns = Columns();
    for (int c = 0; c < columns; ++c) table[0].push_back(Title(c));
    for (int r = 0; r < Rows(); ++r) {
      table.emplace_back();
      for (int c = 0; c < columns; ++c) table.back().push_back(Cell(r, c));
    }
    return table;
  }

 private:
  static constexpr int kTextSize = 1024;
  static constexpr size_t kSize = 4096;
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(list_, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return 0;
    return static_cast<LRESULT>(result);
  }
  bool Ask(UINT message, int index, const void* record, size_t size) const {
    const char empty = 0;
    if (!WriteProcessMemory(process_, memory_, record, size, nullptr) ||
        !WriteProcessMemory(process_, memory_ + size, &empty, 1, nullptr))
      return false;
    Send(message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(memory_));
    return true;
  }
  std::string Text(size_t offset) const {
    char text[kTextSize] = "";
    if (!ReadProcessMemory(process_, memory_ + offset, text, sizeof text - 1, nullptr)) return "";
    return text;
  }
  HANDLE process_;
  HWND list_;
  char* memory_ = nullptr;
};

// The column of a title in a table's first row; -1 (and a failure) when there is none.
int ColumnOf(const std::vector<std::vector<std::string>>& table, const std::string& title) {
  if (!table.empty())
    for (size_t c = 0; c < table[0].size(); ++c)
      if (table[0][c] == title) return static_cast<int>(c);
  ADD_FAILURE() << "no column \"" << title << "\"";
  return -1;
}

// The texts of one column below the titles, joined by blanks.
std::string ColumnText(const std::vector<std::vector<std::string>>& table, int column) {
  std::string text;
  for (size_t r = 1; r < table.size(); ++r)
    if (column >= 0 && column < static_cast<int>(table[r].size()))
      text += std::string(text.empty() ? "" : " ") + table[r][column];
  return text;
}

std::string Describe(const std::vector<std::vector<std::string>>& table) {
  std::string text;
  for (const auto& row : table) {
    for (const std::string& cell : row) text += cell + " | ";
    text += "\n";
  }
  return text;
}

// The texts of every <name> element, in order, joined by blanks.
std::string XmlElements(const std::string& xml, const std::string& name) {
  std::string text;
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t from = at + open.size(), to = xml.find(close, from);
    if (to == std::string::npos) break;
    text += std::string(text.empty() ? "" : " ") + xml.substr(from, to - from);
  }
  return text;
}

// What the program showed at the end of a folder run, read while its report box was up.
struct FolderRun {
  std::vector<std::vector<std::string>> CallList, CallLog, Statistics;
  std::string Report;
};

// Two files with the kinds in a different order and majority.
const std::map<std::string, std::string> kNightFiles = {{"night_1.wav", "FFQF"}, {"night_2.wav", "QFQ"}};

class CallClassesRunTest : public RecordingRoadTest {
 protected:
  // The bat preset; the night's files and the class file; the bat call filter at 192 kHz on a
  // WAV file folder input, triggered by its own level as in a re-run of a night: the calls
  // open recordings. night_ stays empty when the preset could not be taken.
  void PrepareNight(unsigned callFlags) {
    ConfigureBatPreset();
    if (HasFatalFailure()) return;
    const std::string folder = folder_ + "night\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const auto& [name, kinds] : kNightFiles) ASSERT_TRUE(WriteMonoWavFile(folder + name, kRate, MakeCalls(kinds)));
    const std::string classFile = folder_ + "bats.cli";
    char classText[sizeof kClassFile + 16];
    std::snprintf(classText, sizeof classText, kClassFile, kCallFlags);
    ASSERT_TRUE(WriteWholeFile(classFile, classText));
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({
        {"typech0", "2"}, {"outtype0", "7"}, {"triggertype0", "0"},
        {"whistletracking0", "0"}, {"wtbcf0", "1"}, {"wtminchange0", "-34"}, {"wtmaxchange0", "-2"},
        {"wtminchange2_0", "-5"}, {"wtmaxchange2_0", "3"}, {"wtmindur0", "0.001"}, {"wtmindur2_0", "0.004"},
        {"wtbmaxdur0", "0"}, {"wtholdtime0", "0.002"}, {"wtoutside0", "1"}, {"wtmonotonic0", "1"},
        {"wtlevel0", "1"}, {"wtslope0", "0"}, {"entropyb0", "0"}, {"hilowratioenable0", "1"},
        {"hilowratio0", "2.0"}, {"hilowratiofc0", "15000"}, {"fpegel0", "0.05"}, {"fu0", "15000"},
        {"fo0", "96000"}, {"fftlength", "256"}, {"overlap", "4"}, {"bconfigured", "1"}, {"subfolders", "0"},
        {"CallSettings/flags", std::to_string(callFlags)}, {"CallSettings/flags2", "0"},
        {"CallSettings/fileformat", "0"}, {"CallSettings/minduration", "0.001"},
        {"CallSettings/classsettingsfile", classFile},
    }));
    // The program shows numbers with a decimal comma; the class bounds are written with one.
    ASSERT_TRUE(SetRegionalDecimalSeparator(","));
    night_ = folder;
  }

  std::string night_;

  void TearDown() override {
    RecordingRoadTest::TearDown();
    EXPECT_TRUE(SetRegionalDecimalSeparator("."));
  }

  // Starts the folder batch from the menu as a user would and answers its dialogs; reads the
  // Detected Calls window's lists while the final report is shown, then ends the program.
  void RunFolder(const std::string& firstFile, FolderRun* run) {
    Start("/DIR=" + recordings_);
    HWND main = WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, kStartCommand, 0);
    std::vector<HWND> answered;
    std::vector<std::string> unexpected;
    HWND detectedCalls = nullptr;
    const DWORD start = GetTickCount();
    while (run->Report.empty() && GetTickCount() - start < 60000 && Running()) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        if (std::find(answered.begin(), answered.end(), dialog) != answered.end()) continue;
        const std::string caption = GetCaption(dialog);
        if (caption == kDetectedCallsCaption) {  // opens with monitoring; stays
          detectedCalls = dialog;
          answered.push_back(dialog);
          continue;
        }
        char text[4096] = "";
        GetDlgItemTextA(dialog, kMessageBoxTextId, text, sizeof text);
        HWND name = GetDlgItem(dialog, 1148);  // file name of the open-file dialog
        if (!name) name = GetDlgItem(dialog, 1152);
        if (caption == kFolderDialogCaption) {
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (name) {
          SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(firstFile.c_str()));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (caption == kBoxCaption && std::string(text).rfind("WAV File Folder batch processing", 0) == 0) {
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (caption == kBoxCaption && std::string(text).rfind("WAV File Folder processing report", 0) == 0) {
          ASSERT_NE(detectedCalls, nullptr) << "no Detected Calls window with the measurement on";
          RemoteList calls(info_.hProcess, GetDlgItem(detectedCalls, kFirstCallListId));
          RemoteList log(info_.hProcess, GetDlgItem(detectedCalls, kFirstCallLogId));
          RemoteList statistics(info_.hProcess, GetDlgItem(detectedCalls, kFirstStatisticsId));
          ASSERT_TRUE(calls.Ready() && log.Ready() && statistics.Ready()) << "the lists cannot be read";
          run->CallList = calls.Table();
          run->CallLog = log.Table();
          run->Statistics = statistics.Table();
          run->Report = text;
          // OK closes the window, as after any run; then the report is answered.
          PostMessageA(detectedCalls, WM_COMMAND, IDOK, 0);
          for (DWORD wait = GetTickCount(); IsWindow(detectedCalls) && GetTickCount() - wait < 5000;) Sleep(50);
          ASSERT_NO_FATAL_FAILURE(AnswerBoxAndExpectCleanEnd(dialog));
          return;
        } else {
          unexpected.push_back(DescribeDialog(dialog));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        }
        answered.push_back(dialog);
      }
      Sleep(100);
    }
    for (const std::string& d : unexpected) ADD_FAILURE() << "unexpected dialog " << d;
    FAIL() << "the folder's run showed no report; LOG:\n" << ReadLog();
  }
};

// The calls open recordings, and still each source file has one call log row holding all its
// calls, the ones before the trigger as well; the recordings get none of their own.
TEST_F(CallClassesRunTest, EachCallGetsItsClassInTheWindowTheCallListAndTheCallLog) {
  ASSERT_NO_FATAL_FAILURE(PrepareNight(kCallFlags));
  if (night_.empty()) return;
  const std::string& folder = night_;
  const auto& files = kNightFiles;
  FolderRun run;
  ASSERT_NO_FATAL_FAILURE(RunFolder(folder + "night_1.wav", &run));
  EXPECT_NE(run.Report.find("2 files in 1 folder successfully processed."), std::string::npos) << run.Report;
  std::vector<std::string> recordings;
  FindFiles(recordings_, ".wav", &recordings);
  EXPECT_FALSE(recordings.empty()) << "the trigger never fired; LOG:\n" << ReadLog();

  // The order in which the batch took the files is that of the call log's rows.
  const auto& log = run.CallLog;
  const auto& list = run.CallList;
  std::string order;  // the kinds of every call, file after file
  for (size_t r = 1; r < log.size(); ++r)
    for (size_t c = 0; c < log[r].size(); ++c)
      if (files.count(log[r][c]) && log[0][c] == "filename") order += files.at(log[r][c]);
  if (order.size() != files.at("night_1.wav").size() + files.at("night_2.wav").size())
    order = files.at("night_1.wav") + files.at("night_2.wav");
  const int fmCalls = static_cast<int>(std::count(order.begin(), order.end(), 'F'));

  // The Detected Calls window's call list: the class column of every call.
  ASSERT_GE(list.size(), 1u);
  ASSERT_GE(list[0].size(), 2u);
  EXPECT_EQ(list[0][1], "class");
  EXPECT_EQ(ColumnText(list, 1), KindsAsClasses(order)) << Describe(list) << "call log:\n" << Describe(log);
  // The call list file of the folder holds the same rows.
  std::string text;
  ASSERT_TRUE(ReadWholeFile(folder + "calls.txt", &text)) << ListFiles(folder);
  EXPECT_EQ(ReadTabTable(text), list) << text;
  // The statistics list and file: the calls of each class, in the order of the class file, then
  // "?". The file holds the counts at the end of the run, the last call included.
  const std::vector<std::vector<std::string>> expectedStatistics = {
      {"class", "calls"}, {"FM", CountText(fmCalls)}, {"QCF", CountText(order.size() - fmCalls)},
      {"any", ""}, {"?", ""}};
  std::vector<std::vector<std::string>> shownStatistics;
  for (const auto& row : run.Statistics) shownStatistics.push_back({row.begin(), row.begin() + std::min<size_t>(2, row.size())});
  EXPECT_EQ(shownStatistics, expectedStatistics) << Describe(run.Statistics);
  text.clear();
  EXPECT_TRUE(ReadWholeFile(folder + "calls_stat.txt", &text)) << ListFiles(folder);
  EXPECT_EQ(ReadTabTable(text), expectedStatistics) << text;

  // The call log: one row per file with its counts per class and its most frequent class.
  {
    SCOPED_TRACE("call log list:\n" + Describe(log));
    const int stamp = ColumnOf(log, "timestamp"), name = ColumnOf(log, "filename"), duration = ColumnOf(log, "duration"),
              maxclass = ColumnOf(log, "maxclass"), n = ColumnOf(log, "n"), unknown = ColumnOf(log, "?"),
              fm = ColumnOf(log, "FM"), qcf = ColumnOf(log, "QCF"), any = ColumnOf(log, "any");
    const bool columns = std::min({stamp, name, duration, maxclass, n, unknown, fm, qcf, any}) >= 0;
    EXPECT_EQ(log.size(), 1u + files.size());
    for (size_t r = 1; columns && r < log.size(); ++r) {
      const auto file = files.find(log[r][name]);
      EXPECT_NE(file, files.end()) << log[r][name];
      if (file == files.end()) continue;
      const std::string& kinds = file->second;
      const int fmCount = static_cast<int>(std::count(kinds.begin(), kinds.end(), 'F'));
      SCOPED_TRACE(file->first);
      // The files carry no time chunk: their stamp is the unknown one.
      EXPECT_EQ(log[r][stamp], "--/--/-- --:--:--");
      EXPECT_EQ(log[r][duration], "1,5");
      EXPECT_EQ(log[r][n], CountText(kinds.size()));
      EXPECT_EQ(log[r][unknown], "");
      EXPECT_EQ(log[r][fm], CountText(fmCount));
      EXPECT_EQ(log[r][qcf], CountText(kinds.size() - fmCount));
      EXPECT_EQ(log[r][any], "");
      EXPECT_EQ(log[r][maxclass], 2 * fmCount > static_cast<int>(kinds.size()) ? "FM" : "QCF");
    }
    // The call log file holds the same rows (blanks padding its header are no title).
    text.clear();
    EXPECT_TRUE(ReadWholeFile(folder + "calls_files.txt", &text)) << ListFiles(folder);
    auto logFile = ReadTabTable(text);
    if (!logFile.empty() && !logFile[0].empty()) logFile[0].back() = TrimRight(logFile[0].back());
    EXPECT_EQ(logFile, log) << text;
  }

  // The same folder again with XML files: well-formed, with the same classes.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"CallSettings/fileformat", "2"}}));
  FolderRun again;
  ASSERT_NO_FATAL_FAILURE(RunFolder(folder + "night_1.wav", &again));
  for (const char* file : {"calls.xml", "calls_files.xml", "calls_stat.xml"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(CheckXmlWithXmllint(folder + file), "0") << ListFiles(folder);
  }
  ASSERT_TRUE(ReadWholeFile(folder + "calls.xml", &text));
  EXPECT_EQ(XmlElements(text, "class"), KindsAsClasses(order)) << text;
  text.clear();
  EXPECT_TRUE(ReadWholeFile(folder + "calls_files.xml", &text));
  EXPECT_EQ(XmlElements(text, "maxclass"), ColumnText(log, ColumnOf(log, "maxclass"))) << text;
  EXPECT_EQ(XmlElements(text, "FM"), ColumnText(log, ColumnOf(log, "FM"))) << text;
  EXPECT_EQ(XmlElements(text, "unknown"), ColumnText(log, ColumnOf(log, "?"))) << text;
}

// With a call list file per recording, every recording made from a source file gets a call log
// row of its own, with the calls evaluated while it was open, and its duration; it stands
// before its source file's row, which still holds all the file's calls. Both go into the
// source file's own call log file.
TEST_F(CallClassesRunTest, WithAFilePerRecordingEachRecordingHasItsOwnRowBeforeItsSourceFile) {
  ASSERT_NO_FATAL_FAILURE(PrepareNight(kCallFlags | kFilePerRecording));
  if (night_.empty()) return;
  FolderRun run;
  ASSERT_NO_FATAL_FAILURE(RunFolder(night_ + "night_1.wav", &run));
  EXPECT_NE(run.Report.find("2 files in 1 folder successfully processed."), std::string::npos) << run.Report;
  std::vector<std::string> recordings;
  FindFiles(recordings_, ".wav", &recordings);
  ASSERT_GE(recordings.size(), 2u) << "the trigger did not fire in both files; LOG:\n" << ReadLog();
  std::map<std::string, std::string> durations;  // recording name: its length as the log shows it
  for (const std::string& path : recordings) {
    Recording r;
    ASSERT_TRUE(ReadRecording(path, &r));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(r.Samples.size()) / kRate);
    std::replace(text, text + std::strlen(text), '.', ',');
    durations[path.substr(path.find_last_of('\\') + 1)] = text;
  }

  // The calls of each recording, by class, from the call list: its "filename" cell names the
  // source file and, while a recording was open, the recording.
  const auto& list = run.CallList;
  const int listName = ColumnOf(list, "filename");
  ASSERT_GE(listName, 0);
  std::map<std::string, std::string> callsOf;  // recording name: the classes of its calls
  for (size_t r = 1; r < list.size(); ++r) {
    const std::string& cell = list[r][listName];
    const size_t blank = cell.find(' ');
    if (blank != std::string::npos && blank + 1 < cell.size()) callsOf[cell.substr(blank + 1)] += list[r][1][0];
  }

  const auto& log = run.CallLog;
  SCOPED_TRACE("call log list:\n" + Describe(log) + "call list:\n" + Describe(list));
  const int name = ColumnOf(log, "filename"), duration = ColumnOf(log, "duration"), maxclass = ColumnOf(log, "maxclass"),
            n = ColumnOf(log, "n"), fm = ColumnOf(log, "FM"), qcf = ColumnOf(log, "QCF");
  ASSERT_GE(std::min({name, duration, maxclass, n, fm, qcf}), 0);
  std::vector<std::vector<std::string>> group = {log[0]};  // the rows of one source file's call log file
  std::vector<std::string> sources, rowsOfRecordings;
  for (size_t r = 1; r < log.size(); ++r) {
    const std::vector<std::string>& row = log[r];
    group.push_back(row);
    const auto source = kNightFiles.find(row[name]);
    std::string kinds;  // 'F' and 'Q' per call
    if (source != kNightFiles.end()) {
      sources.push_back(row[name]);
      kinds = source->second;
      EXPECT_EQ(row[duration], "1,5") << row[name];
    } else {
      rowsOfRecordings.push_back(row[name]);
      kinds = callsOf[row[name]];
      EXPECT_EQ(row[duration], durations[row[name]]) << row[name];
    }
    const size_t fmCount = std::count(kinds.begin(), kinds.end(), 'F');
    EXPECT_EQ(row[n], CountText(kinds.size())) << row[name];
    EXPECT_EQ(row[fm], CountText(fmCount)) << row[name];
    EXPECT_EQ(row[qcf], CountText(kinds.size() - fmCount)) << row[name];
    // A tie goes to the column further left, "FM".
    EXPECT_EQ(row[maxclass], kinds.empty() ? "" : 2 * fmCount >= kinds.size() ? "FM" : "QCF") << row[name];
    if (source == kNightFiles.end()) continue;
    // The source file's row ends its group: its call log file holds the group.
    std::string text;
    const std::string file = night_ + source->first.substr(0, source->first.size() - 4) + "_calls_files.txt";
    EXPECT_TRUE(ReadWholeFile(file, &text)) << ListFiles(night_);
    auto written = ReadTabTable(text);
    if (!written.empty() && !written[0].empty()) written[0].back() = TrimRight(written[0].back());
    EXPECT_EQ(written, group) << file << ":\n" << text;
    group.resize(1);
  }
  EXPECT_EQ(sources, (std::vector<std::string>{"night_1.wav", "night_2.wav"}));
  EXPECT_EQ(group.size(), 1u) << "rows after the last source file's";
  // Each recording has one row.
  std::vector<std::string> names;
  for (const auto& [recording, text] : durations) names.push_back(recording);
  std::sort(rowsOfRecordings.begin(), rowsOfRecordings.end());
  EXPECT_EQ(rowsOfRecordings, names);
}

}  // namespace
