// The control outputs and the shut-down time of tolvane_ines in this test program's main
// window: a copy of the fake program and a DDE peer of our own receive the actions, the
// recording power layer takes the shut-down request, and the local time comes from a clock of
// the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "legacy/common/power_layer.h"
#include "legacy/common/program_windows.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/control_outputs.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/shutdown_time.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/control_output_state.h"
#include "legacy/settings/defaults.h"
#include "legacy/settings/shutdown_time_dialog.h"
#include "legacy/ui/configuration_dialog.h"
#include "legacy/ui/control_outputs_windows.h"
#include "legacy/ui/dde_server.h"
#include "legacy/ui/road_hooks_windows.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/modal_driver.h"
#include "tools/probe/probe_lib.h"

namespace {

namespace fs = std::filesystem;

// Exercises the control output actions and the timed shut-down inside one process. The action
// tests fill gCtrlOutSettings, call RunControlOutputAction with a channel and an on or off state,
// and read the effects from logs written by a helper program and by a DDE server on another
// thread; PumpUntil and PumpMessagesFor keep this thread's messages moving meanwhile. The
// shut-down tests set gClock, call CheckShutdownTime and read what the recording power layer
// noted. Both fixtures save the settings they change and put them back. A log that does not exist
// reads as empty, which is how the tests see that nothing ran.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Polls in steps of 20 ms and pumps messages between checks, because DDE traffic and timers reach
// this thread as messages and a plain sleep would hold them up. The condition is tested before the
// clock, so one that already holds succeeds even with a timeout of 0.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    PumpMessagesFor(20);
  }
  return true;
}

fs::path FakeProgram() {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // Goes two folders up from the folder of the test program: from root/a/b/test.exe it arrives at
  // root/tools/fake_program/fake_program.exe.
  return fs::path(self).parent_path() / ".." / ".." / "tools" / "fake_program" / "fake_program.exe";
}

// A DDE server of the probe on its own thread, logging what it receives.
class FakePeer {
 public:
  // Removes an old log first, so Log shows this server's entries alone, then waits until the
  // server answers. The thread uses log_ and stop_ through this, so the object has to stay in
  // place until the destructor has joined the thread.
  FakePeer(const std::string& service, const fs::path& log) : log_(log.string()) {
    std::remove(log_.c_str());
    thread_ = std::thread([this, service] {
      FakeDdeServerOptions options;
      options.Service = service;
      options.Topic = "main";
      options.LogPath = log_;
      options.Stop = &stop_;
      std::string error;
      RunFakeDdeServer(options, &error);
    });
    std::string error;
    ready_ = WaitForDdeServer(service.c_str(), "main", 10000, &error);
  }
  // The stop flag has to be set before the join, which would otherwise wait for a server that was
  // not told to end. Destroying a thread object that is still joinable would terminate the
  // program.
  ~FakePeer() {
    stop_ = true;
    thread_.join();
  }
  bool Ready() const { return ready_; }
  std::string Log() const { return ReadAll(log_); }

 private:
  std::string log_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool ready_ = false;
};

// Answers every message box of this thread with OK and keeps its text: a box left open would
// hold the test.
class Boxes {
 public:
  Boxes() {
    Texts().clear();
    timer_ = SetTimer(nullptr, 0, 30, &Boxes::Tick);
  }
  ~Boxes() { KillTimer(nullptr, timer_); }
  // Static because the timer callback gets no object pointer. The constructor empties it, and the
  // fixture's TearDown reads it.
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          char name[32] = "";
          GetClassNameA(window, name, sizeof name);
          // A message box keeps its text in the control with id 0xFFFF. Dialogs without such a
          // control are passed over, so the tests can work the program's own dialogs themselves.
          if (!IsWindowVisible(window) || std::string(name) != "#32770" || !GetDlgItem(window, 0xFFFF)) return TRUE;
          char text[512] = "";
          GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
          Texts().push_back(text);
          PostMessageA(window, WM_COMMAND, IDOK, 0);
          return FALSE;
        },
        0);
  }
  UINT_PTR timer_;
};

// Has spaces, so a program's command line needs quotes around it, and letters outside ASCII. Its
// length in bytes depends on the character set of the build, which is why the expected sizes below
// use strlen.
constexpr char kPath[] = "C:\\Nächte 2026\\Grand Café ü\\T0000001.WAV";

class ControlOutputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InesTestWindow();
    InstallWindowsRoadHooks();
    ASSERT_EQ(StartDdeServer(), 1);  // the client's DDE instance
    folder_ = UseFreshConfigurationFolder("control outputs");
    // Saved before the reset below, so TearDown can give back the settings the program had before
    // the test.
    saved_ = gCtrlOutSettings;
    std::memcpy(active_, gConfig.Active, sizeof active_);
    ResetControlOutputSettings();
    InitControlOutputMasks();
    ResetRoadReports();
    // The folder name has a space, so a command that reaches the program has been split correctly
    // around the quotes that Lamp adds.
    fs::create_directories(folder_ / "Lampe an");
    lamp_ = folder_ / "Lampe an" / "lamp.exe";
    // The helper is copied because it logs beside its own executable, as lamp.exe.log. A copy in
    // the fresh folder keeps that log apart from other runs.
    ASSERT_TRUE(CopyFileA(FakeProgram().string().c_str(), lamp_.string().c_str(), FALSE)) << FakeProgram();
    for (ChannelState& channel : gChannels) std::strcpy(channel.FilePath, kPath);
  }
  void TearDown() override {
    // Gives the timer of boxes_ a chance to catch a box that is still pending before the list is
    // checked. Every test of this fixture therefore also requires that no message box came up.
    PumpMessagesFor(50);
    EXPECT_EQ(Boxes::Texts(), std::vector<std::string>{});
    gCtrlOutSettings = saved_;
    gControlOutputs = ControlOutputState{};
    std::memcpy(gConfig.Active, active_, sizeof active_);
    for (ChannelState& channel : gChannels) channel.FilePath[0] = 0;
    ResetRoadReports();
    StopDdeServer();
  }
  void Set(int32_t action, int32_t flags, const std::string& start, const std::string& end) {
    gCtrlOutSettings.Action = action;
    gCtrlOutSettings.Flags = flags;
    std::strcpy(gCtrlOutSettings.Start, start.c_str());
    std::strcpy(gCtrlOutSettings.End, end.c_str());
  }
  // Quoted for the space in the path. The helper logs its command line with the quotes, so the
  // same string starts the expected log lines.
  std::string Lamp() const { return "\"" + lamp_.string() + "\""; }
  fs::path LampLog() const { return lamp_.string() + ".log"; }
  fs::path folder_, lamp_;
  CtrlOutSettings saved_{};
  int32_t active_[CHANNEL_COUNT]{};
  Boxes boxes_;
};

