// The WAV file folder batch of the real program over a night's folder of generated files (calls,
// silence, a broken file, a subfolder and names outside the ANSI code page): the question and
// the report, the sorting into ACCEPTED and REJECTED with the label files, the title while it
// runs, a second run over the sorted folder, Stop in the middle, the DDE start and an empty
// folder.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"
#include "tools/probe/probe_lib.h"

namespace {

using namespace recording_road;

constexpr char kFolderDialogCaption[] = "WAV File Folder Processing";
constexpr char kDetectedCallsCaption[] = "Quorvel-TOLVANE : Detected Calls";
constexpr char kRunLine[] = "Monitoring_started_offline_from_file:\t";
constexpr unsigned kCallFlags = 0x200000 | 0x1 | 0x8 | 0x10 | 0x20 | 0x100 | 0x200 | 0x80000 | 0x800000 | 0x1000000;
constexpr unsigned kLabelFilesFlag = 0x4000000;
constexpr WPARAM kStartCommand = 98;
constexpr WPARAM kStopCommand = 99;
constexpr double kCallStart = 0.4;
constexpr double kCallLength = 0.05;
constexpr char kQuestionTail[] =
    "\n\nThe process can be canceled prematurely by clicking at the stop button (command Monitoring > Stop).";

std::wstring Widen(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? n - 1 : 0);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? n : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr, nullptr);
  bytes.resize(n > 0 ? n - 1 : 0);
  return bytes;
}

