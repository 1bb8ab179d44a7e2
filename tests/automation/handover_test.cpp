// The hand-over of a recording to the analysis program, run in this process over the
// program's own DDE instance. A folder of the test stands in for the parent of the program
// folder; copies of fake_program.exe stand in for the installed editions and log how they
// were started. Two stand-ins for the running analysis program: the probe's fake DDE server
// (a process of its own), and a plain DDE window of this test that counts every attempt to
// reach "Quibra" and, when told, answers from a given attempt on, so that an analysis program
// that comes up while the hand-over waits can be played without racing a process start. The
// waits of the hand-over run on a tick clock of the test, stepped by hand.
#include <windows.h>
#include <dde.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/dde_client.h"
#include "common/ticks.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/wav_recording.h"
#include "field/field_windows.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "common/folder_paths.h"
#include "tests/dde/dde_test_support.h"
#include "tests/support/reported_problems.h"
#include "tools/probe/probe_lib.h"
#include "ui/dde_server.h"
#include "ui/input_block_road.h"
#include "ui/startup.h"

namespace {

// ---- The test's tick clock -----------------------------------------------------------------

uint64_t gTicks = 1000000;
uint64_t TestTicks() { return gTicks; }

// ---- The DDE window that stands in for the analysis program -------------------------------

std::vector<uint64_t> gAttempts;  // test ticks of the conversations asked of "Quibra" / "main"
int gAnswerFrom;                  // 1-based attempt from which it answers; 0 never
std::vector<std::string> gPokes;  // "item<tab>text" of every poke received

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
      gAttempts.push_back(ReadTickMs());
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

// In the program's code page: "C:\rec\Nächte 2026\Grand Café ü 0001.wav".
const char kRecording[] = "C:\\rec\\N\xE4" "chte 2026\\Grand Caf\xE9 \xFC 0001.wav";
const std::string kPoked = std::string("openfile\t") + kRecording;
const std::string kNotHandedOver = std::string("Quibra did not answer; not handed over: ") + kRecording;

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
    savedTicks_ = gTickSource;
    gTickSource = TestTicks;
    root_ = TempFolder() + "handover_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    DeleteTree(root_);
    CreateDirectoryA(root_.c_str(), nullptr);
    CreateDirectoryA((root_ + "Tolvane").c_str(), nullptr);
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%sTolvane\\", root_.c_str());
    Forget();
    gAnswerFrom = 0;
    gBoxes = 0;
  }
  void TearDown() override {
    // Nothing a case left on its way reaches the next one.
    gAnswerFrom = 1;
    FinishAnalysisHandOvers(sStandIn);
    EXPECT_EQ(CountAnalysisHandOvers(), 0);
    gTickSource = savedTicks_;
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s", savedFolder_);
    PumpMessagesFor(200);
    DeleteTree(root_);
  }
  static void Forget() {
    gAttempts.clear();
    gPokes.clear();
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
  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
  // A timer tick after ms more.
  static void TickAfter(uint64_t ms) {
    gTicks += ms;
    ServiceAnalysisHandOvers(sStandIn);
  }
  // Attempts as ms after the first.
  static std::vector<uint64_t> AttemptTimes() {
    std::vector<uint64_t> times;
    for (uint64_t t : gAttempts) times.push_back(t - gAttempts.front());
    return times;
  }

  static inline HWND sStandIn = nullptr;
  static inline bool sServerStarted = false;
  char savedFolder_[2048] = "";
  TickSource savedTicks_ = nullptr;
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
  EXPECT_EQ(CountAnalysisHandOvers(), 0);
  EXPECT_EQ(ReadLines(log), std::vector<std::string>{
                                "POKE\tmain\topenfile\t1\t" + std::to_string(sizeof kRecording) + "\t" + kRecording});
  if (HWND window = FindWindowByClassAndCaption(FAKE_DDE_SERVER_CLASS, "Quibra", 0))
    PostMessageA(window, WM_CLOSE, 0, 0);
  if (!WaitForProcessExit(server, 5000, nullptr)) TerminateProcess(server, 1);
  CloseHandle(server);
  PumpMessagesFor(300);
  EXPECT_TRUE(Starts(lite, false).empty()) << "a running program is not started again";
  EXPECT_EQ(gBoxes, 0);
}

