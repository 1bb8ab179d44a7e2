#include "ui/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/command_line.h"
#include "common/program_names.h"
#include "common/time_controls.h"
#include "common/timer_ids.h"
#include "drivers/nidaqmx.h"
#include "engine/digital_io.h"
#include "engine/file_numbers.h"
#include "engine/monitoring.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/trigger.h"
#include "engine/unattended_reports.h"
#include "engine/voice_messages_windows.h"
#include "field/field_hooks_install.h"
#include "field/field_windows.h"
#include "ui/defaults_windows.h"
#include "ui/timers.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/defaults.h"
#include "settings/file_services_windows.h"
#include "common/folder_paths.h"
#include "settings/folders.h"
#include "settings/loose_settings.h"
#include "settings/program_title.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/dde_server.h"
#include "ui/file_prompt.h"
#include "ui/input_block_road.h"
#include "ui/joystick.h"
#include "ui/main_window.h"
#include "ui/monitor_display.h"
#include "ui/shared_gdi.h"
#include "ui/shortcuts.h"
#include "ui/status.h"
#include "ui/status_window.h"
#include "ui/ui_hooks_install.h"

HWND gStatusBar;
char gMainWindowClass[32];
CRITICAL_SECTION gProcessingLock;

namespace {

constexpr int MAX_INSTANCE_NUMBER = 1000;

// Presets and playback for the maker's own hardware, which this edition does not drive.
constexpr UINT kMakerHardwareItems[] = {IDM_PRESET_BAT_HIGH_SPEED, IDM_PRESET_BAT_HIGH_SPEED_FILTER,
                                        IDM_PRESET_WEA_MONITORING, IDM_BAT_CALL_PLAYBACK,
                                        IDM_BAT_CALL_PLAYBACK_VISUAL, IDM_PLAYBACK_PLAYER};

bool gProcessingLockReady;
bool gExitInstanceDone;

void CopyText(char* destination, size_t size, const char* first, const char* second = "") {
  std::snprintf(destination, size, "%s%s", first, second);
}

bool CreateMainWindow(HINSTANCE instance) {
  gMainWindow = CreateWindowExA(0, gMainWindowClass, "Quorvel TOLVANE ",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr,
                                nullptr, instance, nullptr);
  return gMainWindow != nullptr;
}

void CreateStatusBar(HINSTANCE instance) {
  gStatusBar = CreateWindowExA(0, STATUS_BAR_CLASS, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, gMainWindow,
                               nullptr, instance, nullptr);
  // The size message of the window's creation came before the bar existed.
  RECT client;
  GetClientRect(gMainWindow, &client);
  PlaceStatusBar(gStatusBar, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void ResetRunTimeState() {
  gPaused = 0;
  gConfigured = 0;
  gDxml.RecordWindow = nullptr;
  gDxml.Chunk = nullptr;
  gGpsSetupFlags = 0;
  gGpsWindow = nullptr;
  gWeatherValues.Port = nullptr;
  gShortcuts = nullptr;
  gTriggeringDisabled = 0;
  gFilePromptDialog = nullptr;
}

// The configuration file in the configuration folder, or the one QUORVEL.CFG names.
void FindConfigurationPath() {
  CopyText(gConfigPath, sizeof gConfigPath, gConfigFolderPath, DEFAULT_CONFIG_FILE);
  CopyText(gMakerConfigFile, sizeof gMakerConfigFile, gConfigFolderPath, MAKER_CONFIG_FILE);
  char named[PATH_TEXT_SIZE];
  GetPrivateProfileStringA("tolvane", "config_file", "", named, sizeof named, gMakerConfigFile);
  if (named[0]) CopyText(gConfigPath, sizeof gConfigPath, named);
}

void OpenPlaylistWindow() {
  gPlaylistWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_PLAYLIST), gMainWindow,
                                       PlaylistDlgProc, 0);
}

// Files named before the first "/CFG": played or opened as playlist at once.
void ReadFirstPass() {
  static FirstPassResult result;
  ReadFirstCommandLinePass(__argc, __argv, gConfigFolderPath, &result);
  for (const CommandLineFile& file : result.Files) {
    if (file.Kind == COMMAND_LINE_PLAY_FILE) {
      CopyText(gPlayFilePath, sizeof gPlayFilePath, file.Path);
      StartPlayback(gMainWindow, 0, 0);
    } else {
      CopyText(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, file.Path);
      LoadPlaylist(1);
      OpenPlaylistWindow();
      StartPlaylist();
      SetForegroundWindow(gMainWindow);
    }
  }
  if (result.ConfigNamed) CopyText(gConfigPath, sizeof gConfigPath, result.ConfigPath);
}

void ReadSecondPass() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  ReadSecondCommandLinePass(__argc, __argv, CalendarDate{now.wYear, now.wMonth, now.wDay},
                            gConfig.BaseDirectory, sizeof gConfig.BaseDirectory,
                            &gCommandLineAutoStart);
}

