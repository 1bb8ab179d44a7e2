/*
 * Fills a list box with one row per menu command of the main window and lets the user give each a
 * key, modifiers and a popup mark. The state being edited lives in the list box: a row's item data
 * packs the command in the low 16 bits and the key and flags above them. The controls show one row
 * at a time, and their value goes back into that row before another is shown. Nothing outside the
 * dialog changes until OK collects the rows, stores the new list and rebuilds menu texts and
 * accelerators, so Cancel needs no undo.
 */
#include "ui/shortcuts_dialog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/help_pages.h"
#include "common/text.h"
#include "resources/resource.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"

namespace {

constexpr int ROW_TEXT_SIZE = 1024;
constexpr int MENU_TEXT_SIZE = 512;
constexpr int LIST_TAB_STOPS[] = {350, 415};  // the "Short Cut" and "Popup" columns
// A row whose value is above this has a key, a modifier or the popup mark.
constexpr uint32_t BARE_COMMAND_LIMIT = 0xFFFF;

// Kept from WM_INITDIALOG because OnOk receives only the dialog handle.
HWND gShortcutsMainWindow;  // the window whose menu the open dialog edits

LRESULT List(HWND dialog, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, IDC_SC_LIST, message, wParam, lParam);
}

// The row the controls currently describe, held in the dialog's user slot. It is kept apart from
// the list selection because that has already moved on when LBN_SELCHANGE arrives.
int GetShownRow(HWND dialog) { return static_cast<int>(GetWindowLongPtrA(dialog, DWLP_USER)); }
void SetShownRow(HWND dialog, int row) { SetWindowLongPtrA(dialog, DWLP_USER, row); }

// Pass an existing row: LB_ERR would come back as 0xFFFFFFFF and look like a value with a key and
// marks set.
uint32_t GetRowValue(HWND dialog, int row) {
  return static_cast<uint32_t>(List(dialog, LB_GETITEMDATA, row));
}

// Appends in place. An empty path takes the title without a separator, and a title too long for
// the buffer is cut rather than written past its end.
void AppendPath(char* path, size_t size, const char* title) {
  const size_t length = std::strlen(path);
  if (length > 0 && length + 1 < size) {
    char separator[16] = "";
    LoadStringA(gInstance, IDS_MENU_PATH_SEPARATOR, separator, sizeof separator);
    std::snprintf(path + length, size - length, "%s", separator);
  }
  const size_t now = std::strlen(path);
  if (now + 1 < size) std::snprintf(path + now, size - now, "%s", title);
}

// The row's whole text: its menu path, the key text and the popup mark of the value.
void FormatRow(const char* path, uint32_t value, char* text, size_t size) {
  std::snprintf(text, size, "%s", path);
  AppendShortcutKeyText(text, size, value);
  AppendPopupMarker(text, size, value);
}

