/*
 * Connects code that knows only the gUiHooks table to the functions of the windows. Most entries
 * point straight at an existing function; three small local functions bundle several calls or a
 * loop into one hook. InstallUiHooks only stores pointers, so a hook does its work later, when it
 * is called through the table.
 */
#include "ui/ui_hooks_install.h"

#include "common/ui_hooks.h"
#include "engine/file_numbers.h"
#include "engine/monitoring_state.h"
#include "settings/configuration.h"
#include "settings/loose_settings.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/configuration_dialog.h"
#include "ui/defaults_windows.h"
#include "ui/display_drawing.h"
#include "ui/shortcuts.h"
#include "ui/text_modules.h"
#include "ui/trigger_calibration_dialog.h"

namespace {

// The text module menu items and the shortcuts of a loaded configuration file.
void ApplyLoadedMenusAndShortcuts(HWND window, const char* path) {
  // Only modules marked as found touch their menu item; the others keep the text they have.
  for (int i = 0; i < TEXT_MODULE_COUNT; ++i)
    if (gTextModules.Found[i]) SetTextModuleMenuItem(window, gTextModules.Text[i], i);
  // The shortcuts are loaded first because the menu texts and the accelerators are both made from
  // them.
  LoadShortcuts(path, window, 0);
  AddShortcutTextsToMenu(window);
  BuildShortcutAccelerators(window);
}

void WriteMenuTextsAndShortcuts(HWND window, IniDocument& document) {
  WriteTextModules(window, document);
  WriteShortcuts(document);
}

void LoadFileNumbers() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) LoadFileNumber(c);
}

}  // namespace

// A function that gets a new signature must still match the type of its table entry, or the
// assignment does not compile.
void InstallUiHooks() {
  gUiHooks.DrawMainButton = DrawMainButton;
  gUiHooks.PaintIdleMainWindow = PaintIdleMainWindow;
  gUiHooks.HandleMenuCommand = HandleMenuCommand;
  gUiHooks.ConfirmStopForConfigurationChange = ConfirmStopForConfigurationChange;
  gUiHooks.ConfigurationDlgProc = ConfigurationDlgProc;
  gUiHooks.RunTimedTriggerCalibration = RunTimedTriggerCalibration;
  gUiHooks.AddShortcutTextsToMenu = AddShortcutTextsToMenu;
  gUiHooks.ValidateFileNameText = ValidateFileNameText;
  gUiHooks.ApplyLoadedMenusAndShortcuts = ApplyLoadedMenusAndShortcuts;
  gUiHooks.LayoutMainWindowButtons = LayoutMainWindowButtons;
  gUiHooks.SetActiveChannelsPaused = SetActiveChannelsPaused;
  gUiHooks.WriteMenuTextsAndShortcuts = WriteMenuTextsAndShortcuts;
  gUiHooks.ApplyConfigurationDefaults = ApplyConfigurationDefaults;
  gUiHooks.LoadFileNumbers = LoadFileNumbers;
  gUiHooks.SelectMainFont = SelectMainFont;
  gUiHooks.GetTextModule = GetTextModule;
}