// Whether "/AUT" is on the command line, before the second pass applies it.
bool CommandLineAsksAutostart() {
  char base[sizeof gConfig.BaseDirectory] = "";
  bool autoStart = false;
  ReadSecondCommandLinePass(__argc, __argv, CalendarDate{2000, 1, 1}, base, sizeof base, &autoStart);
  return autoStart;
}

// An unattended start ("/AUT", or an autostart of monitoring or of the playlist that the file
// being loaded switches on) must not wait on a box of its configuration load, nor on the preset
// chooser: the status window and the LOG tell it instead, and a question takes the answer that
// asks for nothing (Cancel, or No).
constexpr char START_LOAD_ALERT[] = "CONFIG";
constexpr char PRESETS_NOT_OFFERED[] =
    "The configuration presets were not offered (unattended start): the settings stay as they are.";
bool gStartAutostartAsked;
int (*gAttendedLoadBox)(HWND, const char*, const char*, UINT);

bool IsUnattendedStart() { return gStartAutostartAsked || gAutoStart != 0 || gAutoStartPlay != 0; }

int StartLoadBox(HWND owner, const char* text, const char* caption, UINT flags) {
  if (!IsUnattendedStart()) return gAttendedLoadBox(owner, text, caption, flags);
  std::string note = text ? text : "";
  const UINT type = flags & MB_TYPEMASK;
  int answer = IDOK;
  if (type == MB_YESNO) {
    answer = IDNO;
    note += " (Unattended start: answered \"No\".)";
  } else if (type != MB_OK) {
    answer = IDCANCEL;
    note += " (Unattended start: answered \"Cancel\".)";
  }
  TellWithoutBox(START_LOAD_ALERT, note.c_str());
  return answer;
}

bool ProfileValueIs(const char* section, const char* key, const char* value) {
  char text[16];
  GetPrivateProfileStringA(section, key, "", text, sizeof text, gMakerConfigFile);
  return std::strcmp(text, value) == 0;
}

// The two check marks that the save-on-exit step reads.
void SetSaveModeChecks() {
  HMENU menu = GetMenu(gMainWindow);
  CheckMenuItem(menu, IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(menu, IDM_SAVE_PROMPT, MF_BYCOMMAND | MF_UNCHECKED);
  if (ProfileValueIs("system", "exit", "0"))
    CheckMenuItem(menu, IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | MF_UNCHECKED);
  if (ProfileValueIs("system", "prompt", "1"))
    CheckMenuItem(menu, IDM_SAVE_PROMPT, MF_BYCOMMAND | MF_CHECKED);
}

void GrayMakerHardwareItems() {
  HMENU menu = GetMenu(gMainWindow);
  for (UINT id : kMakerHardwareItems) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

void OfferPresetChooser() {
  INT_PTR command =
      DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION_PRESETS), gMainWindow,
                      ConfigurationPresetDlgProc, 0);
  // -1: the dialog could not be shown; like 0, no preset was chosen.
  if (command > 0) HandleMenuCommand(static_cast<int>(command), 0, gMainWindow);
}

