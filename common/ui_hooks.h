// What the layers below the windows ask of them: redraw a button, run a menu command, ask
// before a configuration change, open a dialog of the windows. The defaults do nothing (and
// let a change go on); start-up fills the table with the windows' versions, tests with their
// own.
#pragma once
#include <windows.h>

struct UiHooks {
  // Draws main-window button id (1..26) as gMainButtons says.
  void (*DrawMainButton)(HWND window, int id);
  // Paints the client area while monitoring is not running; text (or none) under the title.
  void (*PaintIdleMainWindow)(HWND window, const char* text);
  // The menu command handler (the command id in the low word of id).
  void (*HandleMenuCommand)(int id, int code, HWND window);
  // While monitoring, asks whether to stop it so the configuration may change, and stops it on
  // Yes; true when the change may go on.
  bool (*ConfirmStopForConfigurationChange)(HWND owner);
  // The procedure of the Configuration dialog (125); none: the dialog is not opened.
  DLGPROC ConfigurationDlgProc;
  // The timed reference measurement: the trigger calibration dialog run modally for that many
  // seconds. Returns the dialog's result.
  INT_PTR (*RunTimedTriggerCalibration)(HWND window, int seconds);
  // Puts each command's key text behind its menu item text.
  void (*AddShortcutTextsToMenu)(HWND mainWindow);
  // 1 when the text may be part of a file or folder name (colon and backslash only with
  // pathsAllowed); else shows which character is refused and returns 0. None: 1.
  int (*ValidateFileNameText)(HWND owner, const char* text, int pathsAllowed);
};

extern UiHooks gUiHooks;

// Puts the defaults back into every entry.
void ResetUiHooks();