// A command without a shortcut gets its bare number as value, so it can still be edited: command
// 300 gives 0x0000012C, which stays under BARE_COMMAND_LIMIT and is left out on OK unless a key or
// mark is added.
void AddRow(HWND dialog, const char* path, UINT command) {
  uint32_t value = FindShortcut(static_cast<int>(command));
  if (!value) value = command & 0xFFFF;
  char text[ROW_TEXT_SIZE];
  FormatRow(path, value, text, sizeof text);
  const LRESULT row = List(dialog, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // The value goes to the index LB_ADDSTRING returned; a negative result means that no row was
  // made.
  if (row >= 0) List(dialog, LB_SETITEMDATA, row, value);
}

void GetCleanText(HMENU menu, UINT item, UINT flags, char* text, size_t size) {
  // Leaves an empty text when the menu call finds no string.
  text[0] = 0;
  GetMenuStringA(menu, item, text, static_cast<int>(size), flags);
  CleanMenuText(text);
}

// Command items give rows; submenus are entered while depth allows, separators skipped.
void AddMenuRows(HWND dialog, HMENU mainMenu, HMENU menu, const char* path, int depth) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[MENU_TEXT_SIZE];
    char itemPath[ROW_TEXT_SIZE];
    if (HMENU sub = GetSubMenu(menu, i)) {
      // OnInitDialog starts at depth 1, so a top-level menu and its direct submenus give rows,
      // while anything nested deeper is skipped.
      if (depth >= 2) continue;
      GetCleanText(menu, i, MF_BYPOSITION, text, sizeof text);
      std::snprintf(itemPath, sizeof itemPath, "%s", path);
      AppendPath(itemPath, sizeof itemPath, text);
      AddMenuRows(dialog, mainMenu, sub, itemPath, depth + 1);
      continue;
    }
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & MF_SEPARATOR)) continue;
    const UINT command = GetMenuItemID(menu, i);
    // The text is looked up by command from the menu bar down, while the state and the command
    // number come from the position in this submenu.
    GetCleanText(mainMenu, command, MF_BYCOMMAND, text, sizeof text);
    std::snprintf(itemPath, sizeof itemPath, "%s", path);
    AppendPath(itemPath, sizeof itemPath, text);
    AddRow(dialog, itemPath, command);
  }
}

void ShowShortcutControls(HWND dialog, uint32_t value) {
  SendDlgItemMessageA(dialog, IDC_SC_KEY, CB_SETCURSEL, GetShortcutTableKey(value), 0);
  CheckDlgButton(dialog, IDC_SC_POPUP, (value & SHORTCUT_POPUP) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SC_ALT, (value & SHORTCUT_ALT) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SC_CTRL, (value & SHORTCUT_CTRL) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SC_SHIFT, (value & SHORTCUT_SHIFT) ? BST_CHECKED : BST_UNCHECKED);
}

// Rebuilds the row's value from the controls, keeping only its command. With command 0x0123 and
// key position 5 the result is 0x00050123, plus the flags of the checked boxes. A row out of range
// is ignored, which covers an empty list.
void ReadShortcutControls(HWND dialog, int row) {
  if (row < 0 || row >= List(dialog, LB_GETCOUNT)) return;
  LRESULT key = SendDlgItemMessageA(dialog, IDC_SC_KEY, CB_GETCURSEL, 0, 0);
  // No selection in the key list counts as no key.
  if (key < 0 || key >= SHORTCUT_KEY_COUNT) key = KEY_NONE;
  uint32_t value = GetShortcutCommand(GetRowValue(dialog, row));
  value |= static_cast<uint32_t>(key) << 16;
  if (IsDlgButtonChecked(dialog, IDC_SC_SHIFT) == BST_CHECKED) value |= SHORTCUT_SHIFT;
  if (IsDlgButtonChecked(dialog, IDC_SC_CTRL) == BST_CHECKED) value |= SHORTCUT_CTRL;
  if (IsDlgButtonChecked(dialog, IDC_SC_ALT) == BST_CHECKED) value |= SHORTCUT_ALT;
  if (IsDlgButtonChecked(dialog, IDC_SC_POPUP) == BST_CHECKED) value |= SHORTCUT_POPUP;
  List(dialog, LB_SETITEMDATA, row, value);
}