// The light edition is started with its quoted path and poked again once it had 500 ms to come
// up, on a timer tick: the call itself returns at once. A light edition that does not answer
// then, with no full edition beside it, is told once.
TEST_F(HandOver, LightEditionIsStartedAndPokedAgainAfter500Ms) {
  const std::string lite = Lite();
  for (int answers : {1, 0}) {
    SCOPED_TRACE(answers ? "comes up" : "never answers");
    ReportedProblems reported(answers ? "lite_answers" : "lite_silent");
    DeleteFileA((lite + ".log").c_str());
    Forget();
    gAnswerFrom = answers ? 2 : 0;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 0) << "on its way";
    EXPECT_EQ(Starts(lite), std::vector<std::string>{Quoted(lite)});
    EXPECT_EQ(gAttempts.size(), 1u);
    TickAfter(499);
    EXPECT_EQ(gAttempts.size(), 1u) << "no second poke before 500 ms";
    TickAfter(1);
    EXPECT_EQ(AttemptTimes(), (std::vector<uint64_t>{0, 500}));
    EXPECT_EQ(gPokes, answers ? std::vector<std::string>{kPoked} : std::vector<std::string>{});
    EXPECT_EQ(CountAnalysisHandOvers(), 0);
    TickAfter(20000);
    EXPECT_EQ(gAttempts.size(), 2u) << "over after the second poke";
    EXPECT_EQ(reported.LogTexts(), answers ? std::vector<std::string>{} : std::vector<std::string>{kNotHandedOver});
    EXPECT_EQ(reported.TakeAlerts(), answers ? std::vector<std::string>{} : std::vector<std::string>{"QUIBRA"});
  }
  EXPECT_EQ(gBoxes, 0);
}

// A freshly started full edition takes a while: it is poked at once and then every 500 ms
// until it answers, the recording reaching it once; after 10 s without an answer the hand-over
// ends and is told once. With the light edition beside it, that is tried first.
TEST_F(HandOver, FullEditionIsPokedEvery500MsForUpTo10s) {
  struct Case {
    const char* Name;
    bool WithLite;
    int AnswerFrom;                  // 0: never
    std::vector<uint64_t> Attempts;  // ms after the first
  };
  std::vector<uint64_t> never = {0, 0};
  for (uint64_t t = 500; t <= 10000; t += 500) never.push_back(t);
  std::vector<uint64_t> neverAfterLite = {0, 500};
  for (uint64_t t = 500; t <= 10500; t += 500) neverAfterLite.push_back(t);
  const Case cases[] = {
      {"up after 1.5 s", false, 5, {0, 0, 500, 1000, 1500}},
      {"up after the light edition", true, 5, {0, 500, 500, 1000, 1500}},
      {"never up", false, 0, never},
      {"never up, light edition first", true, 0, neverAfterLite},
  };
  const std::string pro = Pro();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReportedProblems reported(std::string("full_") + std::to_string(c.AnswerFrom) + (c.WithLite ? "_lite" : ""));
    const std::string lite = c.WithLite ? Lite() : "";
    if (!c.WithLite) DeleteTree(root_ + "Quibra Lite");
    DeleteFileA((pro + ".log").c_str());
    Forget();
    gAnswerFrom = c.AnswerFrom;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 0);
    for (int tick = 0; tick < 60 && CountAnalysisHandOvers() > 0; ++tick) TickAfter(250);
    EXPECT_EQ(CountAnalysisHandOvers(), 0);
    EXPECT_EQ(AttemptTimes(), c.Attempts);
    EXPECT_EQ(Starts(pro), std::vector<std::string>{Quoted(pro)});
    if (c.WithLite) EXPECT_EQ(Starts(lite), std::vector<std::string>{Quoted(lite)});
    EXPECT_EQ(gPokes, c.AnswerFrom ? std::vector<std::string>{kPoked} : std::vector<std::string>{});
    EXPECT_EQ(reported.LogTexts(), c.AnswerFrom ? std::vector<std::string>{} : std::vector<std::string>{kNotHandedOver});
    EXPECT_EQ(reported.TakeAlerts(), c.AnswerFrom ? std::vector<std::string>{} : std::vector<std::string>{"QUIBRA"});
    TickAfter(10000);
    EXPECT_EQ(AttemptTimes(), c.Attempts) << "nothing more after the end";
  }
  EXPECT_EQ(gBoxes, 0);
}

// Recordings that close while a program is being started wait behind it, in order, and reach
// it as soon as it answers.
TEST_F(HandOver, LaterRecordingsWaitForTheStartedProgram) {
  Pro();
  gAnswerFrom = 4;
  EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 0);
  QueueAnalysisHandOver("C:\\rec\\bat night\\ch2 0002.wav");
  EXPECT_EQ(OpenFileInQuibra(sStandIn, "C:\\rec\\bat night\\ch2 0003.wav"), 0) << "behind the first";
  EXPECT_EQ(gAttempts.size(), 2u) << "the later ones wait";
  EXPECT_EQ(CountAnalysisHandOvers(), 3);
  TickAfter(500);
  TickAfter(500);
  EXPECT_EQ(gPokes, (std::vector<std::string>{kPoked, "openfile\tC:\\rec\\bat night\\ch2 0002.wav",
                                              "openfile\tC:\\rec\\bat night\\ch2 0003.wav"}));
  EXPECT_EQ(CountAnalysisHandOvers(), 0);
}