TEST_F(ControlOutputWindowTest, ProgramsAndDdePeersGetOneActionPerEdge) {
  FakePeer peer("Lamp", folder_ / "peer.log");
  ASSERT_TRUE(peer.Ready());
  // Programs get the path after a space and in quotes, while the DDE commands in the table get it
  // without quotes.
  const std::string quoted = std::string(" \"") + kPath + "\"";
  const struct {
    const char* Name;
    int32_t Action, Flags;
    std::string Start, End;
    std::vector<std::string> Program;  // lines of the fake program's log
    // The number before the text is its size with the closing null: "on 2" gives 5 and "off 2"
    // gives 6. For the execute case, "go " adds 3 and the null 1, hence the path length plus 4;
    // "halt " gives plus 6.
    std::string Peer;                  // what the DDE peer logged
  } cases[] = {
      {"program with path and channel", CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_FILE_NAME | CTRL_OUT_APPEND_CHANNEL,
       Lamp() + " on", Lamp() + " off --now",
       {Lamp() + " on" + quoted + " 2", Lamp() + " off --now" + quoted + " 2"}, ""},
      {"program, trigger state, nothing appended", CTRL_OUT_RUN_EXE, TRIGGER_STATE_FLAG, Lamp() + " on", Lamp(),
       {Lamp() + " on", Lamp()}, ""},
      {"program with an empty end", CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_CHANNEL, Lamp() + " on", "",
       {Lamp() + " on 2"}, ""},
      {"poke with the channel", CTRL_OUT_DDE_POKE, CTRL_OUT_APPEND_CHANNEL, "Lamp;main;light;on", "Lamp;main;light;off",
       {}, "POKE\tmain\tlight\t1\t5\ton 2\nPOKE\tmain\tlight\t1\t6\toff 2\n"},
      {"execute with the path", CTRL_OUT_DDE_EXECUTE, CTRL_OUT_APPEND_FILE_NAME, "Lamp;main;;go", "Lamp;main;;halt",
       {}, "EXECUTE\tmain\t\t0\t" + std::to_string(std::strlen(kPath) + 4) + "\tgo " + kPath + "\n" + "EXECUTE\tmain\t\t0\t" +
               std::to_string(std::strlen(kPath) + 6) + "\thalt " + kPath + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::remove(LampLog().string().c_str());
    // The peer runs through all the cases and its log keeps growing, so just the part added after
    // this point is compared. The program's log is deleted for each case instead.
    const std::string before = peer.Log();
    Set(c.Action, c.Flags, c.Start, c.End);
    // Each state is reported twice, but an action belongs to the change alone, so two on and two
    // off calls give one start and one end. With an empty end command the change to off runs
    // nothing.
    for (int on : {1, 1, 0, 0}) {
      RunControlOutputAction(2, on);
      PumpMessagesFor(50);
    }
    if (!c.Program.empty())
      EXPECT_TRUE(PumpUntil([&] { return ReadLines(LampLog()).size() >= c.Program.size(); }, 15000));
    PumpMessagesFor(300);  // time for a start that should not be
    EXPECT_EQ(ReadLines(LampLog()), c.Program);
    EXPECT_EQ(peer.Log().substr(before.size()), c.Peer);
  }
  EXPECT_EQ(TakeRoadReports(), 0u);
}

TEST_F(ControlOutputWindowTest, ActionNoneTracksTheStateAndStoppingMonitoringEndsTheChannelsThatWereOn) {
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = ch == 1 || ch == 3 || ch == 4;
  // With no action chosen, the call for channel 3 runs nothing but is still remembered as on. That
  // is why the same call after the switch to programs is no change and starts nothing.
  Set(CTRL_OUT_NONE, CTRL_OUT_APPEND_CHANNEL, Lamp() + " on", Lamp() + " off");
  RunControlOutputAction(3, 1);  // on while no action is chosen
  Set(CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_CHANNEL, Lamp() + " on", Lamp() + " off");
  RunControlOutputAction(3, 1);
  RunControlOutputAction(1, 1);
  RunControlOutputAction(4, 0);  // off and never on
  // Waits for the start of channel 1 to be logged before monitoring stops, so that line is sure to
  // be the first in the log.
  ASSERT_TRUE(PumpUntil([&] { return ReadLines(LampLog()).size() >= 1; }, 15000));
  // A monitoring run of one (empty) WAV file input stops.
  const DeviceState savedDevice = gDevices[0];
  const int32_t savedCount = gDeviceCount;
  // Monitoring is given a single blank WAV file device to stop, and the real device list is put
  // back at the end.
  gDevices[0] = DeviceState{};
  gDevices[0].DeviceType = WAV_FILE;
  gDeviceCount = 1;
  gMonitoring = 1;
  StopMonitoring(gMainWindow, 0);
  EXPECT_EQ(gMonitoring, 0);
  // Three lines are expected: the start of channel 1 and the ends of channels 1 and 3. Channel 4
  // was never on, so it gets no end although it is active.
  ASSERT_TRUE(PumpUntil([&] { return ReadLines(LampLog()).size() >= 3; }, 15000));
  PumpMessagesFor(300);
  std::vector<std::string> lines = ReadLines(LampLog());
  EXPECT_EQ(lines.front(), Lamp() + " on 1") << "channel 3 was already on: no start";
  std::sort(lines.begin() + 1, lines.end());  // the two programs may log in either order
  EXPECT_EQ(lines, (std::vector<std::string>{Lamp() + " on 1", Lamp() + " off 1", Lamp() + " off 3"}));
  gDevices[0] = savedDevice;
  gDeviceCount = savedCount;
}

TEST_F(ControlOutputWindowTest, TooLongACommandRunsNothingAndIsToldOnce) {
  // The command alone is exactly 2047 characters: a quoted program of 60, one space and 1986
  // letters, for example. The appended file path is what makes it too long.
  Set(CTRL_OUT_RUN_EXE, CTRL_OUT_APPEND_FILE_NAME, Lamp() + " " + std::string(2047 - Lamp().size() - 1, 'x'), "");
  RunControlOutputAction(5, 1);
  PumpMessagesFor(300);
  EXPECT_FALSE(fs::exists(LampLog()));
  // One bit per channel, so channel 5 alone gives 32. The state changes even though its command
  // was not run.
  EXPECT_EQ(gControlOutputs.State, 1u << 5) << "the state still follows";
  EXPECT_EQ(TakeRoadReports(), static_cast<uint32_t>(REPORT_COMMAND_TOO_LONG));
}

// Works dialog 150 when it shows: what it showed, then the new settings and OK.
struct ControlDialogVisit {
  bool Shown = false;
  int Action = -1;
  std::string Start;
  // The two select flags start as the opposite of what the test expects, so a visit that did not
  // take place cannot satisfy them.
  bool SelectShownForProgram = false, FormShownForPoke = true, SelectShownForPoke = true;
};
// Global because a timer callback has no parameter for the caller's data. The test resets it
// before the timer starts.
ControlDialogVisit gVisit;

void CALLBACK WorkControlDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "Control Output settings");
  if (!dialog || !IsWindowVisible(dialog) || gVisit.Shown) return;
  // The timer is ended before the dialog is worked, and Shown guards against a tick already on its
  // way, so the settings are entered once.
  KillTimer(nullptr, timer);
  gVisit.Shown = true;
  auto visible = [&](int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; };
  gVisit.Action = static_cast<int>(SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_GETCURSEL, 0, 0));
  char text[256] = "";
  GetDlgItemTextA(dialog, IDC_CTRL_START, text, sizeof text);
  gVisit.Start = text;
  gVisit.SelectShownForProgram = visible(IDC_CTRL_SELECT_START);
  SendDlgItemMessageA(dialog, IDC_CTRL_ACTION, CB_SETCURSEL, CTRL_OUT_DDE_POKE, 0);
  // Selecting an entry from code does not notify the dialog, so the change is announced by hand.
  // The visibility checks after it depend on the dialog having switched to the poke layout.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CTRL_ACTION, CBN_SELCHANGE), 0);
  gVisit.SelectShownForPoke = visible(IDC_CTRL_SELECT_START);
  gVisit.FormShownForPoke = visible(IDC_CTRL_START_FORM) && visible(IDC_CTRL_APPEND_FILE);
  SetDlgItemTextA(dialog, IDC_CTRL_START, "Camera;main;shutter;open");
  CheckRadioButton(dialog, IDC_CTRL_TRIGGER_STATE, IDC_CTRL_FILE_STATE, IDC_CTRL_FILE_STATE);
  CheckDlgButton(dialog, IDC_CTRL_APPEND_FILE, BST_CHECKED);
  CheckDlgButton(dialog, IDC_CTRL_APPEND_CHANNEL, BST_CHECKED);
  // Posted so that the dialog closes after this callback has finished with its controls.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(ControlOutputWindowTest, CtrlOutButtonOfTheConfigurationDialogOpensTheControlOutputSettings) {
  ApplyConfigurationDefaults(&gConfig);  // values the Configuration dialog accepts
  // Starts with bit 1 and the trigger state set. Choosing the file state must clear the trigger
  // flag and leave the other bit, which the dialog does not show.
  Set(CTRL_OUT_RUN_EXE, 1 | TRIGGER_STATE_FLAG, Lamp() + " on", Lamp() + " off");
  gVisit = ControlDialogVisit{};
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, WorkControlDialog);
  bool enabled = false;
  ModalDriver driver("Configuration", IDCANCEL, [&](HWND dialog) {
    enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_CFG_CTRL_OUT)) != FALSE;
    // This call does not return until the control output dialog has closed. WorkControlDialog runs
    // from that dialog's message loop in the meantime.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CFG_CTRL_OUT, BN_CLICKED), 0);
  }, 20000);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION), gMainWindow, ConfigurationDlgProc, 0);
  // Needed when the control output dialog did not appear, since the callback then had no occasion
  // to end its timer.
  KillTimer(nullptr, timer);
  EXPECT_EQ(driver.Trouble(), "");
  EXPECT_TRUE(enabled);
  ASSERT_TRUE(gVisit.Shown);
  EXPECT_EQ(gVisit.Action, CTRL_OUT_RUN_EXE);
  EXPECT_EQ(gVisit.Start, Lamp() + " on");
  EXPECT_TRUE(gVisit.SelectShownForProgram);
  EXPECT_FALSE(gVisit.SelectShownForPoke);
  EXPECT_TRUE(gVisit.FormShownForPoke);
  EXPECT_EQ(gCtrlOutSettings.Action, CTRL_OUT_DDE_POKE);
  EXPECT_EQ(gCtrlOutSettings.Flags, 1 | CTRL_OUT_APPEND_FILE_NAME | CTRL_OUT_APPEND_CHANNEL)
      << "file saving state; the hidden DIO bit is kept";
  EXPECT_STREQ(gCtrlOutSettings.Start, "Camera;main;shutter;open");
  // The end command was not touched during the visit, so OK has to carry it over unchanged.
  EXPECT_EQ(gCtrlOutSettings.End, Lamp() + " off");
}

