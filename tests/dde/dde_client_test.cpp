// The program's DDE client, run in this process over its own server instance, talking to a
// fake analysis program ("Quibra", a probe process of its own) that logs what it receives.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/dde_client.h"
#include "engine/device_state.h"
#include "engine/processing_lock.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "tests/dde/dde_test_support.h"
#include "tools/probe/probe_lib.h"
#include "ui/dde_server.h"
#include "ui/startup.h"

namespace {

const char REFUSED_ITEM[] = "busy";
const char SLOW_ITEM[] = "slow";  // answered after a second, long behind the client's time-out

std::atomic<int> gNoResponsePosts;
HWND gNoResponseOwner;
std::atomic<int> gBoxesClosed;
std::string gLastBoxText;  // written by the box closer while a box is up
std::atomic<bool> gStopBoxCloser;

// Closes every message box of this process as a user would, keeping its text.
DWORD WINAPI CloseMessageBoxes(LPVOID) {
  while (!gStopBoxCloser) {
    Sleep(20);
    HWND box = nullptr;
    while ((box = FindWindowExA(nullptr, box, "#32770", nullptr))) {
      DWORD processId = 0;
      GetWindowThreadProcessId(box, &processId);
      if (processId != GetCurrentProcessId() || !IsWindowVisible(box)) continue;
      for (const ChildText& child : ListChildTexts(box))
        if (child.ClassName == "Static" && !child.Text.empty()) gLastBoxText = child.Text;
      gLastBoxText += " | " + GetWindowCaption(box);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      ++gBoxesClosed;
      Sleep(200);
    }
  }
  return 0;
}

// Stands in for the program's main window: shows the client's message as the program does.
LRESULT CALLBACK StandInMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DDE_NO_RESPONSE) {
    ++gNoResponsePosts;
    gNoResponseOwner = reinterpret_cast<HWND>(wParam);
    ShowDdeNoResponseMessage(gNoResponseOwner);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class DdeClientTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = StandInMainWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DdeClientTestMain";
    RegisterClassA(&windowClass);
    gMainWindow = CreateWindowA("DdeClientTestMain", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    gInstanceNumber = 9;  // "TOLVANE9": never meets a running program
    sServerStarted = StartDdeServer() == 1;
    std::remove(LogPath().c_str());
    std::string error;
    sFake = StartChildProcess(QuotedProbeExe() + " fake-server Quibra main --seconds 120 --refuse " +
                                  REFUSED_ITEM + " --slow " + SLOW_ITEM + " --log " + QuoteCommandArgument(LogPath()),
                              &error);
    if (sFake) WaitForDdeServer("Quibra", "main", 15000, &error);
    sBoxCloser = CreateThread(nullptr, 0, CloseMessageBoxes, nullptr, 0, nullptr);
  }
  static void TearDownTestSuite() {
    if (sFake) {
      if (HWND window = FindWindowByClassAndCaption(FAKE_DDE_SERVER_CLASS, "Quibra", 0))
        PostMessageA(window, WM_CLOSE, 0, 0);
      if (!WaitForProcessExit(sFake, 5000, nullptr)) TerminateProcess(sFake, 1);
      CloseHandle(sFake);
    }
    gStopBoxCloser = true;
    WaitForObjectPumpingMessages(sBoxCloser, 5000);
    CloseHandle(sBoxCloser);
    StopDdeServer();
    DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sServerStarted);
    ASSERT_NE(sFake, nullptr);
    PumpMessagesFor(0);
    gNoResponsePosts = 0;
    gBoxesClosed = 0;
  }
  static std::string LogPath() { return testing::TempDir() + "dde_client_quibra.log"; }
  // The fake server's log lines from line `from` on.
  static std::vector<std::string> LogFrom(size_t from) {
    std::vector<std::string> lines = ReadLines(LogPath());
    return from < lines.size() ? std::vector<std::string>(lines.begin() + from, lines.end())
                               : std::vector<std::string>{};
  }

  static inline bool sServerStarted = false;
  static inline HANDLE sFake = nullptr;
  static inline HANDLE sBoxCloser = nullptr;
};

TEST_F(DdeClientTest, ServerRegistersItsInstanceService) {
  EXPECT_NE(gDdeInstance, 0u);
  std::string error;
  EXPECT_TRUE(WaitForDdeServer("TOLVANE9", "main", 2000, &error)) << error;
}

// Only a missing server is a failure: a refused or late answer still means the analysis
// program runs, so the hand-over must not start it a second time.
TEST_F(DdeClientTest, PokesTheAnalysisProgram) {
  struct Case {
    const char* Text;
    const char* Item;
    int Result;
    const char* Logged;  // the fake server's line, or null when nothing is sent
  };
  const Case cases[] = {
      {"C:\\rec\\bat call 1.wav", "openfile", 1, "POKE\tmain\topenfile\t1\t22\tC:\\rec\\bat call 1.wav"},
      {"x", "openfile", 0, nullptr},  // shorter than 2 characters: nothing is sent
      {"", "openfile", 0, nullptr},
      {"C:\\rec\\b.wav", REFUSED_ITEM, 1, "POKE\tmain\tbusy\t1\t13\tC:\\rec\\b.wav"},
      {"C:\\rec\\c.wav", SLOW_ITEM, 1, "POKE\tmain\tslow\t1\t13\tC:\\rec\\c.wav"},  // last: the fake sleeps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Item) + " \"" + c.Text + "\"");
    const size_t before = ReadLines(LogPath()).size();
    EXPECT_EQ(PokeAnalysisProgram(gMainWindow, c.Text, c.Item), c.Result);
    std::vector<std::string> logged = LogFrom(before);
    if (c.Logged) {
      EXPECT_EQ(logged, std::vector<std::string>{c.Logged});
    } else {
      EXPECT_TRUE(logged.empty()) << logged[0];
    }
  }
  PumpMessagesFor(1200);  // the fake server answers the slow poke
  EXPECT_EQ(gNoResponsePosts, 0) << "the hand-over shows no message";
}