TEST_F(HandOver, NothingInstalledGivesZeroAndNothingIsTold) {
  ReportedProblems reported("nothing_installed");
  // A folder of the right name without the program, and the program under another name.
  CreateDirectoryA((root_ + "Quibra Lite").c_str(), nullptr);
  const std::string other = Install("Quibra Pro", "Quibra.exe");
  EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 0);
  EXPECT_EQ(gAttempts.size(), 1u);
  EXPECT_EQ(CountAnalysisHandOvers(), 0);
  PumpMessagesFor(300);
  EXPECT_TRUE(Starts(other, false).empty());
  EXPECT_EQ(reported.LogTexts(), std::vector<std::string>{});
  EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>{});
  EXPECT_EQ(gBoxes, 0);
}

// A path of one character or less is never poked, even to a running program: the hand-over
// goes on to start the program, and ends there without retries or a report.
TEST_F(HandOver, ShortPathIsNotPokedAndStartsTheProgram) {
  ReportedProblems reported("short_path");
  const std::string lite = Lite();
  const std::string pro = Pro();
  for (const char* path : {"x", ""}) {
    SCOPED_TRACE(std::string("\"") + path + "\"");
    DeleteFileA((lite + ".log").c_str());
    DeleteFileA((pro + ".log").c_str());
    Forget();
    gAnswerFrom = 1;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, path), 0);
    TickAfter(500);
    EXPECT_EQ(CountAnalysisHandOvers(), 0);
    EXPECT_TRUE(gAttempts.empty());
    EXPECT_EQ(Starts(lite), std::vector<std::string>{Quoted(lite)});
    EXPECT_EQ(Starts(pro), std::vector<std::string>{Quoted(pro)});
  }
  EXPECT_EQ(reported.LogTexts(), std::vector<std::string>{});
}

// A recording that closes inside a block (the light edition installed, not running) costs the
// block nothing: no poke, no program start, also not on a timer tick that comes inside the
// road. After the road the hand-over runs.
TEST_F(HandOver, RecordingCloseHandsOverAfterTheRoad) {
  KeptGlobals kept;
  kept.Keep(gConfig.AutoTransfer, gConfig.AutoTransferWait, gAutoTransferAllChannels, gRecordingHooks,
            gBlockRoadHooks, gLastClosedFile);
  InstallWindowsRecordingHooks();
  InstallBlockRoadHooks();
  const std::string lite = Lite();
  gConfig.AutoTransfer = 3;
  gConfig.AutoTransferWait = 0;
  gAutoTransferAllChannels = 0;
  std::snprintf(gLastClosedFile, sizeof gLastClosedFile, "%s", kRecording);
  gAnswerFrom = 2;
  ASSERT_TRUE(EnterDeviceBlockRoad(0));
  gRecordingHooks.RecordingClosed(2, 0);
  ServiceAnalysisHandOvers(sStandIn);  // a tick inside the road
  EXPECT_TRUE(gAttempts.empty()) << "poked inside the road";
  PumpMessagesFor(300);
  EXPECT_TRUE(Starts(lite, false).empty()) << "started inside the road";
  LeaveDeviceBlockRoad(0);
  RunActionsAfterBlocks(sStandIn);
  EXPECT_EQ(gAttempts.size(), 1u);
  EXPECT_EQ(Starts(lite), std::vector<std::string>{Quoted(lite)});
  TickAfter(500);
  EXPECT_EQ(gPokes, std::vector<std::string>{kPoked});
}

// At exit every queued path gets its last poke: the program that was being waited for, and a
// recording behind it, which gets the one start and poke of its own.
TEST_F(HandOver, ExitGivesEveryQueuedPathItsLastPoke) {
  const std::string pro = Pro();
  for (int answers : {1, 0}) {
    SCOPED_TRACE(answers ? "answers" : "never answers");
    ReportedProblems reported(answers ? "exit_answers" : "exit_silent");
    DeleteFileA((pro + ".log").c_str());
    Forget();
    gAnswerFrom = 0;
    EXPECT_EQ(OpenFileInQuibra(sStandIn, kRecording), 0);
    QueueAnalysisHandOver("C:\\rec\\bat night\\ch2 0002.wav");
    TickAfter(500);
    gAnswerFrom = answers ? static_cast<int>(gAttempts.size()) + 1 : 0;
    FinishAnalysisHandOvers(sStandIn);
    EXPECT_EQ(CountAnalysisHandOvers(), 0);
    const std::string second = "C:\\rec\\bat night\\ch2 0002.wav";
    const std::vector<std::string> poked = {kPoked, "openfile\t" + second};
    const std::vector<std::string> told = {kNotHandedOver, "Quibra did not answer; not handed over: " + second};
    EXPECT_EQ(gPokes, answers ? poked : std::vector<std::string>{});
    EXPECT_EQ(reported.LogTexts(), answers ? std::vector<std::string>{} : told);
  }
  EXPECT_EQ(gBoxes, 0);
}

}  // namespace
