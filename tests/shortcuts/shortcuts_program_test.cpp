// The real program's message loop turns posted keys into commands: with the built-in list
// Enter starts and stops monitoring; a [SHORTCUTS] section in the configuration file replaces
// the list, and key numbers beyond the key table (there and in [triggerkeycodes]) are no keys.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dde/dde_test_support.h"
#include "tests/rig/rig_support.h"
#include "tools/probe/probe_lib.h"
#include "ui/default_shortcuts.h"

namespace {

const char MAIN_CLASS[] = "TolWClassP_DEVE";
const DWORD START_TIMEOUT_MS = 30000;
// Start waits up to this long for a dialog and goes on either way, because a start with a
// configuration file may show none.
const DWORD CHOOSER_WAIT_MS = 8000;
const char STARTED[] = "Monitoring_started";
const char STOPPED[] = "Monitoring_stopped";

// One snapshot of the top-level windows of a process. Main stays null until a window of the main
// class exists, and Dialogs takes visible windows of the system dialog class #32770.
struct ProcessWindows {
  DWORD ProcessId;
  HWND Main = nullptr;
  std::vector<HWND> Dialogs;
};

// Returns TRUE for foreign windows too, since FALSE would end the enumeration before the program's
// own windows were reached.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
  auto* windows = reinterpret_cast<ProcessWindows*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != windows->ProcessId) return TRUE;
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == MAIN_CLASS) windows->Main = window;
  if (std::string(name) == "#32770" && IsWindowVisible(window)) windows->Dialogs.push_back(window);
  return TRUE;
}

// Each test runs its own copy of the program in a temporary folder named after the test process.
// The tests press keys through posted messages and judge the effect by counting words in the log
// files.
class ProgramShortcuts : public testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp before folder_ is set, and TearDown still runs. That is why TearDown
    // deletes the tree only when folder_ is not empty.
    if (!IsRigReplyOk(SendRigSoundCommand("status"))) GTEST_SKIP() << "no rig sound source";
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "tolvane_keys_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    recordings_ = folder_ + "rec\\";
    CreateDirectoryA(recordings_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "data").c_str(), nullptr);
    // The program is copied next to path.txt, and Start puts the configuration file below the data
    // folder named in it.
    WriteWholeFile(folder_ + "path.txt", folder_ + "data");
  }
  void TearDown() override {
    EndStartedProgram(&process_, 10000);
    if (!folder_.empty()) DeleteTree(folder_);
  }

  // Starts the program, with a configuration file of this text when it is not empty, and
  // closes a first start's preset chooser as a user would.
  void Start(const std::string& configuration) {
    if (!configuration.empty()) {
      std::string config = folder_ + "data\\Quorvel Bioacoustics";
      // CreateDirectoryA makes one level at a time, so the path grows by one part per round and
      // each part is created before the next.
      for (const char* level : {"", "\\Configurations", "\\TOLVANE_DEVE"}) {
        config += level;
        CreateDirectoryA(config.c_str(), nullptr);
      }
      ASSERT_TRUE(WriteWholeFile(config + "\\TOLVANE.INI", configuration));
    }
    const std::string program = folder_ + "tolvane32.exe";
    ASSERT_TRUE(CopyFileA(BuildPathToWindows(TOLVANE_EXE).c_str(), program.c_str(), FALSE));
    const std::string built = BuildPathToWindows(TOLVANE_EXE);
    CopyDisplayTableFiles(built.substr(0, built.find_last_of('\\') + 1), folder_);
    ASSERT_TRUE(StartTestProcess(program, "\"" + program + "\" /DIR=" + recordings_, folder_, &process_));
    ASSERT_TRUE(WaitUntil([&] { return Windows().Main != nullptr; }, START_TIMEOUT_MS)) << "no main window";
    // The preset chooser of a start without a set-up configuration comes after the window.
    WaitUntil([&] { return !Windows().Dialogs.empty(); }, CHOOSER_WAIT_MS);
    // Windows are listed afresh in every round, because closing one dialog may bring up another.
    // An enabled main window matters as well: a modal dialog disables its owner, and keys sent
    // then would be lost.
    ASSERT_TRUE(WaitUntil([&] {
      const ProcessWindows windows = Windows();
      for (HWND dialog : windows.Dialogs) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return windows.Dialogs.empty() && IsWindowVisible(windows.Main) && IsWindowEnabled(windows.Main);
    }, START_TIMEOUT_MS)) << "the main window does not take input";
    main_ = Windows().Main;
  }

  ProcessWindows Windows() {
    ProcessWindows windows{process_.dwProcessId, nullptr, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
  }
  bool Running() { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

  // Logs with _RECENT in their name are left out, so that their words do not add to the counts.
  // The counts run over the whole test, which is why a later wait needs a total and not an
  // increase.
  std::string ReadLogs() {
    std::vector<std::string> logs;
    FindFiles(recordings_, ".log", &logs);
    std::string all;
    for (const std::string& log : logs)
      if (log.find("_RECENT") == std::string::npos) all += ReadWholeFile(log);
    return all;
  }
  bool WaitForLogCount(const char* word, int count, DWORD timeoutMs = 15000) {
    return WaitUntil([&] { return CountOf(ReadLogs(), word) >= count; }, timeoutMs);
  }
  // The keys are posted, not sent, because accelerators are translated in the program's message
  // loop and a sent message would pass it by. In the key-up value, bits 30 and 31 mark a key that
  // was down and is now released.
  void PressKey(WPARAM key) {
    PostMessageA(main_, WM_KEYDOWN, key, 1);
    PostMessageA(main_, WM_KEYUP, key, 0xC0000001);
  }

  std::string folder_, recordings_;
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

TEST_F(ProgramShortcuts, EnterStartsAndStopsMonitoringWithTheBuiltInList) {
  Start("");
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitForLogCount(STARTED, 1)) << "Enter started nothing; LOG:\n" << ReadLogs();
  PumpMessagesFor(1000);
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitForLogCount(STOPPED, 1)) << "Enter stopped nothing; LOG:\n" << ReadLogs();
  EXPECT_TRUE(Running());
}