void OnInitDialog(HWND dialog, HWND mainWindow) {
  gShortcutsMainWindow = mainWindow;
  List(dialog, LB_RESETCONTENT);
  List(dialog, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(LIST_TAB_STOPS));
  if (HMENU menu = GetMenu(mainWindow)) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      HMENU sub = GetSubMenu(menu, i);
      // An entry of the menu bar that opens no submenu gives no row.
      if (!sub) continue;
      char title[MENU_TEXT_SIZE];
      GetCleanText(menu, i, MF_BYPOSITION, title, sizeof title);
      AddMenuRows(dialog, menu, sub, title, 1);
    }
  }
  // The names go in by key number because the list position is later read back as the key; a
  // sorted list would break that.
  for (int key = 0; key < SHORTCUT_KEY_COUNT; ++key) {
    char name[64];
    GetShortcutKeyName(key, name, sizeof name);
    SendDlgItemMessageA(dialog, IDC_SC_KEY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  List(dialog, LB_SETCURSEL, 0);
  SetShownRow(dialog, 0);
  if (List(dialog, LB_GETCOUNT) > 0) ShowShortcutControls(dialog, GetRowValue(dialog, 0));
}

// The order matters: the controls are saved to the row they still describe, and only then is the
// new row remembered and shown. Setting the controls from code sends no BN_CLICKED or
// CBN_SELCHANGE, so this does not run OnControlChanged.
void OnRowSelected(HWND dialog) {
  ReadShortcutControls(dialog, GetShownRow(dialog));
  const int row = static_cast<int>(List(dialog, LB_GETCURSEL));
  if (row < 0) return;
  SetShownRow(dialog, row);
  ShowShortcutControls(dialog, GetRowValue(dialog, row));
}

// The selected row takes the controls' value and shows it in its text.
void OnControlChanged(HWND dialog) {
  const int row = GetShownRow(dialog);
  if (row < 0 || row >= List(dialog, LB_GETCOUNT)) return;
  ReadShortcutControls(dialog, row);
  const uint32_t value = GetRowValue(dialog, row);
  // LB_GETTEXT takes no buffer size, so the length is checked first. It excludes the terminator:
  // 1023 characters fit, 1024 do not.
  if (List(dialog, LB_GETTEXTLEN, row) >= ROW_TEXT_SIZE) return;
  char path[ROW_TEXT_SIZE] = "";
  List(dialog, LB_GETTEXT, row, reinterpret_cast<LPARAM>(path));
  // Leaves the menu path alone, since FormatRow appends the key text and popup mark anew.
  CutAtTab(path);
  char text[ROW_TEXT_SIZE];
  FormatRow(path, value, text, sizeof text);
  // A list box cannot change a row's text, so the row is replaced at the same index. Deleting it
  // also drops its item data and the selection, hence the two calls after the insertion.
  List(dialog, LB_DELETESTRING, row);
  List(dialog, LB_INSERTSTRING, row, reinterpret_cast<LPARAM>(text));
  List(dialog, LB_SETITEMDATA, row, value);
  List(dialog, LB_SETCURSEL, row);
}

void OnOk(HWND dialog) {
  // Takes in the controls of the shown row once more before the rows are collected.
  ReadShortcutControls(dialog, GetShownRow(dialog));
  std::vector<uint32_t> values;
  const int rows = static_cast<int>(List(dialog, LB_GETCOUNT));
  for (int row = 0; row < rows; ++row) {
    const uint32_t value = GetRowValue(dialog, row);
    if (value > BARE_COMMAND_LIMIT) values.push_back(value);
  }
  // Must come before the two rebuilding calls, which are given the window but not the list.
  StoreShortcutList(values);
  AddShortcutTextsToMenu(gShortcutsMainWindow);
  BuildShortcutAccelerators(gShortcutsMainWindow);
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK ShortcutsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SC_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) OnRowSelected(dialog);
          return TRUE;
        case IDC_SC_POPUP:
        case IDC_SC_CTRL:
        case IDC_SC_SHIFT:
        case IDC_SC_ALT:
          if (HIWORD(wParam) == BN_CLICKED) OnControlChanged(dialog);
          return TRUE;
        case IDC_SC_KEY:
          if (HIWORD(wParam) == CBN_SELCHANGE) OnControlChanged(dialog);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "keyboard_shortcuts_and_popup_menu");
          return TRUE;
        case IDOK:
          OnOk(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The window is passed twice: as the owner, which is disabled while the dialog is open, and as the
// parameter that WM_INITDIALOG hands to OnInitDialog.
void EditShortcuts(HWND window) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_SHORTCUTS), window, ShortcutsDlgProc,
                  reinterpret_cast<LPARAM>(window));
}