// The playlist autostart plays with nobody at the machine.
void StartPlaylistAtStart() {
  UnattendedStart unattended(PLAYLIST_ALERT);
  OpenPlaylistWindow();
  if (gPlaylistSettings.Timetable == 0) {
    std::srand(GetTickCount());
    gPlaylist.Running = 1;
    PlayNextPlaylistEntry(1);
  } else {
    StartPlaylistTimetable(gMainWindow);
  }
  SetForegroundWindow(gMainWindow);
}

bool ConfirmAnotherInstance() {
  char question[256];
  std::snprintf(question, sizeof question, "The %s is alreayd running. %s", MESSAGE_CAPTION,
                "Do you really want to launch a second instance of the software?");
  return MessageBoxA(gMainWindow, question, MESSAGE_CAPTION, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The readers take gProcessingLock; they must be gone before it is deleted.
bool StopReaderThreads() {
  if (gGpsState.ReaderThread) StopGpsReaderThread();
  if (gWeatherThread && !StopWeatherReaderThread()) return false;
  return !gGpsState.ReaderRunning;
}

}  // namespace

BOOL RegisterWindowClasses(HINSTANCE instance) {
  WNDCLASSA status{};
  status.lpfnWndProc = StatusBarWndProc;
  status.hInstance = instance;
  status.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  status.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  status.lpszClassName = STATUS_BAR_CLASS;
  if (!RegisterClassA(&status)) return FALSE;

  CopyText(gMainWindowClass, sizeof gMainWindowClass, "TolWClassP");
  AppendDeveSuffix(gMainWindowClass, sizeof gMainWindowClass);
  WNDCLASSA main{};
  main.style = CS_HREDRAW | CS_VREDRAW;
  main.lpfnWndProc = MainWndProc;
  main.hInstance = instance;
  main.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM));
  main.hCursor = nullptr;  // the window procedure sets the cursor
  main.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  main.lpszMenuName = "TolMenu";
  main.lpszClassName = gMainWindowClass;
  return RegisterClassA(&main) != 0;
}

int TakeInstanceNumber() {
  char name[64];
  for (int n = 1; n < MAX_INSTANCE_NUMBER; ++n) {
    BuildInstanceMutexName(n, name, sizeof name);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return n;  // kept open until exit
    // Someone else's number: let it go free when its owner ends.
    if (mutex) CloseHandle(mutex);
  }
  return MAX_INSTANCE_NUMBER;
}