// ---- shut-down time --------------------------------------------------------------------------

LocalDateTime gClock;

class ShutdownTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InesTestWindow();
    InstallWindowsRoadHooks();
    // Replaced after InstallWindowsRoadHooks, which would otherwise put the system clock back.
    // TearDown installs the hooks again for the same purpose.
    gRoadHooks.LocalNow = [] { return gClock; };
    folder_ = UseFreshConfigurationFolder("shutdown");
    saved_ = gShutdown;
    UseRecordingPowerLayer();
  }
  void TearDown() override {
    UseWindowsPowerLayer();
    InstallWindowsRoadHooks();
    gShutdown = saved_;
  }
  fs::path folder_;
  ShutdownSettings saved_{};
};

TEST_F(ShutdownTimeTest, DialogKeepsHoursAndMinutesInRange) {
  // The cases run in order on the same settings. Out-of-range values become 0 instead of the
  // nearest limit, so 24 and 60 give 0 and 0. Empty fields keep the 23 and 0 of the case before,
  // and "x" keeps the 8 stored by "08". Leading zeros must be read as decimal, because "08" is no
  // valid octal number.
  const struct {
    const char* Hour;
    const char* Minute;
    int32_t StoredHour, StoredMinute;
  } cases[] = {
      {"24", "60", 0, 0}, {"-1", "59", 0, 59}, {"23", "0", 23, 0}, {"", "", 23, 0},  // empty keeps the value
      {"08", "09", 8, 9},                                                        // as the fields show them
      {"x", "7", 8, 7},
  };
  // The fields are in the order enable, minute, hour, so this is 21:30 and switched off.
  gShutdown = {0, 30, 21};
  for (const auto& c : cases) {
    std::string shownHour, shownMinute;
    ModalDriver driver("Shut Down Time", IDOK, [&](HWND dialog) {
      char text[16] = "";
      GetDlgItemTextA(dialog, IDC_SHUT_HOUR, text, sizeof text);
      shownHour = text;
      GetDlgItemTextA(dialog, IDC_SHUT_MINUTE, text, sizeof text);
      shownMinute = text;
      SetDlgItemTextA(dialog, IDC_SHUT_HOUR, c.Hour);
      SetDlgItemTextA(dialog, IDC_SHUT_MINUTE, c.Minute);
      CheckDlgButton(dialog, IDC_SHUT_ENABLE, BST_CHECKED);
    });
    // Taken before the dialog opens, because its OK overwrites them. The fields have to show these
    // old values with two digits, such as 00 for 0.
    const int32_t hour = gShutdown.Hour, minute = gShutdown.Minute;
    ShowShutdownTimeDialog(gMainWindow);
    EXPECT_EQ(driver.Trouble(), "");
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02d", hour);
    EXPECT_EQ(shownHour, expected);
    std::snprintf(expected, sizeof expected, "%02d", minute);
    EXPECT_EQ(shownMinute, expected);
    EXPECT_EQ(gShutdown.Hour, c.StoredHour) << c.Hour;
    EXPECT_EQ(gShutdown.Minute, c.StoredMinute) << c.Minute;
    EXPECT_EQ(gShutdown.Enable, 1);
  }
}