// Names of the files (not folders) in a folder, sorted, as UTF-8 for the messages.
std::vector<std::string> FileNames(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Utf8(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadWide(const std::wstring& path, std::string* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char block[65536];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes->append(block, got);
  CloseHandle(file);
  return true;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) all += "  [" + p + "]\n";
  return all;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The text of a message box: its statics that have one.
std::string BoxText(HWND box) {
  std::string text;
  HWND child = nullptr;
  while ((child = FindWindowExA(box, child, "Static", nullptr))) {
    const std::string caption = GetCaption(child);
    if (!caption.empty()) text += caption;
  }
  return text;
}

// One file of the fixture: a name below the night's folder and what it holds.
enum class Content { Call, Silence, NotRiff };
struct NightFile {
  std::wstring Name;
  Content What;
};

// Calls in a, d (a name with 'ü', 'á' and a Greek alpha, which the ANSI code page lacks) and
// sub\e; silence in b, g (with 'ü' and 'á', whose ANSI byte 0xE1 is an OEM code of its own) and
// sub\f; c is no sound file at all. Listed with subfolders, the broken one dropped: a, b, d,
// g, sub\e, sub\f in two folders.
const NightFile kNight[] = {
    {L"a.wav", Content::Call},
    {L"b.wav", Content::Silence},
    {L"c.wav", Content::NotRiff},
    {L"d \u00fc\u00e1\u03b1.wav", Content::Call},
    {L"g \u00fc\u00e1.wav", Content::Silence},
    {L"sub\\e.wav", Content::Call},
    {L"sub\\f.wav", Content::Silence},
};
constexpr int kNightPlayable = 6;

class FolderBatchTest : public RecordingRoadTest {
 protected:
  // What the program showed while it was driven.
  struct Seen {
    std::vector<std::string> Boxes;   // message box texts, in order
    std::vector<std::string> Others;  // any other dialog
    int FolderDialogs = 0;
    std::vector<std::string> Titles;  // main window titles, each change once
    std::string All() const {
      return "boxes:\n" + Joined(Boxes) + "other dialogs:\n" + Joined(Others) + "titles:\n" + Joined(Titles);
    }
  };

  // The bat preset is chosen once; later tests start from the data folder it left.
  static std::string& PresetCopy() {
    static std::string copy;
    return copy;
  }
  static void TearDownTestSuite() {
    if (!PresetCopy().empty()) DeleteTree(PresetCopy());
  }

  void SetUp() override {
    RecordingRoadTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string data = folder_ + "data";
    std::error_code error;
    if (PresetCopy().empty()) {
      ConfigureBatPreset();
      if (HasFatalFailure()) return;
      const std::string copy = folder_.substr(0, folder_.size() - 1) + "_preset";
      DeleteTree(copy);
      std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive, error);
      ASSERT_FALSE(error) << error.message();
      PresetCopy() = copy;
    } else {
      DeleteTree(data);
      std::filesystem::copy(PresetCopy(), data, std::filesystem::copy_options::recursive, error);
      ASSERT_FALSE(error) << error.message();
    }
    night_ = folder_ + "night\\";
  }

  // The night's files, each seconds long; the calls are one in-band burst.
  void MakeNight(const std::string& root, double seconds) {
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "sub").c_str(), nullptr);
    const std::vector<int16_t> call = MakeToneBurstSignal(kRate, seconds, {{kCallStart, kCallLength, 40000.0, 8000}});
    const std::vector<int16_t> silence = MakeToneBurstSignal(kRate, seconds, {});
    const std::string made = folder_ + "made.tmp";
    for (const NightFile& f : kNight) {
      if (f.What == Content::NotRiff)
        ASSERT_TRUE(WriteWholeFile(made, "this is not a sound file at all, just some text"));
      else
        ASSERT_TRUE(WriteMonoWavFile(made, kRate, f.What == Content::Call ? call : silence));
      ASSERT_TRUE(MoveFileW(Widen(made).c_str(), (Widen(root) + f.Name).c_str())) << Utf8(f.Name);
    }
  }

  // Output "7" plays the files as fast as they are analysed, "0" through the sound card at
  // their own pace.
  void SetBatchKeys(bool copyFiles, bool skipInvalid, const char* inputType, const char* outputType) {
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({
        {"typech0", inputType}, {"outtype0", outputType}, {"bconfigured", "1"},
        {"subfolders", "1"}, {"skipinvalidfiles", skipInvalid ? "1" : "0"},
        {"FileNameMode/copyfiles", copyFiles ? "1" : "0"},
        {"CallSettings/flags", std::to_string(kCallFlags | kLabelFilesFlag)}, {"CallSettings/flags2", "0"},
        {"CallSettings/fileformat", "0"}, {"CallSettings/minduration", "0.001"},
    }));
  }

  HWND Main() { return LookAtWindows(info_.dwProcessId).Main; }

  // Answers the program's windows until done() holds or the time is up: the open-file dialog
  // gets filePath, dialog 1900 is confirmed as it stands, the Detected Calls window is left
  // alone, every message box is kept and answered with OK. The main window title is sampled.
  template <typename Done>
  void Drive(const std::string& filePath, Seen* seen, DWORD timeoutMs, Done done) {
    const DWORD start = GetTickCount();
    std::vector<HWND> answered;
    while (GetTickCount() - start < timeoutMs && Running() && !done()) {
      DialogSearch windows = LookAtWindows(info_.dwProcessId);
      if (windows.Main) {
        const std::string title = GetCaption(windows.Main);
        if (seen->Titles.empty() || seen->Titles.back() != title) seen->Titles.push_back(title);
      }
      for (HWND dialog : windows.Dialogs) {
        if (std::find(answered.begin(), answered.end(), dialog) != answered.end() && IsWindow(dialog)) continue;
        const std::string caption = GetCaption(dialog);
        if (caption == kDetectedCallsCaption) continue;
        answered.push_back(dialog);
        HWND name = GetDlgItem(dialog, 1148);  // the open-file dialog's file name
        if (!name) name = GetDlgItem(dialog, 1152);
        if (name) {
          SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(filePath.c_str()));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (caption == kFolderDialogCaption) {
          ++seen->FolderDialogs;
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (caption == "Quorvel TOLVANE") {
          seen->Boxes.push_back(BoxText(dialog));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else {
          seen->Others.push_back(DescribeDialog(dialog));
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
      }
      Sleep(50);
    }
  }

  // No dialog but the Detected Calls window (it stays open after a run).
  void ExpectNoBox(const char* when) {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
      if (GetCaption(dialog) != kDetectedCallsCaption)
        ADD_FAILURE() << when << ": the program shows the dialog " << DescribeDialog(dialog);
  }

  // OK closes the Detected Calls window (a close request leaves it on screen), then the program.
  void CloseAll() {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
      if (GetCaption(dialog) == kDetectedCallsCaption) {
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        for (DWORD wait = GetTickCount(); IsWindow(dialog) && GetTickCount() - wait < 5000;) Sleep(50);
      }
    CloseAndExpectCleanEnd();
  }

  std::string Question(const std::string& folder, const char* counts, const char* corrupt) const {
    return "WAV File Folder batch processing\n\n" + folder + "\n\nYou are about to process " + counts + "." + corrupt +
           kQuestionTail;
  }

  static std::string Report(const std::string& folder, const std::string& body) {
    return "WAV File Folder processing report:\n\n" + folder + "\n\n" + body;
  }

  bool ListFileGone() { return GetFileAttributesA((folder_ + "data\\filelist.$$$").c_str()) == INVALID_FILE_ATTRIBUTES; }

  // A call source's label file: the blank line and one label of kind 'M' on the burst.
  void ExpectCallLabelFile(const std::wstring& path) {
    SCOPED_TRACE(Utf8(path));
    std::string bytes;
    ASSERT_TRUE(ReadWide(path, &bytes)) << "no label file";
    ASSERT_EQ(bytes.size(), 2u * 65) << "the blank line and one label";
    EXPECT_EQ(bytes.substr(0, 65), std::string(63, ' ') + "\r\n");
    const std::string label = bytes.substr(65);
    EXPECT_EQ(label[14], '\t');
    EXPECT_EQ(label[29], '\t');
    EXPECT_EQ(label[61], '\t');
    EXPECT_EQ(label[62], 'M');
    EXPECT_EQ(label.substr(63), "\r\n");
    const double start = std::atof(label.substr(0, 14).c_str());
    const double end = std::atof(label.substr(15, 14).c_str());
    EXPECT_NEAR(start, kCallStart, 0.01) << "the label's start is the call's place in the source";
    EXPECT_NEAR(end - start, kCallLength, 0.01);
  }

  // The sorting of the night: sources with calls and their label files in ACCEPTED, the silent
  // ones in REJECTED (they have no labels), each copy as its source.
  void ExpectSortedNight() {
    const std::wstring night = Widen(night_);
    const std::string d = Utf8(L"d \u00fc\u00e1\u03b1");
    using Names = std::vector<std::string>;
    EXPECT_EQ(FileNames(night + L"ACCEPTED\\"), (Names{"a.lbl", "a.wav", d + ".lbl", d + ".wav"}));
    EXPECT_EQ(FileNames(night + L"REJECTED\\"), (Names{"b.wav", Utf8(L"g \u00fc\u00e1.wav")}));
    EXPECT_EQ(FileNames(night + L"sub\\ACCEPTED\\"), (Names{"e.lbl", "e.wav"}));
    EXPECT_EQ(FileNames(night + L"sub\\REJECTED\\"), (Names{"f.wav"}));
    for (const NightFile& f : kNight) {
      if (f.What == Content::NotRiff) continue;
      const size_t slash = f.Name.find_last_of(L'\\');
      const std::wstring folder = night + (slash == std::wstring::npos ? L"" : f.Name.substr(0, slash + 1));
      const std::wstring name = f.Name.substr(slash == std::wstring::npos ? 0 : slash + 1);
      const std::wstring stem = name.substr(0, name.size() - 4);
      const std::wstring copies = folder + (f.What == Content::Call ? L"ACCEPTED\\" : L"REJECTED\\");
      std::string source, copy;
      ASSERT_TRUE(ReadWide(folder + name, &source)) << Utf8(f.Name);
      EXPECT_TRUE(ReadWide(copies + name, &copy) && copy == source) << Utf8(f.Name) << ": the copy differs";
      if (f.What != Content::Call) {
        EXPECT_EQ(GetFileAttributesW((folder + stem + L".lbl").c_str()), INVALID_FILE_ATTRIBUTES)
            << Utf8(f.Name) << ": a label file without labels";
        continue;
      }
      ExpectCallLabelFile(folder + stem + L".lbl");
      std::string label, labelCopy;
      EXPECT_TRUE(ReadWide(folder + stem + L".lbl", &label) && ReadWide(copies + stem + L".lbl", &labelCopy) &&
                  label == labelCopy)
          << Utf8(f.Name) << ": the label file's copy differs";
    }
    EXPECT_EQ(GetFileAttributesW((night + L"c.lbl").c_str()), INVALID_FILE_ATTRIBUTES);
  }

  // The LOG's runs: the sources in list order, each once per batch run.
  void ExpectRuns(const std::string& log, int batches) {
    EXPECT_EQ(CountOf(log, kRunLine), static_cast<size_t>(batches * kNightPlayable)) << log;
    const char* ansi[] = {"a.wav", "b.wav", "g \xFC\xE1.wav", "sub\\e.wav", "sub\\f.wav"};
    for (const char* name : ansi) {
      std::string line = kRunLine + night_ + name;
      std::replace(line.begin() + std::strlen(kRunLine), line.end(), ' ', '\t');  // the LOG's blanks
      EXPECT_EQ(CountOf(log, line), static_cast<size_t>(batches)) << name << "\n" << log;
    }
    EXPECT_EQ(CountOf(log, kRunLine + night_ + "c.wav"), 0u) << "the broken file was played";
    // The name outside the code page ran under a name that opens that very file.
    const size_t b = log.find(kRunLine + night_ + "b.wav");
  ASSERT_NE(b, std::string::npos) << log;
  const size_t at = log.find(kRunLine + night_, b + 1);
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + std::strlen(kRunLine);
    const std::string played = log.substr(from, log.find('\r', from) - from);
    wchar_t longPath[MAX_PATH] = L"";
    ASSERT_GT(GetLongPathNameW(Widen(played).c_str(), longPath, MAX_PATH), 0u) << played << " does not open";
    EXPECT_EQ(Utf8(longPath), Utf8(Widen(night_) + L"d \u00fc\u00e1\u03b1.wav")) << played;
  }

  std::string night_;
};

// A night's folder sorted by the button-started batch: the question and the report word for
// word (one broken file skipped and named there and in the LOG), the copies and label files,
// the running title, and a second run over the sorted folder that passes over the copies.
TEST_F(FolderBatchTest, SortsANightAndASecondRunSkipsTheCopies) {
  if (night_.empty()) return;
  ASSERT_NO_FATAL_FAILURE(MakeNight(night_, 1.0));
  ASSERT_NO_FATAL_FAILURE(SetBatchKeys(true, true, "2", "0"));
  Start("/DIR=" + recordings_);
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  const std::string question = Question(night_, "6 files in 2 folders", "\n\n1 file is corrupted and will be skipped.");
  const std::string report = Report(night_, "6 files in 2 folders successfully processed.\n\nFiles not read:\n" + night_ +
                                                "c.wav\n\n3 files accepted\n3 files rejected\n");
  const std::string notRead = "File not read, skipped: " + night_ + "c.wav";

  // Button 1 ("Start").
  PostMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(14, 10));
  PostMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(14, 10));
  Seen first;
  Drive(night_ + "a.wav", &first, 60000, [&] { return first.Boxes.size() >= 2; });
  ASSERT_EQ(first.Boxes.size(), 2u) << first.All() << "LOG:\n" << ReadLog();
  EXPECT_EQ(first.FolderDialogs, 1);
  EXPECT_EQ(first.Boxes[0], question);
  EXPECT_EQ(first.Boxes[1], report);
  EXPECT_TRUE(first.Others.empty()) << first.All();
  // The title counts from the second file on, and loses the count at the end.
  const std::string plain = first.Titles.front();
  EXPECT_EQ(plain.find(" ["), std::string::npos) << first.All();
  std::vector<std::string> counts;
  for (const std::string& title : first.Titles)
    if (title != plain) counts.push_back(title.substr(0, plain.size()) == plain ? title.substr(plain.size()) : title);
  EXPECT_EQ(counts, (std::vector<std::string>{" [2/6]", " [3/6]", " [4/6]", " [5/6]", " [6/6]"})) << first.All();
  // The report box is gone before the title is reset.
  for (DWORD wait = GetTickCount(); GetCaption(main) != plain && GetTickCount() - wait < 5000;) Sleep(50);
  EXPECT_EQ(GetCaption(main), plain);
  EXPECT_TRUE(ListFileGone()) << "the list file stays";
  ExpectSortedNight();
  ExpectRuns(ReadLog(), 1);
  EXPECT_EQ(CountOf(ReadLog(), notRead), 1u) << ReadLog();

  // Again over the sorted folder (menu Start): the same counts, nothing copied twice.
  PostMessageA(main, WM_COMMAND, kStartCommand, 0);
  Seen second;
  Drive(night_ + "a.wav", &second, 60000, [&] { return second.Boxes.size() >= 2; });
  ASSERT_EQ(second.Boxes.size(), 2u) << second.All() << "LOG:\n" << ReadLog();
  EXPECT_EQ(second.Boxes[0], question);
  EXPECT_EQ(second.Boxes[1], report);
  Sleep(300);
  ExpectSortedNight();
  EXPECT_EQ(FileNames(Widen(night_) + L"ACCEPTED\\ACCEPTED\\"), std::vector<std::string>{});
  ExpectRuns(ReadLog(), 2);
  EXPECT_EQ(CountOf(ReadLog(), notRead), 2u) << ReadLog();
  CloseAll();
}

