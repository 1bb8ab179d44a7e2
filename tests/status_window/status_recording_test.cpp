// The real program's status window under the rig: the bat preset shows it, and the
// recordings made from a fed signal appear in it as the file number, the count and the
// summed length of the recordings; a right double-click starts a new count, and moving the
// window writes its place into the configuration file at once. The list is read from the
// program's memory, as a list view's texts only travel by pointer.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/status_cells.h"

namespace {

using namespace recording_road;

constexpr int kStatusListId = 1145;
constexpr int kTextBytes = 2048;

// Reads texts of a list view in another process through a block of that process's memory.
class RemoteList {
 public:
  RemoteList(HANDLE process, HWND list) : process_(process), list_(list) {
    block_ = static_cast<char*>(VirtualAllocEx(process, nullptr, kBlockBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
  ~RemoteList() {
    if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
  }
  bool Usable() const { return block_ != nullptr && list_ != nullptr; }

  int Rows() const { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }

  std::string Cell(int row, int column) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = block_ + kHeaderBytes;
    item.cchTextMax = kTextBytes;
    return Ask(LVM_GETITEMTEXTA, row, &item, sizeof item);
  }

  // The column titles, as long as columns are there.
  std::vector<std::string> Headers() {
    std::vector<std::string> titles;
    for (int column = 0; column < 10; ++column) {
      LVCOLUMNA header{};
      header.mask = LVCF_TEXT;
      header.pszText = block_ + kHeaderBytes;
      header.cchTextMax = kTextBytes;
      const std::string title = Ask(LVM_GETCOLUMNA, column, &header, sizeof header, true);
      if (!asked_) break;
      titles.push_back(title);
    }
    return titles;
  }

 private:
  static constexpr SIZE_T kHeaderBytes = 256;
  static constexpr SIZE_T kBlockBytes = kHeaderBytes + kTextBytes;

  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(list_, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return 0;
    return static_cast<LRESULT>(result);
  }

  // Writes the record, sends the message, reads the text back; asked_ says whether the
  // message succeeded (for LVM_GETCOLUMNA, whose result is its success).
  std::string Ask(UINT message, WPARAM wParam, const void* record, SIZE_T size, bool resultIsSuccess = false) {
    asked_ = false;
    text_.clear();
    const char empty[1] = {0};
    if (!WriteProcessMemory(process_, block_, record, size, nullptr) ||
        !WriteProcessMemory(process_, block_ + kHeaderBytes, empty, 1, nullptr))
      return text_;
    const LRESULT result = Send(message, wParam, reinterpret_cast<LPARAM>(block_));
    asked_ = resultIsSuccess ? result != 0 : true;
    char text[kTextBytes] = "";
    if (ReadProcessMemory(process_, block_ + kHeaderBytes, text, sizeof text, nullptr)) {
      text[sizeof text - 1] = 0;
      text_ = text;
    }
    return text_;
  }

  HANDLE process_;
  HWND list_;
  char* block_ = nullptr;
  bool asked_ = false;
  std::string text_;
};

struct StatusSearch {
  DWORD ProcessId;
  HWND Window = nullptr;
};

BOOL CALLBACK FindStatusWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<StatusSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->ProcessId || GetClass(window) != "#32770" || GetCaption(window) != kStatusWindowCaption)
    return TRUE;
  search->Window = window;
  return FALSE;
}

class StatusRecordingTest : public RecordingRoadTest {
 protected:
  HWND WaitForStatusWindow() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kTimeoutMs && Running()) {
      StatusSearch search{info_.dwProcessId};
      EnumWindows(FindStatusWindow, reinterpret_cast<LPARAM>(&search));
      if (search.Window && IsWindowVisible(search.Window)) return search.Window;
      Sleep(100);
    }
    return nullptr;
  }

  // The configuration file the program reads and writes.
  std::string ConfigurationFile() {
    std::vector<std::string> inis;
    FindFiles(folder_ + "data\\", ".ini", &inis);
    for (const std::string& path : inis) {
      std::string text;
      if (ReadWholeFile(path, &text) && text.find("[Configuration]") != std::string::npos) return path;
    }
    return "";
  }

  std::string IniValue(const std::string& ini, const char* key) {
    char text[256] = "";
    GetPrivateProfileStringA("Configuration", key, "", text, sizeof text, ini.c_str());
    return text;
  }

  // The number in the channel's file-number file below the recordings.
  std::string FileNumberOnDisk() {
    std::vector<std::string> files;
    FindFiles(recordings_, ".txt", &files);
    for (const std::string& path : files) {
      if (path.find("filenumber") == std::string::npos) continue;
      std::string text;
      if (ReadWholeFile(path, &text)) return std::to_string(std::atoi(text.c_str()));
    }
    return "";
  }

  // Waits until the cell shows the text; returns what it shows last.
  std::string WaitForCell(RemoteList& list, int row, int column, const std::string& text) {
    std::string shown;
    const DWORD start = GetTickCount();
    do {
      shown = list.Cell(row, column);
      if (shown == text) break;
      Sleep(100);
    } while (GetTickCount() - start < 5000);
    return shown;
  }
};