TEST_F(ShutdownTimeTest, AtTheMinuteMonitoringStopsOneRequestGoesOutAndTheSettingsAreSaved) {
  gShutdown = {1, 0, 22};
  // A successful shut-down destroys the window it is given, so a throwaway window takes the place
  // of gMainWindow, which later tests still need.
  HWND window = CreateWindowExA(0, "STATIC", "stand-in main window", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                gInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // One second before the set time, one minute after it, and the same minute twelve hours off.
  // None of them may ask for the privilege or close the window.
  for (const LocalDateTime& t : {LocalDateTime{2026, 6, 21, 21, 59, 59}, LocalDateTime{2026, 6, 21, 22, 1, 0},
                                 LocalDateTime{2026, 6, 21, 10, 0, 0}}) {
    gClock = t;
    CheckShutdownTime(window);
  }
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(gRecordedPower.PrivilegeRequests, 0);
  const DeviceState savedDevice = gDevices[0];
  const int32_t savedCount = gDeviceCount;
  gDevices[0] = DeviceState{};
  gDevices[0].DeviceType = WAV_FILE;
  gDeviceCount = 1;
  gMonitoring = 1;
  // Half a minute past 22:00 still counts, because the hour and minute are matched and not the
  // second.
  gClock = {2026, 6, 21, 22, 0, 30};
  CheckShutdownTime(window);
  EXPECT_EQ(gMonitoring, 0);
  EXPECT_EQ(gRecordedPower.PrivilegeRequests, 1);
  EXPECT_EQ(gRecordedPower.ShutdownMessages,
            std::vector<std::string>{"Initiated by Quorvel-TOLVANE (command Monitoring/Shut down time...)"});
  EXPECT_EQ(gRecordedPower.Timeouts, std::vector<DWORD>{10});
  EXPECT_FALSE(IsWindow(window)) << "the program closes";
  EXPECT_EQ(ProfileValue("Configuration", "ShutDown_hour"), "22");
  EXPECT_EQ(ProfileValue("Configuration", "ShutDown_enable"), "1");
  gDevices[0] = savedDevice;
  gDeviceCount = savedCount;
}

TEST_F(ShutdownTimeTest, RefusedRequestLeavesTheProgramRunningWithTheSettingCleared) {
  // The request can fail at two points. Without the privilege no shut-down message is sent, so 0
  // are recorded; with it, one message goes out and the system turns it down.
  const struct {
    const char* Name;
    bool Privilege, Accept;
    size_t Requests;
  } cases[] = {{"no privilege", false, true, 0}, {"the system says no", true, false, 1}};
  for (const auto& c : cases) {
    // Starts a new record for each case, so the request counts begin at 0 again. The answers to
    // give are set after it.
    UseRecordingPowerLayer();
    gRecordedPower.GrantPrivilege = c.Privilege;
    gRecordedPower.AcceptShutdown = c.Accept;
    gShutdown = {1, 15, 6};
    gClock = {2026, 12, 21, 6, 15, 0};
    std::string box;
    // CheckShutdownTime shows its message box before it returns, so the driver that reads the text
    // and presses OK has to be ready first.
    ModalDriver driver(MESSAGE_CAPTION, IDOK, [&](HWND dialog) {
      char text[512] = "";
      GetDlgItemTextA(dialog, 0xFFFF, text, sizeof text);
      box = text;
    });
    CheckShutdownTime(gMainWindow);
    EXPECT_EQ(driver.Trouble(), "") << c.Name;
    EXPECT_NE(box.find("refused"), std::string::npos) << c.Name << ": " << box;
    EXPECT_TRUE(IsWindow(gMainWindow)) << c.Name;
    EXPECT_EQ(gShutdown.Enable, 0) << c.Name;
    EXPECT_EQ(gRecordedPower.PrivilegeRequests, 1) << c.Name;
    EXPECT_EQ(gRecordedPower.ShutdownMessages.size(), c.Requests) << c.Name;
    // The clock still shows 6:15, so what stops a second request is the cleared enable setting.
    CheckShutdownTime(gMainWindow);
    EXPECT_EQ(gRecordedPower.PrivilegeRequests, 1) << c.Name << ": asked once";
  }
}

}  // namespace
