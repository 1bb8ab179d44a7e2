/*
 * Brings the program from registered window classes to a running main window, and releases its
 * resources again. Settings build up in layers: defaults first, then the configuration file, then
 * the second command line pass, so a later layer wins over an earlier one. Windows, cursors and
 * drawing objects are required, and a failure there ends the start; the later steps rely on the
 * finished settings. ExitInstance serves both a start that failed halfway and the normal end.
 */
#include "legacy/ui/startup.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <ctime>

#include "legacy/common/folders.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/input_devices.h"
#include "legacy/engine/log_comment_state.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/command_line.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "legacy/settings/playlist_state.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/main_buttons.h"
#include "legacy/ui/main_window.h"
#include "legacy/ui/menu_marks.h"
#include "legacy/ui/status_bar.h"
#include "legacy/ui/monitor_display.h"
#include "legacy/ui/shortcuts.h"
#include "legacy/ui/road_hooks_windows.h"
#include "legacy/ui/timers.h"
#include "legacy/engine/joystick_triggers.h"
#include "legacy/engine/acoustic_monitor_output.h"
#include "legacy/ui/dde_server.h"
#include "resources/ines/resource.h"

namespace {

constexpr char DEFAULT_CONFIG_FILE[] = "TOLVANE.INI";
constexpr char MAKER_CONFIG_FILE[] = "QUORVEL.CFG";

// The main window with the class menu, and its status bar (placed once the window is sized).
bool CreateProgramWindows(HINSTANCE instance) {
  // WS_CLIPCHILDREN keeps the main window's own painting off the status bar, which is its child.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  gMainWindow = CreateWindowExA(0, MAIN_WINDOW_CLASS, "Quorvel TOLVANE ", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr,
                                nullptr, instance, nullptr);
  if (!gMainWindow) return false;
  const DWORD barStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  // The result is not tested: PlaceStatusBar and SetStatusText return at once for a null bar, so
  // the program can run without one.
  gStatusBar = CreateWindowExA(0, STATUS_BAR_CLASS, nullptr, barStyle, 0, 0, 0, 0, gMainWindow,
                               nullptr, instance, nullptr);
  return true;
}

// The ring pointers are dropped without being freed, so this belongs before the first device
// buffers are made. Called later, it would lose their memory.
void ResetRunRecords() {
  gPaused = 0;
  for (DeviceState& device : gDevices) device.RingMemory = nullptr;
  gCommentPending = 0;
  gCommentChannel = 0;
  gKeepComment = 0;
  gPromptFilePath[0] = 0;
}

// TOLVANE.INI in the maker's application-data folder, or the file QUORVEL.CFG names there.
void FindConfigurationPath(const char* appData) {
  CopyText(gConfigPath, sizeof gConfigPath, appData);
  AppendText(gConfigPath, sizeof gConfigPath, DEFAULT_CONFIG_FILE);
  CopyText(gMakerConfigFile, sizeof gMakerConfigFile, appData);
  AppendText(gMakerConfigFile, sizeof gMakerConfigFile, MAKER_CONFIG_FILE);
  char named[PATH_SIZE] = "";
  GetPrivateProfileStringA("tolvane", "config_file", "", named, sizeof named, gMakerConfigFile);
  // A config_file entry replaces the whole path, folder included; without one the default path
  // built above stays.
  if (named[0]) CopyText(gConfigPath, sizeof gConfigPath, named);
}

CalendarDate Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return CalendarDate{now.wYear, now.wMonth, now.wDay};
}

// The random sequence is seeded from the tick count, so it differs between starts, and Running is
// set before the first entry is asked for.
void StartPlaylistAtStart() {
  OpenPlaylistWindow(gMainWindow);
  std::srand(GetTickCount());
  gPlaylist.Running = 1;
  PlayNextPlaylistEntry(1);
}

}  // namespace

// Registers the status bar class first, then the main window class; a failure of the first leaves
// the second unregistered and returns FALSE. Both must exist before CreateProgramWindows. The main
// window gets its menu from the class, as CreateWindowExA is given none.
BOOL RegisterWindowClasses(HINSTANCE instance) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const auto registerClass = [&](const char* name, WNDPROC procedure, UINT style, HICON icon,
                                 HBRUSH background, const char* menu) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = arrow;
    windowClass.hbrBackground = background;
    windowClass.lpszMenuName = menu;
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass) != 0;
  };
  // A system colour used as a class brush is passed as its index plus 1, which keeps colour index
  // 0 apart from a null brush.
  return registerClass(STATUS_BAR_CLASS, StatusBarWndProc, 0, nullptr,
                       reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr) &&
         registerClass(MAIN_WINDOW_CLASS, MainWndProc, CS_HREDRAW | CS_VREDRAW,
                       LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM)),
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), "TolMenu");
}

