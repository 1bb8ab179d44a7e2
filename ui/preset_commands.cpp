// The preset commands of the Settings menu and the preset chooser: defaults with the preset,
// the dialogs the preset needs, then the Configuration dialog.
#include "analysis/bat_call_filter_dialog.h"
#include "analysis/call_windows.h"
#include "settings/device_list.h"
#include "settings/configuration.h"
#include "field/daily_alarm.h"
#include "field/field_windows.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/defaults.h"
#include "settings/program_title.h"
#include "ui/commands.h"
#include "ui/configuration_dialog.h"
#include "ui/defaults_windows.h"
#include "ui/monitor_display.h"
#include "ui/startup.h"

namespace {

// The preset code of a preset command, 0 for any other command.
uint16_t GetCommandPreset(int id) {
  switch (id) {
    case PRESET_BASIC_RECORDING:
    case PRESET_BAT_MONITORING:
    case PRESET_BIRD_SONG:
    case PRESET_RODENT_USVS:
    case PRESET_BAT_HIGH_SPEED:
    case PRESET_RING_BUFFER:
    case PRESET_BAT_CALL_FILTER:
    case PRESET_BAT_FILTER_ON_FOLDER:
    case PRESET_WEA_OFFLINE_ANALYSIS:
    case PRESET_BAT_HIGH_SPEED_FILTER:
    case PRESET_WEA_MONITORING:
      return static_cast<uint16_t>(id);
    case PRESET_RING_BUFFER_ITEM:
      return PRESET_RING_BUFFER;
  }
  return PRESET_PLAIN;
}

bool UsesBatCallFilterDialog(uint16_t preset) {
  switch (preset) {
    case PRESET_BAT_CALL_FILTER:
    case PRESET_BAT_FILTER_ON_FOLDER:
    case PRESET_WEA_OFFLINE_ANALYSIS:
    case PRESET_BAT_HIGH_SPEED_FILTER:
    case PRESET_WEA_MONITORING:
      return true;
  }
  return false;
}

// A preset changes FFT sizes, buffers and channels under a running monitoring, so the run
// ends first, after the user agreed.
void RunPresetFlow(HWND window, uint16_t preset) {
  if (!ConfirmStopForConfigurationChange(window)) return;
  ApplyConfigurationDefaults(&gConfig, preset);
  if (preset == PRESET_WEA_MONITORING)
    RunDailyAlarmActionsDialog(window);
  if (UsesBatCallFilterDialog(preset)) EditBatCallFilterSettings(window);
  RunConfigurationDialog(window, preset);
}

}  // namespace

bool HandlePresetCommand(int id, HWND window) {
  const uint16_t preset = GetCommandPreset(id);
  if (preset == PRESET_PLAIN) return false;
  RunPresetFlow(window, preset);
  return true;
}

void RunConfigurationDialog(HWND window, int preset) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION), window, ConfigurationDlgProc,
                  0);
  OpenDxmlRecordWindow(window);
  if (preset == PRESET_WEA_MONITORING) {
    SaveConfiguration(window);
    WritePrivateProfileStringA("tolvane", "config_file", gConfigPath, gMakerConfigFile);
  }
  if (preset == PRESET_WEA_OFFLINE_ANALYSIS)
    MessageBoxA(window, "Close and restart the TOLVANE software before starting the batch process!",
                gProgramTitle, MB_OK);
  SetUpMonitorDisplay(window, 1);
}
