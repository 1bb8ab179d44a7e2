// What the layers below the windows ask of them: redraw a button, run a menu command, ask
// before a configuration change, open a dialog of the windows. The defaults do nothing (and
// let a change go on); start-up fills the table with the windows' versions, tests with their
// own.
#pragma once
#include <windows.h>

#include <cstdint>

struct Configuration;
struct IniDocument;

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
  // Steps of a configuration load that live in the windows: the text module menu items and
  // the shortcuts of the file at path (keys, menu texts, accelerators); the main-window
  // buttons laid out again; the field services started as the settings say (the dXML record
  // window, the GPS receiver, the weather station); the paused state given to the active
  // channels.
  void (*ApplyLoadedMenusAndShortcuts)(HWND mainWindow, const char* path);
  void (*LayoutMainWindowButtons)(HWND mainWindow);
  void (*StartFieldServices)(HWND mainWindow);
  void (*SetActiveChannelsPaused)(int paused);
  // Writes the text modules and the shortcuts into a configuration document being saved;
  // none: the document keeps what the file held.
  void (*WriteMenuTextsAndShortcuts)(HWND mainWindow, IniDocument& document);
  // Before another configuration file is opened: the defaults of the preset into the record,
  // with what the windows show of them; after it was loaded, each channel's file number.
  void (*ApplyConfigurationDefaults)(Configuration* record, uint16_t preset);
  void (*LoadFileNumbers)();
  // Selects the main window's font into the DC and returns the font it replaced; none: the DC
  // keeps its font (null is returned).
  HFONT (*SelectMainFont)(HDC dc);
  // LOG comment text module 0..11 of the main menu into text (256 bytes): 1, or 0 with text
  // empty when it has none.
  int (*GetTextModule)(HWND mainWindow, char* text, int module);
};

extern UiHooks gUiHooks;

// Puts the defaults back into every entry.
void ResetUiHooks();