// Stop (menu command 99) while the second file plays: the report says so, no file runs after
// it, the list file is gone and the title loses its count.
TEST_F(FolderBatchTest, StopInTheMiddleEndsTheBatchWithItsReport) {
  if (night_.empty()) return;
  ASSERT_NO_FATAL_FAILURE(MakeNight(night_, 3.0));
  ASSERT_NO_FATAL_FAILURE(SetBatchKeys(false, false, "2", "0"));
  Start("/DIR=" + recordings_);
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, kStartCommand, 0);
  Seen seen;
  bool stopped = false;
  Drive(night_ + "a.wav", &seen, 60000, [&] {
    if (!stopped && !seen.Titles.empty() && seen.Titles.back().find(" [2/7]") != std::string::npos) {
      PostMessageA(main, WM_COMMAND, kStopCommand, 0);
      stopped = true;
    }
    return seen.Boxes.size() >= 2;
  });
  ASSERT_TRUE(stopped) << seen.All() << "LOG:\n" << ReadLog();
  ASSERT_EQ(seen.Boxes.size(), 2u) << seen.All();
  EXPECT_EQ(seen.Boxes[0], Question(night_, "7 files in 2 folders", ""));
  EXPECT_EQ(seen.Boxes[1], Report(night_, "2 files in 1 folder successfully processed.\n\nThe batch process has ended prematurely!"));
  Sleep(3500);  // longer than a file: nothing starts after the stop
  const std::string log = ReadLog();
  EXPECT_EQ(CountOf(log, kRunLine), 2u) << log;
  EXPECT_EQ(CountOf(log, kStoppedLine), 2u) << log;
  EXPECT_TRUE(ListFileGone()) << "the list file stays";
  EXPECT_EQ(GetCaption(main).find(" ["), std::string::npos) << GetCaption(main);
  ExpectNoBox("after the stopped batch");
  CloseAll();
}