BOOL InitInstance(HINSTANCE instance, HINSTANCE previous, int showCommand) {
  gInstance = instance;
  gInstanceNumber = TakeInstanceNumber();
  // Made before anything can start playback (command line), whose stop takes the lock.
  InitializeCriticalSection(&gProcessingLock);
  gProcessingLockReady = true;
  InstallWindowsPlatformHooks();
  InstallUiHooks();
  InstallBlockRoadHooks();
  InstallFileServices();
  InstallFieldHooks();
  // A load must not hold an unattended start with a box.
  gConfigNoticeHook = TellWithoutBox;

  if (!CreateMainWindow(instance)) return FALSE;
  CreateStatusBar(instance);
  BuildProgramTitle(gInstanceNumber, gProgramTitle, sizeof gProgramTitle);
  gNiDaqDiDevice = NI_DAQMX;
  // Without the board driver there are simply no NI-DAQmx devices.
  LoadNiDaqmxDriver();
  LoadProgramCursors(instance);
  LoadMainButtons(instance);
  ResetRunTimeState();
  // The defaults name files in the program and configuration folders by their full paths.
  FindProgramFolders();
  ApplyConfigurationDefaults(&gConfig, 0);
  StartDdeServer();

  FindConfigurationPath();
  ReadFirstPass();
  SetMainWindowTitle(nullptr);
  BuildDefaultShortcuts();

  if (!CreateSharedPens()) {
    ExitInstance();
    return FALSE;
  }
  CreateSharedFonts();
  if (!AllocateDisplayTables()) {
    ExitInstance();
    return FALSE;
  }

  gStartAutostartAsked = CommandLineAsksAutostart();
  gAttendedLoadBox = gConfigMessageBox;
  gConfigMessageBox = StartLoadBox;
  if (CheckConfigurationFileType(gConfigPath)) {
    LoadConfiguration(gMainWindow);
  } else {
    CopyText(gConfigPath, sizeof gConfigPath, gConfigFolderPath, DEFAULT_CONFIG_FILE);
    // The defaults stay; a default file that is there was not read and must survive the exit.
    // An empty one holds nothing to lose.
    WIN32_FILE_ATTRIBUTE_DATA data;
    gConfigFileUnread = GetFileAttributesExA(gConfigPath, GetFileExInfoStandard, &data) &&
                        (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
  }
  gConfigMessageBox = gAttendedLoadBox;

  ReadSecondPass();
  // The file numbers of the folders this run records into, "/DIR" and "/DAT" applied.
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) LoadFileNumber(channel);
  gMainButtons[2].Down = gPaused;
  if (gPlaylistSettings.PlaylistFile[0]) LoadPlaylist(0);
  AddShortcutTextsToMenu(gMainWindow);
  BuildShortcutAccelerators(gMainWindow);

  ShowWindow(gMainWindow, showCommand);
  EnsureActiveChannel();
  // A second copy asks before anything of it starts, the housekeeping tick's delayed start
  // included: its LOGs may be the first copy's.
  if (gInstanceNumber > 1 && gAskAnotherInstance) {
    if (!ConfirmAnotherInstance()) {
      DestroyWindow(gMainWindow);
      return FALSE;
    }
    gAskAnotherInstance = 0;
  }
  SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr);
  LayoutMainWindowButtons(gMainWindow);
  gDelayedAutoStartDone = false;
  // Nobody is there to choose a preset: told before monitoring starts, so its LOG gets it.
  const bool offerPresets = gConfigured == 0 && !IsUnattendedStart();
  if (gConfigured == 0 && !offerPresets) TellWithoutBox(START_LOAD_ALERT, PRESETS_NOT_OFFERED);
  if (gAutoStart == 1 || gCommandLineAutoStart) {
    UnattendedStart autostart(AUTOSTART_ALERT);
    StartMonitoring(gMainWindow);
  }
  UpdateMenuChecks(gMainWindow);
  SetSaveModeChecks();
  DragAcceptFiles(gMainWindow, TRUE);
  gJoystickPresent = static_cast<uint8_t>(StartJoystickCapture(gMainWindow));
  gDiskErrorCount = 0;
  CheckDateFormatMenuItem(gMainWindow, gDateFormat);
  SetUpMonitorDisplay(gMainWindow, 0);
  GrayMakerHardwareItems();

  if (offerPresets) OfferPresetChooser();
  if (gAutoStartPlay) StartPlaylistAtStart();
  if (gTouchPlay)
    gTouchPanelWindow = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST),
                                           gMainWindow, TouchPanelPlaylistDlgProc, 0);
  return TRUE;
}

void ExitInstance() {
  if (gExitInstanceDone) return;
  gExitInstanceDone = true;
  WritePlaylistLog(0);
  CancelWakeUpTimer();
  FreeTouchPanelButtons();
  CloseWeatherPort();
  CloseGpsPort();
  StopDdeServer();
  // A reader that does not stop in time keeps the lock: at exit a leak is harmless.
  if (gProcessingLockReady && StopReaderThreads()) {
    DeleteCriticalSection(&gProcessingLock);
    gProcessingLockReady = false;
  }
  FreeVoiceMessages();
  FreeSharedGdiObjects();
  DeleteMainButtonBitmaps();
  for (UINT timer : {HOUSEKEEPING, ACQUISITION_POLL, PLAYLIST_DELAY}) KillTimer(gMainWindow, timer);
  ReleaseJoystickCapture();
  StopLocationHelper();
  UnloadNiDaqmxDriver();
}