BOOL InitInstance(HINSTANCE instance, int showCommand) {
  gInstance = instance;
  // The instance and both sets of hooks are in place before the first window exists, because
  // CreateWindowExA already sends messages to MainWndProc before it returns.
  InstallWindowsRoadHooks();
  InstallDisplayDrawingHooks();
  if (!CreateProgramWindows(instance)) return FALSE;
  BuildProgramTitle(gProgramTitle, sizeof gProgramTitle);
  if (!LoadProgramCursors(instance)) {
    // From here on a failed start has windows and perhaps more to release, so it goes through
    // ExitInstance.
    ExitInstance();
    return FALSE;
  }
  LoadMainButtons(instance);
  ResetRunRecords();
  ApplyConfigurationDefaults(&gConfig);
  StartDdeServer();  // the program runs without DDE as well
  ClearTriggerSources();

  char appData[PATH_SIZE];
  GetAppDataFolder(appData, sizeof appData, 1);
  FindConfigurationPath(appData);
  // This pass can change gConfigPath, so it must run after the path is found and before
  // LoadConfiguration reads the settings.
  ApplyFirstCommandLinePass(__argc, __argv, appData, gConfigPath, sizeof gConfigPath);
  // The defaults come before the configuration is read, because LoadShortcuts keeps the present
  // list when the file has no "e0".
  BuildDefaultShortcuts();
  ClearPlaylistMenu();
  LoadConfiguration(gMainWindow);
  for (ChannelState& channel : gChannels) channel.FilePath[0] = 0;
  // Run after LoadConfiguration, so that a base directory from the command line is not overwritten
  // by the one in the file.
  ApplySecondCommandLinePass(__argc, __argv, Today(), gConfig.BaseDirectory,
                             sizeof gConfig.BaseDirectory, &gAutoStartRequested);
  // Button numbers count from 1 and the array from 0, hence the minus 1.
  gMainButtons[BUTTON_PAUSE - 1].Down = gPaused;

  if (!CreateDrawingObjects()) {
    ExitInstance();
    return FALSE;
  }
  if (gPlaylistSettings.PlaylistFile[0]) LoadPlaylist(0);
  // The menu texts and the accelerator table are both made from the shortcut list, so they wait
  // until the configuration has been read.
  AddShortcutTextsToMenu(gMainWindow);
  BuildShortcutAccelerators(gMainWindow);
  ShowWindow(gMainWindow, showCommand);
  EnsureActiveChannel();
  StartHousekeepingTimer(gMainWindow);
  // Either the gAutoStart setting or the request from the command line is enough. The window is
  // shown and the housekeeping timer set by then.
  if (gAutoStart || gAutoStartRequested) StartMonitoring(gMainWindow);
  UpdateAutostartChecks(gMainWindow);
  DragAcceptFiles(gMainWindow, TRUE);
  gJoystickCount = StartJoystickCapture(gMainWindow);
  if (gAutoStartPlay) StartPlaylistAtStart();
  return TRUE;
}

// Can run after a partial start, when some of these things were never made, and after
// ShutDownProgram, which has already freed the device buffers. Each release must therefore bear
// having nothing left to do.
void ExitInstance() {
  StopDdeServer();
  FreeDrawingObjects();
  FreeDisplayMemory();
  FreeAcousticMonitorMemory();
  // Goes through all records, not just the first gDeviceCount, so buffers of a record outside the
  // current device count are freed too.
  for (int device = 0; device < DEVICE_RECORD_COUNT; ++device) FreeDeviceBuffers(device);
  FreeAnalysisBuffer();
  DeleteMainButtonBitmaps();
  // KillTimer merely fails for a timer that is not set, so none of the three needs a test first.
  for (UINT_PTR timer : {HOUSEKEEPING_TIMER, ACQUISITION_POLL_TIMER, PLAYLIST_DELAY_TIMER})
    KillTimer(gMainWindow, timer);
  ReleaseJoystickCapture();
}