// Playback that stops while the hand-over waits for the analysis program tells it so.
TEST_F(DdeClientTest, StoppedPlaybackTellsTheWaitingAnalysisProgram) {
  static bool lockReady = (InitializeCriticalSection(&gProcessingLock), true);  // as start-up
  ASSERT_TRUE(lockReady);
  for (int wait : {1, 0}) {
    SCOPED_TRACE(wait);
    gConfig.AutoTransferWait = wait;
    const size_t before = ReadLines(LogPath()).size();
    StopPlayback(gMainWindow, PLAYBACK_DEVICE_STATE);
    const std::vector<std::string> expected =
        wait ? std::vector<std::string>{"POKE\tmain\tacqplay\t1\t3\t**"} : std::vector<std::string>{};
    EXPECT_EQ(LogFrom(before), expected);
  }
  gConfig.AutoTransferWait = 0;
}

// Sent is sent: a refused or late answer is neither a failure nor shown.
TEST_F(DdeClientTest, SendsControlOutputCommands) {
  struct Case {
    const char* Command;
    int Poke;
    int Result;
    const char* Logged;
  };
  const Case cases[] = {
      {"Quibra;main;openfile;C:\\x y.wav", 1, 1, "POKE\tmain\topenfile\t1\t11\tC:\\x y.wav"},
      {"  Quibra ; main ; openfile ;  C:\\z.wav  ", 1, 1, "POKE\tmain\topenfile\t1\t9\tC:\\z.wav"},
      {"Quibra;main;openfile;", 1, 1, "POKE\tmain\topenfile\t1\t2\t."},  // empty data sends "."
      // Executes: the format and size columns are DDEML's (it passes no format to a server).
      {"Quibra;main", 0, 1, "EXECUTE\tmain\t.\n"},
      {"Quibra;main;   ;run now", 0, 1, "EXECUTE\tmain\trun now\n"},
      {"quibra;MAIN;x;case", 1, 1, nullptr},  // names ignore case (the logged item is "x")
      {"Quibra;main;busy;C:\\r.wav", 1, 1, "POKE\tmain\tbusy\t1\t9\tC:\\r.wav"},  // refused
      {"Quibra;main;slow;C:\\s.wav", 1, 1, "POKE\tmain\tslow\t1\t9\tC:\\s.wav"},  // late; last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command);
    const size_t before = ReadLines(LogPath()).size();
    EXPECT_EQ(SendDdeCommand(gMainWindow, c.Command, c.Poke), c.Result);
    std::vector<std::string> logged = LogFrom(before);
    ASSERT_EQ(logged.size(), 1u);
    if (!c.Logged) continue;
    const std::string& line = logged[0];
    if (line.rfind("EXECUTE", 0) == 0)
      EXPECT_EQ(line.substr(0, line.find('\t', 8)) + line.substr(line.rfind('\t')) + "\n", c.Logged);
    else
      EXPECT_EQ(line, c.Logged);
  }
  PumpMessagesFor(1200);  // the fake server answers the slow poke; a message would be posted
  EXPECT_EQ(gNoResponsePosts, 0);
  EXPECT_EQ(gBoxesClosed, 0);
}

// A server that is not there shows "DDE server does not respond!" at once, owned by the
// caller's window, with the system's default error caption, after the call has returned; a
// control output that calls it again and again shows it once per run, and another server
// that is not there has its own message.
TEST_F(DdeClientTest, MissingServerIsShownOncePerRun) {
  const size_t before = ReadLines(LogPath()).size();
  struct Call {
    const char* Command;
    int Poke;
    int Boxes;  // shown so far, once the messages are through
  };
  const Call calls[] = {
      {"NoSuchDdeService;main;item;data", 1, 1},
      {"NoSuchDdeService;main;item;data", 0, 1},
      {"nosuchddeservice;MAIN;other;x", 1, 1},  // the same server: DDE names ignore case
      {"NoSuchDdeService;main;item;data", 1, 1},
      {"Quibra;nosuchtopic;openfile;x", 1, 2},  // another address
      {"Quibra;nosuchtopic;openfile;y", 0, 2},
      {"NoSuchDdeService;main;item;data", 0, 2},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.Command) + (c.Poke ? " poke" : " execute"));
    const DWORD start = GetTickCount();
    EXPECT_EQ(SendDdeCommand(gMainWindow, c.Command, c.Poke), 0);
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_TRUE(WaitUntil([&] { return gBoxesClosed >= c.Boxes; }, 5000));
    PumpMessagesFor(300);
    EXPECT_EQ(gNoResponsePosts, c.Boxes);
    EXPECT_EQ(gBoxesClosed, c.Boxes);
  }
  EXPECT_EQ(gNoResponseOwner, gMainWindow);
  EXPECT_EQ(gLastBoxText, "DDE server does not respond! | Error");
  EXPECT_EQ(PokeAnalysisProgram(gMainWindow, "C:\\a.wav", "openfile"), 1);  // Quibra still runs
  EXPECT_EQ(LogFrom(before).size(), 1u);
}

}  // namespace
