// The real program's DDE server driven from this separate process through the probe: the
// answers to every kind of request, and the effects of the words that start, stop, comment,
// trigger, load a configuration and exit. One program start serves every case.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dde/dde_test_support.h"
#include "tests/rig/rig_support.h"
#include "tools/probe/probe_lib.h"

namespace {

const char SERVICE[] = "TOLVANE";
const char MAIN_CLASS[] = "TolWClassP_DEVE";
const DWORD START_TIMEOUT_MS = 30000;
const DWORD DDE_TIMEOUT_MS = 3000;
const char STARTED[] = "Monitoring_started";
const char STOPPED[] = "Monitoring_stopped";
const char WRONG_TYPE_TEXT[] = "This is not a valid TOLVANE configuration file!";
const char UNREADABLE_TEXT[] = "The specified .wav file can not be read!";

struct ProcessWindows {
  DWORD ProcessId;
  HWND Main = nullptr;
  std::vector<HWND> Dialogs;
};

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

// The texts of a dialog (caption and static texts) in one line.
std::string DialogText(HWND dialog) {
  std::string text = GetWindowCaption(dialog) + ":";
  for (const ChildText& child : ListChildTexts(dialog))
    if (child.ClassName == "Static" && !child.Text.empty()) text += " " + child.Text;
  return text;
}

class DdeServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    sFolder = std::string(temp) + "tolvane_dde_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(sFolder.c_str(), nullptr);
    const std::string program = sFolder + "tolvane32.exe";
    if (!CopyFileA(BuildPathToWindows(TOLVANE_EXE).c_str(), program.c_str(), FALSE)) return;
    const std::string built = BuildPathToWindows(TOLVANE_EXE);
    CopyDisplayTableFiles(built.substr(0, built.find_last_of('\\') + 1), sFolder);
    CreateDirectoryA((sFolder + "data").c_str(), nullptr);
    WriteWholeFile(sFolder + "path.txt", sFolder + "data");
    sRecordings = sFolder + "rec\\";
    CreateDirectoryA(sRecordings.c_str(), nullptr);
    if (!StartTestProcess(program, "\"" + program + "\" /DIR=" + sRecordings, sFolder, &sProcess)) return;
    // A first start offers the preset chooser: closed as a user would.
    WaitUntil([] { return !Windows().Dialogs.empty(); }, START_TIMEOUT_MS);
    for (HWND dialog : Windows().Dialogs) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    WaitUntil([] { return Windows().Dialogs.empty(); }, START_TIMEOUT_MS);
    std::string error;
    sServerUp = WaitForDdeServer(SERVICE, "main", START_TIMEOUT_MS, &error);
  }

  static void TearDownTestSuite() {
    if (sProcess.hProcess) {
      if (WaitForSingleObject(sProcess.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(sProcess.hProcess, 1);
      WaitForSingleObject(sProcess.hProcess, 10000);
      CloseHandle(sProcess.hProcess);
      CloseHandle(sProcess.hThread);
      sProcess = {};
    }
    DeleteTree(sFolder);
  }

  void SetUp() override {
    ASSERT_NE(sProcess.hProcess, nullptr) << "the program did not start";
    ASSERT_TRUE(Running()) << "the program has ended";
    ASSERT_TRUE(sServerUp) << "no DDE server \"TOLVANE\" topic \"main\"";
  }

  static ProcessWindows Windows() {
    ProcessWindows windows{sProcess.dwProcessId};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
  }
  static bool Running() { return WaitForSingleObject(sProcess.hProcess, 0) == WAIT_TIMEOUT; }

  static bool Execute(const std::string& command, std::string* error = nullptr) {
    return ExecuteDdeCommand(SERVICE, "main", command.c_str(), DDE_TIMEOUT_MS, error);
  }

  // The text of every LOG file of the run.
  static std::string ReadLogs() {
    std::vector<std::string> logs;
    FindFiles(sRecordings, ".log", &logs);
    std::string all;
    for (const std::string& log : logs)
      if (log.find("_RECENT") == std::string::npos) all += ReadWholeFile(log);
    return all;
  }
  static int WavCount() {
    std::vector<std::string> files;
    FindFiles(sRecordings, ".wav", &files);
    return static_cast<int>(files.size());
  }
  static bool WaitForLogCount(const char* word, int count, DWORD timeoutMs = 15000) {
    return WaitUntil([&] { return CountOf(ReadLogs(), word) >= count; }, timeoutMs);
  }
  static void ExpectNoDialog(const char* when) {
    for (HWND dialog : Windows().Dialogs) {
      ADD_FAILURE() << when << ": the program shows " << DialogText(dialog);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }

  static inline std::string sFolder, sRecordings;
  static inline PROCESS_INFORMATION sProcess{};
  static inline bool sServerUp = false;
};

enum Kind { EXECUTE, POKE, REQUEST };
struct AnswerCase {
  Kind Type;
  const char* Topic;
  const char* Item;      // POKE and REQUEST
  std::string Data;      // POKE data or EXECUTE text
  bool Served;
  const char* Reply;     // REQUEST: the reply's bytes (no NUL)
  UINT Format = CF_TEXT;  // POKE
};

// Requests whose effects need no monitoring, and those that are refused. Run before any
// monitoring, so the flags they set do no harm.
TEST_F(DdeServerTest, AnswersEachRequestAsDocumented) {
  const AnswerCase cases[] = {
      {REQUEST, "main", "play", "", true, "not playing"},
      {REQUEST, "other", "play", "", true, "not playing"},  // any topic
      {REQUEST, "main", "PLAY", "", true, "not playing"},   // item names ignore case
      {REQUEST, "main", "config", "", false, nullptr},
      {REQUEST, "main", "status", "", false, nullptr},
      {EXECUTE, "main", nullptr, "button1 on", true, nullptr},
      {EXECUTE, "main", nullptr, "button1 off", true, nullptr},
      {EXECUTE, "main", nullptr, "button2 sideways", true, nullptr},  // does nothing
      {EXECUTE, "main", nullptr, "play_pause on", true, nullptr},
      {EXECUTE, "main", nullptr, "play_pause off", true, nullptr},
      {EXECUTE, "main", nullptr, "play_mute on", true, nullptr},
      {EXECUTE, "main", nullptr, "play_mute off", true, nullptr},
      {EXECUTE, "main", nullptr, "play_mute loud", true, nullptr},
      {EXECUTE, "main", nullptr, "split", true, nullptr},
      {EXECUTE, "main", nullptr, "alarm_actions", true, nullptr},
      {EXECUTE, "main", nullptr, "no_such_word", true, nullptr},
      {EXECUTE, "main", nullptr, "Exit", true, nullptr},   // words compare case-sensitively
      {EXECUTE, "main", nullptr, " exit", true, nullptr},  // a leading blank: empty word
      {EXECUTE, "main", nullptr, "", true, nullptr},
      {EXECUTE, "main", nullptr, "exit_not", true, nullptr},
      // Known words with an empty argument are acknowledged; the playback then shows its
      // message for the empty path (counted below), the configuration load finds no file.
      {EXECUTE, "main", nullptr, "play", true, nullptr},
      {EXECUTE, "main", nullptr, "playsub 1 2", true, nullptr},
      {EXECUTE, "main", nullptr, "config", true, nullptr},
      {EXECUTE, "main", nullptr, "comment", true, nullptr},
      {EXECUTE, "main", nullptr, "playsub nan 2 C:\\x.wav", false, nullptr},
      {EXECUTE, "main", nullptr, "playsub -3 2 C:\\x.wav", false, nullptr},
      {EXECUTE, "other", nullptr, "split", false, nullptr},  // only topic "main" executes
      {EXECUTE, "MAIN", nullptr, "button3 off", true, nullptr},
      {POKE, "main", "button3", "on", true, nullptr},
      {POKE, "main", "button3", "off", true, nullptr},
      {POKE, "main", "button2", "up", true, nullptr},
      {POKE, "main", "Button1", "off", true, nullptr},
      {POKE, "main", "handshake", "C:\\no\\such recording.wav", true, nullptr},
      {POKE, "main", "handshake", "", false, nullptr},  // would count up every channel
      {POKE, "main", "play", "", true, nullptr},
      {POKE, "main", "config", "", true, nullptr},
      // Poked data of other clipboard formats is read as text.
      {POKE, "main", "button2", "on", true, nullptr, CF_OEMTEXT},
      {POKE, "main", "button2", "off", true, nullptr, CF_DIF},
      {POKE, "main", "handshake", "C:\\no\\such.wav", true, nullptr, CF_UNICODETEXT},
      {POKE, "main", "button4", "on", false, nullptr},
      {POKE, "main", "exit", "", false, nullptr},
      {POKE, "other", "button1", "off", false, nullptr},
      // Over-long texts are cut, not refused.
      {POKE, "main", "button1", std::string(5000, 'o'), true, nullptr},
      {EXECUTE, "main", nullptr, "button1 " + std::string(5000, 'x'), true, nullptr},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.Type == EXECUTE ? "execute" : c.Type == POKE ? "poke" : "request") +
                 " topic " + c.Topic + " item " + (c.Item ? c.Item : "-") + " \"" + c.Data.substr(0, 40) + "\"");
    std::string error, reply;
    bool served = false;
    switch (c.Type) {
      case EXECUTE: served = ExecuteDdeCommand(SERVICE, c.Topic, c.Data.c_str(), DDE_TIMEOUT_MS, &error); break;
      case POKE:
        served = PokeDdeItem(SERVICE, c.Topic, c.Item, c.Data.c_str(), DDE_TIMEOUT_MS, &error, c.Format);
        break;
      case REQUEST: served = RequestDdeItemData(SERVICE, c.Topic, c.Item, DDE_TIMEOUT_MS, &reply, &error); break;
    }
    EXPECT_EQ(served, c.Served) << error;
    if (served != c.Served) continue;
    if (!served) {
      // Refused by the server, not lost on the way: the connection itself was accepted.
      EXPECT_NE(error.find("NOTPROCESSED"), std::string::npos) << error;
    } else if (c.Reply) {
      EXPECT_EQ(reply, std::string(c.Reply)) << "the reply carries no terminating NUL";
    }
  }
  // Only the first instance's service exists.
  std::string error;
  EXPECT_FALSE(WaitForDdeServer("TOLVANE2", "main", 300, &error));
  EXPECT_TRUE(Running());
  // The empty "play", "playsub" and "play" poke each reached the playback, one box at a time.
  int unreadable = 0;
  while (WaitUntil([&] {
    for (HWND dialog : Windows().Dialogs)
      if (DialogText(dialog).find(UNREADABLE_TEXT) != std::string::npos) {
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        ++unreadable;
        return true;
      }
    return false;
  }, 5000)) {
    WaitUntil([] { return Windows().Dialogs.empty(); }, 5000);
  }
  EXPECT_EQ(unreadable, 3);
  ExpectNoDialog("after the requests");
  EXPECT_EQ(ReadLogs().find(STARTED), std::string::npos) << "nothing above starts monitoring";
}

