/*
 * Gives playback tests a real main window with live message handling and the same starting state.
 * The window is made once and reused, so SetUp puts its caption, check marks and the program's
 * globals back, and TearDown stops playback and closes the dialogs before it removes the test's
 * files. Message boxes go to a list that has to be empty when a test ends. What was played is
 * recorded through the rig and reduced to the constant values or the longest silence in it.
 */
#include "tests/playback_controls/controls_fixture.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/timer_ids.h"
#include "common/ui_hooks.h"
#include "engine/block_processing.h"
#include "engine/device_state.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/config_paths.h"
#include "settings/settings_blocks.h"
#include "tests/rig/rig_support.h"
#include "tests/support/playback_reset.h"
#include "tools/probe/probe_lib.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/input_block_road.h"
#include "ui/shared_gdi.h"
#include "ui/startup.h"
#include "ui/timers.h"
#include "ui/ui_hooks_install.h"

std::vector<std::string> gControlsBoxes;
int gControlsHousekeepingTicks;

namespace {

constexpr char MAIN_CLASS[] = "TolWClassP_controls";
constexpr char MAIN_TITLE[] = "Quorvel TOLVANE (controls test)";

// Answers OK at once, so no modal box halts the test. A test that expects a box has to clear
// gControlsBoxes itself, or TearDown reports the text.
int RecordBox(void*, const char* text, const char*, uint32_t) {
  gControlsBoxes.emplace_back(text);
  return IDOK;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case MM_WOM_DONE: HandleWaveOutDone(window, lParam); return 0;
    case WM_TIMER:
      if (wParam == HOUSEKEEPING) ++gControlsHousekeepingTicks;
      HandleTimerMessage(window, wParam);
      return 0;
    case WM_COMMAND: HandleMenuCommand(LOWORD(wParam), 0, window); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

HWND ControlsMainWindow() {
  static HWND window;
  if (window) return window;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = MainProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = MAIN_CLASS;
  RegisterClassA(&windowClass);
  window = CreateWindowA(MAIN_CLASS, MAIN_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 560, 200, nullptr,
                         LoadMenuA(instance, "TolMenu"), instance, nullptr);
  return window;
}

SinkRecording::SinkRecording() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // The process id keeps test processes apart, the counter the recordings within one process.
  static int number;
  raw_ = std::string(temp) + "controls_sink_" + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(++number) + ".raw";
  const std::string reply = SendRigSoundCommand("sink record " + raw_);
  running_ = IsRigReplyOk(reply);
  EXPECT_TRUE(running_) << reply;
}

// A recording still running is stopped and its samples are dropped, so the sink does not go on
// recording into the next test.
SinkRecording::~SinkRecording() {
  if (running_) Stop();
}

std::vector<int16_t> SinkRecording::Stop() {
  std::vector<int16_t> samples;
  if (!running_) return samples;
  // Cleared before the reply is checked, so the destructor does not send a second stop after a
  // failed one.
  running_ = false;
  const std::string reply = SendRigSoundCommand("sink stop");
  EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
  EXPECT_TRUE(ReadRigSinkRecording(raw_, &samples));
  DeleteFileA(raw_.c_str());
  return samples;
}

// A value counts once its run reaches 16 repeats, that is 17 equal frames with left equal to
// right; mixed or changing frames start again at 0. Testing for exactly 16 reports a long run
// once. Neighbouring equal results merge: 100, silence, 100 gives {100}, but 100, 200, 100 gives
// all three.
std::vector<int16_t> ValuesHeard(const std::vector<int16_t>& samples) {
  constexpr size_t RUN = 16;
  std::vector<int16_t> values;
  size_t run = 0;
  // Starts at the second frame because each frame is compared with the one before it.
  for (size_t i = 2; i + 1 < samples.size(); i += 2) {
    const int16_t v = samples[i];
    const bool same = v == samples[i + 1] && v == samples[i - 2];
    run = same ? run + 1 : 0;
    if (run != RUN || std::abs(v) <= 1) continue;
    if (values.empty() || values.back() != v) values.push_back(v);
  }
  return values;
}

size_t LongestSilence(const std::vector<int16_t>& samples) {
  size_t longest = 0, run = 0;
  // One louder sample in either channel ends the run, so silence in a single channel does not
  // count.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    run = std::abs(samples[i]) <= 1 && std::abs(samples[i + 1]) <= 1 ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

bool IsMenuChecked(UINT item) {
  return (GetMenuState(GetMenu(ControlsMainWindow()), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void ControlsTest::SetUp() {
  // Runs once per process: the critical section must not be initialised again, and the buttons,
  // pens and fonts are shared by the tests.
  static bool ready = [] {
    InitializeCriticalSection(&gProcessingLock);
    gInstance = GetModuleHandleA(nullptr);
    LoadMainButtons(gInstance);
    CreateSharedPens();
    CreateSharedFonts();
    return true;
  }();
  (void)ready;
  // Has to come before the resets below, which overwrite these globals.
  kept_.Keep(gPlaylistSettings, gPlayModeSettings, gNiDaqmxSettings, gConfigPath, gPlaybackLogPath, gTouchPlay,
             gTriggerFlags, gPlayFilePath, gMainButtons);
  gMainWindow = ControlsMainWindow();
  SetWindowTextA(gMainWindow, MAIN_TITLE);
  InstallWindowsPlatformHooks();
  InstallUiHooks();
  // Set after the two installs, so that the recorder is what remains in the hook.
  gPlatformHooks.ShowMessageBox = RecordBox;
  gControlsBoxes.clear();
  ResetPlaybackOutput();
  gPlaylistSettings = PlaylistSettings{};
  gPlaylistSettings.VolPosX = -1;
  gPlayModeSettings = PlayModeSettings{};
  gPlayButtonDown = 0;
  gTouchPanelCurrent = 0;
  std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  gPlayFilePath[0] = '\0';
  folder_ = MakePlaybackTestFolder();
  gConfigPath[0] = '\0';
  // The menu lives as long as the shared window, so check marks of an earlier test would still be
  // there.
  for (UINT item : {250u, 252u, 263u, 261u})
    CheckMenuItem(GetMenu(gMainWindow), item, MF_BYCOMMAND | MF_UNCHECKED);
}

void ControlsTest::TearDown() {
  KillTimer(gMainWindow, HOUSEKEEPING);
  if (gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile) StopPlayback(gMainWindow, PLAYBACK_DEVICE_STATE);
  if (gTouchPanelWindow) SendMessageA(gTouchPanelWindow, WM_CLOSE, 0, 0);
  if (gPlaylist.VolumeWindow) SendMessageA(static_cast<HWND>(gPlaylist.VolumeWindow), WM_COMMAND, IDCANCEL, 0);
  if (gPlaylistWindow) SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
  PumpMessagesFor(50);
  EXPECT_EQ(gTouchPanelButtons, nullptr);
  // The files go first, since RemoveDirectoryA fails on a folder that is not empty.
  for (const std::string& file : files_) DeleteFileA(file.c_str());
  if (!listPath_.empty()) DeleteFileA(listPath_.c_str());
  RemoveDirectoryA(folder_.c_str());
  // Checked after the windows are closed and messages pumped, so a box shown during closing counts
  // too.
  EXPECT_TRUE(gControlsBoxes.empty()) << "a message box nobody expected: "
                                      << (gControlsBoxes.empty() ? "" : gControlsBoxes[0]);
  ResetUiHooks();
}

void ControlsTest::WritePlaylist(const std::vector<std::string>& entries, const char* name) {
  listPath_ = folder_ + name;
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  WriteTextFile(listPath_, text);
  std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%s", listPath_.c_str());
}

bool ControlsTest::WaitForPlaybackEnd(DWORD timeoutMs) {
  return PumpMessagesUntil([] { return !gPlaybackRunning && !gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile; }, timeoutMs);
}