TEST_F(StatusRecordingTest, RecordingsAreCountedWithTheirLengthAndANewCountStartsOnRequest) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::string ini = ConfigurationFile();
  ASSERT_FALSE(ini.empty()) << ListFiles(folder_);
  EXPECT_EQ(IniValue(ini, "bStatus"), "1") << "the bat preset shows the status window";
  const std::string name = IniValue(ini, "name0");

  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back(b.Tone);
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, kSignalSeconds, tones);
  const std::string signalPath = folder_ + "signal.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  // Marked as set up: the autostart has no untaken presets to tell ("CONFIG").
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"bconfigured", "1"}}));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  HWND window = WaitForStatusWindow();
  ASSERT_NE(window, nullptr) << "no status window while monitoring with the bat preset";
  RemoteList list(info_.hProcess, GetDlgItem(window, kStatusListId));
  ASSERT_TRUE(list.Usable());
  EXPECT_EQ(list.Headers(), (std::vector<std::string>{"item", name}));
  ASSERT_EQ(list.Rows(), 6);
  const std::string since = list.Cell(STATUS_ROW_SINCE, 1);
  EXPECT_GE(since.size(), 21u) << "date, time and milliseconds: " << since;
  EXPECT_EQ(list.Cell(STATUS_ROW_RECENT_FILES, 1), "");
  // hh:mm:ss left on the disk.
  const std::string free = list.Cell(STATUS_ROW_FREE_STORAGE, 1);
  EXPECT_GE(free.size(), 8u) << free;
  EXPECT_EQ(free.find('.'), std::string::npos) << free;

  Sleep(1000);
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed file " + signalPath)));
  Sleep(static_cast<DWORD>(kSignalSeconds * 1000) + 1500);
  ASSERT_TRUE(Running());

  std::vector<std::string> paths;
  FindFiles(recordings_, ".wav", &paths);
  ASSERT_FALSE(paths.empty()) << ListFiles(folder_);
  double seconds = 0.0;
  for (const std::string& path : paths) {
    Recording r;
    ASSERT_TRUE(ReadRecording(path, &r));
    seconds += static_cast<double>(r.Samples.size()) / kRate;
  }
  char duration[STATUS_DURATION_TEXT_SIZE];
  FormatRecentDuration(seconds, duration);
  EXPECT_EQ(WaitForCell(list, STATUS_ROW_RECENT_FILES, 1, std::to_string(paths.size())), std::to_string(paths.size()));
  EXPECT_EQ(list.Cell(STATUS_ROW_RECENT_DURATION, 1), duration) << seconds << " s in " << paths.size() << " files";
  const std::string number = FileNumberOnDisk();
  EXPECT_FALSE(number.empty()) << ListFiles(recordings_);
  EXPECT_EQ(WaitForCell(list, STATUS_ROW_FILE_NUMBER, 1, number), number);
  EXPECT_EQ(list.Cell(STATUS_ROW_ERRORS, 1), "");

  // A right double-click on the list: a new "since", the count emptied, the total kept on
  // show until the next recording.
  Sleep(1100);
  PostMessageA(GetDlgItem(window, kStatusListId), WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(20, 10));
  EXPECT_EQ(WaitForCell(list, STATUS_ROW_RECENT_FILES, 1, ""), "");
  EXPECT_NE(list.Cell(STATUS_ROW_SINCE, 1), since);
  EXPECT_EQ(list.Cell(STATUS_ROW_RECENT_DURATION, 1), duration);

  // Moving the window writes its rectangle at once.
  SetWindowPos(window, nullptr, 333, 222, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT frame{};
  const DWORD start = GetTickCount();
  while (IniValue(ini, "y1status") != "222" && GetTickCount() - start < 5000) Sleep(100);
  GetWindowRect(window, &frame);
  EXPECT_EQ(IniValue(ini, "x1status"), std::to_string(frame.left));
  EXPECT_EQ(IniValue(ini, "y1status"), std::to_string(frame.top));
  EXPECT_EQ(IniValue(ini, "x2status"), std::to_string(frame.right));
  EXPECT_EQ(IniValue(ini, "y2status"), std::to_string(frame.bottom));
  EXPECT_EQ(frame.top, 222);

  ExpectNoDialog("while monitoring");
  CloseAndExpectCleanEnd();
}

}  // namespace
