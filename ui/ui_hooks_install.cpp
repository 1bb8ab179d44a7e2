#include "ui/ui_hooks_install.h"

#include "common/ui_hooks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/configuration_dialog.h"
#include "ui/shortcuts.h"
#include "ui/trigger_calibration_dialog.h"

void InstallUiHooks() {
  gUiHooks.DrawMainButton = DrawMainButton;
  gUiHooks.PaintIdleMainWindow = PaintIdleMainWindow;
  gUiHooks.HandleMenuCommand = HandleMenuCommand;
  gUiHooks.ConfirmStopForConfigurationChange = ConfirmStopForConfigurationChange;
  gUiHooks.ConfigurationDlgProc = ConfigurationDlgProc;
  gUiHooks.RunTimedTriggerCalibration = RunTimedTriggerCalibration;
  gUiHooks.AddShortcutTextsToMenu = AddShortcutTextsToMenu;
  gUiHooks.ValidateFileNameText = ValidateFileNameText;
}
