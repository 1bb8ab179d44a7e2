// The hand-over of a recording to the analysis program, run in this process over the
// program's own DDE instance. A folder of the test stands in for the parent of the program
// folder; copies of fake_program.exe stand in for the installed editions and log how they
// were started. Two stand-ins for the running analysis program: the probe's fake DDE server
// (a process of its own), and a plain DDE window of this test that counts every attempt to
// reach "Quibra" and, when told, answers from a given attempt on, so that an analysis program
// that comes up while the hand-over waits can be played without racing a process start.
#include <windows.h>
#include <dde.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/field_windows.h"
#include "settings/folder_paths.h"
#include "tests/dde/dde_test_support.h"
#include "tools/probe/probe_lib.h"
#include "ui/dde_client.h"
#include "ui/dde_server.h"
#include "ui/startup.h"

namespace {

// ---- The DDE window that stands in for the analysis program -------------------------------

struct Attempt {
  DWORD Tick;
};
std::vector<Attempt> gAttempts;  // conversations asked of "Quibra" / "main"
int gAnswerFrom;                 // 1-based attempt from which it answers; 0 never
std::vector<std::string> gPokes; // "item<tab>text" of every poke received

std::string AtomText(ATOM atom) {
  char text[256] = "";
  if (atom) GlobalGetAtomNameA(atom, text, sizeof text);
  return text;
}

LRESULT CALLBACK AnalysisStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DDE_INITIATE: {
      const std::string service = AtomText(LOWORD(lParam));
      const std::string topic = AtomText(HIWORD(lParam));
      if (lstrcmpiA(service.c_str(), "Quibra") != 0 || lstrcmpiA(topic.c_str(), "main") != 0)
        return 0;
      gAttempts.push_back({GetTickCount()});
      if (gAnswerFrom > 0 && static_cast<int>(gAttempts.size()) >= gAnswerFrom)
        SendMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(GlobalAddAtomA("Quibra"), GlobalAddAtomA("main")));
      return 0;
    }
    case WM_DDE_POKE: {
      UINT_PTR data = 0, item = 0;
      UnpackDDElParam(WM_DDE_POKE, lParam, &data, &item);
      bool release = false;
      std::string text;
      if (auto* poke = static_cast<DDEPOKE*>(GlobalLock(reinterpret_cast<HGLOBAL>(data)))) {
        text = reinterpret_cast<const char*>(poke->Value);
        release = poke->fRelease != 0;
        GlobalUnlock(reinterpret_cast<HGLOBAL>(data));
      }
      gPokes.push_back(AtomText(static_cast<ATOM>(item)) + "\t" + text);
      if (release) GlobalFree(reinterpret_cast<HGLOBAL>(data));
      PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(window),
                   ReuseDDElParam(lParam, WM_DDE_POKE, WM_DDE_ACK, 0x8000, item));
      return 0;
    }
    case WM_DDE_TERMINATE:
      PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE,
                   reinterpret_cast<WPARAM>(window), 0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Boxes ---------------------------------------------------------------------------------

// The hand-over shows nothing; a box that comes up anyway is counted and closed.
int gBoxes;
HHOOK gBoxHook;
LRESULT CALLBACK CloseBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    char name[32] = "";
    GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
    if (std::string(name) == "#32770") {
      ++gBoxes;
      PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(gBoxHook, code, wParam, lParam);
}

std::string TempFolder() {
  char path[MAX_PATH] = "";
  GetTempPathA(sizeof path, path);
  return path;
}

const char kRecording[] = "C:\\rec\\bat night\\ch2 0001.wav";

class HandOver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = AnalysisStandInProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "HandOverAnalysisStandIn";
    RegisterClassA(&windowClass);
    sStandIn = CreateWindowA("HandOverAnalysisStandIn", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    gMainWindow = sStandIn;
    gInstanceNumber = 8;  // "TOLVANE8": never meets a running program
    sServerStarted = StartDdeServer() == 1;
    gBoxHook = SetWindowsHookExA(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  }
  static void TearDownTestSuite() {
    UnhookWindowsHookEx(gBoxHook);
    StopDdeServer();
    DestroyWindow(sStandIn);
    gMainWindow = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sServerStarted);
    std::snprintf(savedFolder_, sizeof savedFolder_, "%s", gProgramFolderPath);
    root_ = TempFolder() + "handover_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    DeleteTree(root_);
    CreateDirectoryA(root_.c_str(), nullptr);
    CreateDirectoryA((root_ + "Tolvane").c_str(), nullptr);
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%sTolvane\\", root_.c_str());
    gAttempts.clear();
    gPokes.clear();
    gAnswerFrom = 0;
    gBoxes = 0;
  }
  void TearDown() override {
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s", savedFolder_);
    DeleteTree(root_);
  }
  // A copy of the fake program at root + relative; returns its path.
  std::string Install(const char* folder, const char* name) {
    CreateDirectoryA((root_ + folder).c_str(), nullptr);
    const std::string path = root_ + folder + "\\" + name;
    EXPECT_TRUE(CopyFileA(BuildPathToWindows(FAKE_PROGRAM_EXE).c_str(), path.c_str(), FALSE))
        << path;
    return path;
  }
  std::string Lite() { return Install("Quibra Lite", "QuibraLite.exe"); }
  std::string Pro() { return Install("Quibra Pro", "QUIBRA32.exe"); }
  // The command lines a copy was started with, waiting up to 5 s for the first.
  static std::vector<std::string> Starts(const std::string& program, bool wait = true) {
    if (wait) WaitUntil([&] { return !ReadLines(program + ".log").empty(); }, 5000);
    return ReadLines(program + ".log");
  }

  static inline HWND sStandIn = nullptr;
  static inline bool sServerStarted = false;
  char savedFolder_[2048] = "";
  std::string root_;
};

