// What the GPS window, settings and location service tests under Wine share: a folder of the
// test's own (the program folder beside it under a name with a blank), the GPS input's
// records put back afterwards, the stand-in location program, and boxes of the program's
// caption answered at once.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/folder_paths.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/ui_hooks.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "field/field_windows.h"
#include "field/gps_reader.h"
#include "settings/config_paths.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"
#include "tests/support/fake_program_log.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_windows.h"

namespace gps_window_test {

inline std::string SelfFolder() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1);
}

inline bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string ProfileValue(const std::string& ini, const char* section, const char* key) {
  char value[256] = "";
  GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, ini.c_str());
  return value;
}

// Dialogs of this thread answered before they show (a dialog shown and hidden again costs
// about 2 s under Xvfb, where no window manager answers Wine): boxes with the program's
// caption get OK and their texts are kept; a dialog of another caption gets its button.
struct AnsweredDialogs {
  struct Answer {
    std::string Caption;
    int Button;
  };
  static std::vector<Answer>& Answers() {
    static std::vector<Answer> answers;
    return answers;
  }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }
  // When each of the program's boxes came (GetTickCount64).
  static std::vector<ULONGLONG>& Ticks() {
    static std::vector<ULONGLONG> ticks;
    return ticks;
  }
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }
  static HHOOK& Hook() {
    static HHOOK hook;
    return hook;
  }
  static BOOL CALLBACK KeepStaticText(HWND child, LPARAM out) {
    char name[32] = "", text[1024] = "";
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
      std::string* kept = reinterpret_cast<std::string*>(out);
      if (std::string(text).size() > kept->size()) *kept = text;
    }
    return TRUE;
  }
  // After a dialog's WM_INITDIALOG: the press is the first message its modal loop takes.
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
      char caption[256] = "";
      GetWindowTextA(call->hwnd, caption, sizeof caption);
      if (std::string(caption) == MESSAGE_CAPTION) {
        std::string text;
        EnumChildWindows(call->hwnd, KeepStaticText, reinterpret_cast<LPARAM>(&text));
        Texts().push_back(text);
        Ticks().push_back(GetTickCount64());
        PostMessageA(call->hwnd, WM_COMMAND, IDOK, 0);
      } else {
        for (const Answer& answer : Answers())
          if (answer.Caption == caption) {
            Seen().push_back(caption);
            PostMessageA(call->hwnd, WM_COMMAND, answer.Button, 0);
          }
      }
    }
    return CallNextHookEx(Hook(), code, wParam, lParam);
  }
  explicit AnsweredDialogs(std::vector<Answer> answers = {}) {
    Answers() = std::move(answers);
    Texts().clear();
    Ticks().clear();
    Seen().clear();
    Hook() = SetWindowsHookExA(WH_CALLWNDPROCRET, Watch, nullptr, GetCurrentThreadId());
  }
  ~AnsweredDialogs() {
    if (Hook()) UnhookWindowsHookEx(Hook());
    Hook() = nullptr;
    Answers().clear();
  }
  // The texts of the program's boxes so far.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> texts;
    texts.swap(Texts());
    return texts;
  }
  std::vector<ULONGLONG> TakeBoxTicks() {
    std::vector<ULONGLONG> ticks;
    ticks.swap(Ticks());
    return ticks;
  }
  // The captions of the other dialogs answered so far.
  std::vector<std::string> TakeSeen() {
    std::vector<std::string> seen;
    seen.swap(Seen());
    return seen;
  }
};

// A serial port of the test's own that opens (or not) and reads nothing.
inline bool gFakePortOpens = true;
inline int gFakePortOpenCount;
inline void* OpenFakePort(int, int) {
  ++gFakePortOpenCount;
  return gFakePortOpens ? &gFakePortOpens : nullptr;
}
inline void CloseFakePort(void*) {}
inline int ReadNothing(void*, char*, int) { return 0; }

inline uint64_t gFakeTick;
inline uint64_t FakeTick() { return gFakeTick; }

class GpsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.Keep(gGpsSettings, gGpsState, gGpsInputHooks, gPlatformHooks, gUiHooks, gMonitoring, gMainWindow);
    kept_.Keep(gConfigPath, gUserDataFolderPath, gProgramFolderPath);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The folders carry a letter outside ASCII, as a user's may.
    folder_ = std::string(temp) + "gps " + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
              " N\xE4" "chte 2026\\";
    RemoveTree(folder_);
    CreateDirectoryA(folder_.c_str(), nullptr);
    programFolder_ = folder_ + "Tolvane Field\\";
    CreateDirectoryA(programFolder_.c_str(), nullptr);
    dataFolder_ = folder_ + "data\\";
    CreateDirectoryA(dataFolder_.c_str(), nullptr);
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s", programFolder_.c_str());
    std::snprintf(gUserDataFolderPath, sizeof gUserDataFolderPath, "%s", dataFolder_.c_str());
    std::snprintf(gConfigPath, sizeof gConfigPath, "%sTOLVANE.INI", folder_.c_str());
    exchange_ = dataFolder_ + "Lokavant.ini";
    gGpsState.TrackPoints = nullptr;  // owned by the kept copy
    SetGpsDefaults();
    gGpsState.PortHandle = nullptr;
    gGpsState.ReaderThread = nullptr;
    gGpsWindow = nullptr;
    gMainWindow = nullptr;
    gMonitoring = 0;
    gUiHooks.PaintIdleMainWindow = nullptr;
    InstallGpsPlatform();
  }

  void TearDown() override {
    EndGpsWindow();
    StopGpsReaderThread();
    CloseGpsPort();
    EndStandIn();
    kept_.Restore();
    gGpsWindow = nullptr;
    RemoveTree(folder_);
  }

  void UseFakePort(bool opens) {
    gFakePortOpens = opens;
    gFakePortOpenCount = 0;
    gGpsInputHooks.OpenSerialPort = OpenFakePort;
    gGpsInputHooks.CloseSerialPort = CloseFakePort;
    gGpsInputHooks.ReadSerialPort = ReadNothing;
  }

  // The stand-in as the location program beside the program, with a script after its line
  // naming the exchange file.
  std::string InstallStandIn(const std::vector<std::string>& script) {
    const std::string program = programFolder_ + "Lokavant.exe";
    EXPECT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\location_stand_in\\location_stand_in.exe").c_str(),
                          program.c_str(), FALSE));
    std::ofstream lines(program + ".script", std::ios::binary);
    lines << "file " << exchange_ << "\r\n";
    for (const std::string& line : script) lines << line << "\r\n";
    standIn_ = program;
    return program;
  }
  // A program where a command line split at the folder's blank would point.
  std::string InstallDecoy() {
    const std::string decoy = folder_ + "Tolvane.exe";
    EXPECT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\fake_program\\fake_program.exe").c_str(), decoy.c_str(), FALSE));
    return decoy;
  }
  std::vector<std::string> StandInLog() const { return ReadFakeProgramLog(standIn_); }
  bool StandInLogEndsWith(const std::string& line) const {
    const std::vector<std::string> log = StandInLog();
    return !log.empty() && log.back() == line;
  }
  // A stand-in still running is asked to end and given the time to.
  void EndStandIn() {
    if (standIn_.empty()) return;
    const std::vector<std::string> log = StandInLog();
    const size_t starts = std::count_if(log.begin(), log.end(), [](const std::string& l) { return !l.empty() && l[0] == '"'; });
    const size_t ends = log.size() - starts;
    if (ends < starts) {
      WritePrivateProfileStringA("State", "exit", "1", exchange_.c_str());
      PumpMessagesUntil([&] { return StandInLog().size() >= 2 * starts; }, 5000);
    }
    standIn_.clear();
  }

  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(folder + name + "\\");
        else
          DeleteFileA((folder + name).c_str());
      } while (FindNextFileA(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string folder_, programFolder_, dataFolder_, exchange_, standIn_;
  KeptGlobals kept_;
};

}  // namespace gps_window_test