// "wavfilefolder" over DDE, with a sound card set as the input: the whole folder is worked
// through and sorted without a single box.
TEST_F(FolderBatchTest, DdeStartedBatchRunsEveryFileWithoutABox) {
  if (night_.empty()) return;
  ASSERT_NO_FATAL_FAILURE(MakeNight(night_, 1.5));
  ASSERT_NO_FATAL_FAILURE(SetBatchKeys(true, true, "0", "7"));
  Start("/DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  std::string error;
  ASSERT_TRUE(WaitForDdeServer("TOLVANE", "main", 20000, &error)) << error;
  ASSERT_TRUE(ExecuteDdeCommand("TOLVANE", "main", ("wavfilefolder " + night_).c_str(), 10000, &error)) << error;
  Seen seen;
  Drive("", &seen, 60000, [&] { return CountOf(ReadLog(), kStoppedLine) >= kNightPlayable && ListFileGone(); });
  Sleep(1500);
  Drive("", &seen, 1000, [] { return false; });
  EXPECT_TRUE(seen.Boxes.empty() && seen.Others.empty() && seen.FolderDialogs == 0) << seen.All();
  ExpectSortedNight();
  ExpectRuns(ReadLog(), 1);
  EXPECT_TRUE(ListFileGone());
  CloseAll();
}

// A folder without .wav files: the question and the report with 0 files, no run.
TEST_F(FolderBatchTest, EmptyFolderReportsNothingDone) {
  if (night_.empty()) return;
  const std::string empty = folder_ + "empty\\";
  CreateDirectoryA(empty.c_str(), nullptr);
  ASSERT_TRUE(WriteWholeFile(empty + "notes.txt", "no sounds tonight"));
  ASSERT_NO_FATAL_FAILURE(SetBatchKeys(true, true, "2", "7"));
  Start("/DIR=" + recordings_);
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, kStartCommand, 0);
  Seen seen;
  Drive(empty + "none.wav", &seen, 30000, [&] { return seen.Boxes.size() >= 2; });
  ASSERT_EQ(seen.Boxes.size(), 2u) << seen.All();
  EXPECT_EQ(seen.Boxes[0], Question(empty, "0 files in 0 folder", ""));
  EXPECT_EQ(seen.Boxes[1], Report(empty, "0 files in 1 folder successfully processed.\n\n0 files accepted\n0 files rejected\n"));
  Sleep(1000);
  EXPECT_EQ(ReadLog().find("Monitoring_started"), std::string::npos) << ReadLog();
  EXPECT_TRUE(ListFileGone());
  ExpectNoBox("after the report");
  CloseAll();
}

}  // namespace