// Start, comment, trigger and stop over DDE, as the LOG and the recordings show; the
// configuration load of a file of another type shows its message after the execute has been
// acknowledged, and stops and restarts the monitoring that ran.
TEST_F(DdeServerTest, MonitoringWordsAct) {
  if (!IsRigReplyOk(SendRigSoundCommand("status"))) GTEST_SKIP() << "no rig sound source";
  std::string error;
  ASSERT_TRUE(Execute("start", &error)) << error;
  ASSERT_TRUE(WaitForLogCount(STARTED, 1)) << "no LOG line after \"start\"; LOG:\n" << ReadLogs();
  ExpectNoDialog("after start");

  ASSERT_TRUE(Execute("comment bat at the feeder, 3 m", &error)) << error;
  EXPECT_TRUE(WaitUntil([] { return ReadLogs().find("bat at the feeder, 3 m") != std::string::npos; }, 5000))
      << ReadLogs();

  // A channel number above 8 triggers nothing; channel 1 records.
  const int before = WavCount();
  ASSERT_TRUE(Execute("trigger 12", &error)) << error;
  PumpMessagesFor(1500);
  EXPECT_EQ(WavCount(), before) << "\"trigger 12\" opened a recording";
  ASSERT_TRUE(Execute("trigger 1", &error)) << error;
  EXPECT_TRUE(WaitUntil([&] { return WavCount() > before; }, 15000)) << "\"trigger 1\" opened no recording";

  // Poke "stop", then "start" again.
  ASSERT_TRUE(PokeDdeItem(SERVICE, "main", "stop", "", DDE_TIMEOUT_MS, &error)) << error;
  EXPECT_TRUE(WaitForLogCount(STOPPED, 1)) << ReadLogs();
  ASSERT_TRUE(PokeDdeItem(SERVICE, "main", "start", "x", DDE_TIMEOUT_MS, &error)) << error;
  EXPECT_TRUE(WaitForLogCount(STARTED, 2)) << ReadLogs();

  const std::string other = sFolder + "not a configuration.ini";
  ASSERT_TRUE(WriteWholeFile(other, "[Info]\r\ntype=playlist\r\n"));
  DWORD sent = GetTickCount();
  ASSERT_TRUE(Execute("config " + other, &error)) << error;
  EXPECT_LT(GetTickCount() - sent, 2000u) << "the execute waited for the message box";
  HWND box = nullptr;
  WaitUntil([&] {
    for (HWND dialog : Windows().Dialogs)
      if (DialogText(dialog).find(WRONG_TYPE_TEXT) != std::string::npos) box = dialog;
    return box != nullptr;
  }, 10000);
  ASSERT_NE(box, nullptr) << "no message for a file of another type";
  // While the box is up, requests are still answered.
  std::string reply;
  EXPECT_TRUE(RequestDdeItem(SERVICE, "main", "play", DDE_TIMEOUT_MS, &reply, &error)) << error;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitForLogCount(STOPPED, 2)) << ReadLogs();
  EXPECT_TRUE(WaitForLogCount(STARTED, 3)) << "monitoring did not start again; LOG:\n" << ReadLogs();

  ASSERT_TRUE(Execute("stop", &error)) << error;
  EXPECT_TRUE(WaitForLogCount(STOPPED, 3)) << ReadLogs();
  ExpectNoDialog("after stop");
}

// Last: "exit" ends the program through the Exit command at the next timer tick.
TEST_F(DdeServerTest, ExitEndsTheProgram) {
  std::string error;
  ASSERT_TRUE(Execute("exit", &error)) << error;
  DWORD code = STILL_ACTIVE;
  EXPECT_TRUE(WaitUntil([] { return !Running(); }, 30000)) << "still running 30 s after \"exit\"";
  ExpectNoDialog("after exit");
  GetExitCodeProcess(sProcess.hProcess, &code);
  EXPECT_EQ(code, 0u);
}

}  // namespace