TEST_F(ProgramShortcuts, ALoadedSectionReplacesTheKeysAndKeysBeyondTheTableAreNone) {
  const uint32_t f5 = PackShortcut(148, 70, 0);
  // The value is 200 * 65536 + 99 = 13107299. Its key number fits the eight key bits but lies
  // beyond the table's last key, 78.
  const uint32_t beyond = PackShortcut(99, 200, 0);  // Stop on a key number beyond the table
  Start("[Info]\r\ntype=TOLVANE\r\n[SHORTCUTS]\r\ne0=" + std::to_string(f5) + "\r\ne1=" +
        std::to_string(beyond) + "\r\ne2=-1\r\n[triggerkeycodes]\r\nc0=5000\r\nc1=-7\r\nc2=259\r\n");
  PressKey(VK_RETURN);
  // That nothing happens cannot be waited for, so the program gets a fixed two seconds before the
  // log is checked.
  PumpMessagesFor(2000);
  EXPECT_EQ(CountOf(ReadLogs(), STARTED), 0) << "Enter has no command in the loaded list";
  PressKey(VK_F5);
  ASSERT_TRUE(WaitForLogCount(STARTED, 1)) << "F5 started nothing; LOG:\n" << ReadLogs();
  // While monitoring, keys go to the trigger keys; none of them is bound.
  for (WPARAM key : {WPARAM{'D'}, WPARAM{'C'}, WPARAM{VK_ESCAPE}, WPARAM{0xC8}}) PressKey(key);
  // The keys just posted include D, which the low eight bits of 259 (256 + 3) would name, and
  // 0xC8, which is the 200 of the Stop entry. Neither may have an effect.
  PumpMessagesFor(1000);
  ASSERT_TRUE(Running());
  EXPECT_EQ(CountOf(ReadLogs(), STOPPED), 0) << "a key beyond the table reached Stop";
  PressKey(VK_F5);
  EXPECT_TRUE(WaitForLogCount(STOPPED, 1)) << ReadLogs();
  EXPECT_TRUE(Running());
}

}  // namespace
