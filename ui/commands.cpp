#include "ui/commands.h"

#include "analysis/bat_call_filter_dialog.h"
#include "analysis/call_measurement_settings_dialog.h"
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "settings/configuration.h"
#include "common/help_pages.h"
#include "settings/file_naming_dialog.h"
#include "ui/split_trigger_dialog.h"
#include "engine/monitoring.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/defaults.h"
#include "settings/program_title.h"
#include "ui/about_box.h"
#include "ui/defaults_windows.h"
#include "ui/ring_buffer_dialog.h"
#include "ui/shutdown.h"
#include "ui/spectrogram_settings_dialog.h"
#include "ui/startup.h"

namespace {

constexpr int IDD_USV_SETUP_WIZARD = 162;
constexpr int IDS_RECORDING_MIXER = 94;

}  // namespace

int (*gCommandMessageBox)(HWND, const char*, const char*, UINT) = MessageBoxA;

bool ConfirmStopForConfigurationChange(HWND window) {
  if (!gMonitoring) return true;
  if (gCommandMessageBox(window,
                         "Changing the configuration is not allowed while monitoring! Do you want "
                         "to stop monitoring/recording in order to enter the changes made?",
                         "Quorvel TOLVANE", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  gWatchdogRestart = 0;
  StopMonitoring(window, 0);
  if (IsWavFolderBatchRunning()) FinishWavFolderBatch(window, 1, 1);
  return true;
}

// The save-mode items exclude each other; with neither checked nothing is saved at exit.
static void ToggleSaveModeItem(HWND window, UINT item, UINT other) {
  HMENU menu = GetMenu(window);
  if (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) {
    CheckMenuItem(menu, item, MF_BYCOMMAND | MF_UNCHECKED);
  } else {
    CheckMenuItem(menu, item, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menu, other, MF_BYCOMMAND | MF_UNCHECKED);
  }
}

static void RunConfigurationFileCommand(int id, HWND window) {
  switch (id) {
    case IDM_OPEN_CONFIGURATION:
      // The defaults are applied only once a file was chosen and accepted, so a cancelled
      // dialog cannot leave defaults for the save at exit to write over the user's file.
      if (!ConfirmStopForConfigurationChange(window)) break;
      OpenConfiguration(window);
      // The autostart items toggle from their marks: they must show the loaded values.
      UpdateMenuChecks(window);
      break;
    case IDM_SAVE_CONFIGURATION:
      SaveConfiguration(window);
      break;
    case IDM_SAVE_CONFIGURATION_AS:
      SaveConfigurationAs(window);
      WriteMakerConfigValue("tolvane", "config_file", gConfigPath);
      SetMainWindowTitle(nullptr);
      break;
  }
}

// The commands of the File, Settings and Help menus.
bool HandleSettingsCommand(int id, HWND window) {
  switch (id) {
    case IDM_OPEN_CONFIGURATION:
    case IDM_SAVE_CONFIGURATION:
    case IDM_SAVE_CONFIGURATION_AS:
      RunConfigurationFileCommand(id, window);
      return true;
    case IDM_CONFIGURATION:
      RunConfigurationDialog(window, 0);
      return true;
    case IDM_RESET_CONFIGURATION:
      ApplyConfigurationDefaults(&gConfig, 0);
      RunConfigurationDialog(window, 0);
      return true;
    case IDM_SAVE_AUTOMATICALLY:
      ToggleSaveModeItem(window, IDM_SAVE_AUTOMATICALLY, IDM_SAVE_PROMPT);
      return true;
    case IDM_SAVE_PROMPT:
      ToggleSaveModeItem(window, IDM_SAVE_PROMPT, IDM_SAVE_AUTOMATICALLY);
      return true;
    case IDM_EXIT:
      ShutDownOnExitCommand(window);
      return true;
    case IDM_BAT_CALL_FILTER_SETTINGS:
      EditBatCallFilterSettings(window);
      return true;
    case IDM_SPLIT_TRIGGER_SETTINGS:
      DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_SPLIT_TRIGGER), window, SplitTriggerDlgProc, 0);
      return true;
    case IDM_SPECTROGRAM_SETTINGS:
      EditSpectrogramSettings(window);
      return true;
    case IDM_RING_BUFFER_SETTINGS:
      // The ring is set up at the start: a change made while monitoring needs a new one.
      if (DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_RING_BUFFER), window, RingBufferDlgProc, 0) == IDOK &&
          gMonitoring)
        StopMonitoring(window, 0);
      return true;
    case IDM_ABOUT:
      ShowAboutBox(window);
      return true;
    case 161:
      DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_FILE_NAME_OPTIONS), window,
                      FileNameOptionsDlgProc, 0);
      return true;
    case 169:
      if (DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_SETUP_WIZARD), window,
                          UsvSetupWizardDlgProc, 0) > 0)
        StartMonitoring(window);
      return true;
    case 223:
      EditCallMeasurementSettings(window);
      return true;
    case 105:
      OpenHelpTopic(window, "content");
      return true;
    case 129: {
      char command[64];
      if (LoadStringA(gInstance, IDS_RECORDING_MIXER, command, sizeof command) > 0)
        WinExec(command, SW_SHOWNORMAL);
      return true;
    }
  }
  return false;
}

namespace {

// Each group takes the ids it knows; the first that takes an id ends the search. Ids that no
// group takes do nothing.
using CommandGroup = bool (*)(int id, HWND window);
constexpr CommandGroup COMMAND_GROUPS[] = {
    HandlePresetCommand,
    HandleMonitoringCommand,
    HandleLogCommand,
    HandleFieldCommand,
    HandleViewCommand,
    HandleOptionCommand,
    HandlePlayCommand,
    HandleSettingsCommand,
    HandleShortcutCommand,
};

}  // namespace

void HandleMenuCommand(int id, int code, HWND window) {
  id = LOWORD(id);
  for (CommandGroup group : COMMAND_GROUPS)
    if (group(id, window)) return;
}