TEST_F(HandOver, RunningAnalysisProgramGetsThePath) {
  const std::string lite = Lite();
  const std::string log = root_ + "quibra.log";
  std::string error;
  HANDLE server = StartChildProcess(QuotedProbeExe() + " fake-server Quibra main --seconds 60 --log " +
                                        QuoteCommandArgument(log),
                                    &error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_TRUE(WaitForDdeServer("Quibra", "main", 15000, &error)) << error;
  EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 1);
  EXPECT_EQ(ReadLines(log), std::vector<std::string>{
                                "POKE\tmain\topenfile\t1\t30\tC:\\rec\\bat night\\ch2 0001.wav"});
  if (HWND window = FindWindowByClassAndCaption(FAKE_DDE_SERVER_CLASS, "Quibra", 0))
    PostMessageA(window, WM_CLOSE, 0, 0);
  if (!WaitForProcessExit(server, 5000, nullptr)) TerminateProcess(server, 1);
  CloseHandle(server);
  PumpMessagesFor(300);
  EXPECT_TRUE(Starts(lite, false).empty()) << "a running program is not started again";
  EXPECT_EQ(gBoxes, 0);
}

// The light edition is started with its quoted path, and poked again once it had 500 ms to
// come up; the poke counts only when it answers.
TEST_F(HandOver, LightEditionIsStartedAndPokedAgain) {
  const std::string lite = Lite();
  for (int answers : {1, 0}) {
    SCOPED_TRACE(answers ? "comes up" : "never answers");
    DeleteFileA((lite + ".log").c_str());
    gAttempts.clear();
    gPokes.clear();
    gAnswerFrom = answers ? 2 : 0;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), answers);
    EXPECT_EQ(Starts(lite), std::vector<std::string>{"\"" + lite + "\""});
    ASSERT_EQ(gAttempts.size(), 2u);
    EXPECT_GE(gAttempts[1].Tick - gAttempts[0].Tick, 450u) << "poked again only after the wait";
    EXPECT_EQ(gPokes, answers ? std::vector<std::string>{std::string("openfile\t") + kRecording}
                              : std::vector<std::string>{});
  }
  EXPECT_EQ(gBoxes, 0);
}

// The full edition is started and poked at once; a poke before it is up fails.
TEST_F(HandOver, FullEditionIsStartedAndPokedAtOnce) {
  const std::string pro = Pro();
  for (int answers : {0, 1}) {
    SCOPED_TRACE(answers ? "answers" : "still starting");
    DeleteFileA((pro + ".log").c_str());
    gAttempts.clear();
    gAnswerFrom = answers ? 2 : 0;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), answers);
    EXPECT_EQ(Starts(pro), std::vector<std::string>{"\"" + pro + "\""});
    ASSERT_EQ(gAttempts.size(), 2u);
    EXPECT_LT(gAttempts[1].Tick - gAttempts[0].Tick, 400u) << "no wait for the full edition";
  }
  EXPECT_EQ(gBoxes, 0);
}

TEST_F(HandOver, NothingInstalledGivesZeroAndNoBox) {
  // A folder of the right name without the program, and the program under another name.
  CreateDirectoryA((root_ + "Quibra Lite").c_str(), nullptr);
  const std::string other = Install("Quibra Pro", "Quibra.exe");
  EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 0);
  EXPECT_EQ(gAttempts.size(), 1u);
  PumpMessagesFor(300);
  EXPECT_TRUE(Starts(other, false).empty());
  EXPECT_EQ(gBoxes, 0);
}

// A path of one character or less is never poked, even to a running program: the hand-over
// goes on to start the program.
TEST_F(HandOver, ShortPathIsNotPokedAndStartsTheProgram) {
  const std::string lite = Lite();
  for (const char* path : {"x", ""}) {
    SCOPED_TRACE(std::string("\"") + path + "\"");
    DeleteFileA((lite + ".log").c_str());
    gAttempts.clear();
    gAnswerFrom = 1;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, path), 0);
    EXPECT_TRUE(gAttempts.empty());
    EXPECT_EQ(Starts(lite), std::vector<std::string>{"\"" + lite + "\""});
  }
}

}  // namespace
