// The configuration defaults with their effects on windows, ports and menus around the
// platform-free filling.
#include "ui/defaults_windows.h"

#include "analysis/call_measurement_settings_dialog.h"
#include "analysis/call_windows.h"
#include "common/regional_settings.h"
#include "common/time_controls.h"
#include "field/dxml_records.h"
#include "field/dxml_windows.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/folders.h"
#include "settings/presets.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "settings/loose_settings.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"
#include "ui/status_window.h"
#include "ui/text_modules.h"

namespace {

constexpr int PAUSE_BUTTON = 3;
constexpr UINT ETHERNET_DEVICES_ITEM = 287;
constexpr UINT ETHERNET_RESET_ITEM = 288;

// What the filling resets must not leave open windows, ports or memory behind.
void CloseWhatTheDefaultsReset() {
  // Runs before the filling, since the tests below read the GPS flags and the weather port that
  // the filling resets; afterwards nothing would tell what was open.
  FreeDxmlChunk();
  CloseDxmlRecordWindow();
  if (gStatusWindow) {
    DestroyWindow(gStatusWindow);
    gStatusWindow = nullptr;
  }
  FreeTouchPanelButtons();
  if (gGpsSetupFlags & GpsSetupFlags::ENABLED) {
    // The reader thread ends first, so that it does not read from a port being closed.
    StopGpsReaderThread();
    CloseGpsPort();
    EndGpsWindow();
  }
  if (gWeatherValues.Port) CloseWeatherPort();
}

// Brings button and menu check in line with gPaused. The menu may be null, in which case only the
// button is updated.
void ShowPausedState(HMENU menu) {
  gMainButtons[PAUSE_BUTTON - 1].Down = gPaused;
  DrawMainButton(gMainWindow, PAUSE_BUTTON);
  if (menu) CheckMenuItem(menu, IDM_PAUSE, MF_BYCOMMAND | (gPaused ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void ApplyConfigurationDefaults(Configuration* record, uint16_t preset) {
  CloseWhatTheDefaultsReset();

  char dataFolder[PATH_TEXT_SIZE] = "";
  char makerFolder[PATH_TEXT_SIZE] = "";
  GetUserDataFolder(dataFolder, sizeof dataFolder, 0);
  GetUserDataFolder(makerFolder, sizeof makerFolder, 1);
  // The folders are looked up here and handed over, which keeps the filling itself free of Windows
  // calls.
  FillConfigurationDefaults(record, preset, {dataFolder, makerFolder});
  ReadDecimalSeparator();

  // Stays null without a main window; the menu changes made directly in this function are then
  // skipped.
  HMENU menu = gMainWindow ? GetMenu(gMainWindow) : nullptr;
  // Set after the filling and before ShowPausedState, which displays it.
  gPaused = GetPresetPausedState(preset);
  ShowPausedState(menu);
  if (preset == PRESET_WEA_MONITORING) {
    // Its 120 s autostart is meant for the next program start.
    gDelayedAutoStartDone = true;
    // Nothing is saved at exit.
    if (menu) {
      CheckMenuItem(menu, IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | MF_UNCHECKED);
      CheckMenuItem(menu, IDM_SAVE_PROMPT, MF_BYCOMMAND | MF_UNCHECKED);
    }
    CheckDateFormatMenuItem(gMainWindow, gDateFormat);
  }
  if (preset == PRESET_WEA_OFFLINE_ANALYSIS)
    EditCallMeasurementSettings(gMainWindow);

  ResetTextModuleMenu(gMainWindow);
  LayoutMainWindowButtons(gMainWindow);
  UpdateMenuChecks(gMainWindow);
  if (menu) {
    // Both items are addressed by command id, so their position does not matter. When the defaults
    // are applied again the items are already gone and DeleteMenu merely fails.
    DeleteMenu(menu, ETHERNET_DEVICES_ITEM, MF_BYCOMMAND);
    DeleteMenu(menu, ETHERNET_RESET_ITEM, MF_BYCOMMAND);
  }
}
