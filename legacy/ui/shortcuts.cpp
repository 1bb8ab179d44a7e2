/*
 * Keeps the main window's keyboard shortcuts. The menu's key texts, the accelerator table, the
 * popup menu and the edit dialog are all derived from the packed entries in gShortcuts. After that
 * list changes, AddShortcutTextsToMenu and BuildShortcutAccelerators have to run again, or menu
 * and keyboard keep the old keys. Loading checks commands against the main window's menu, so the
 * menu has to exist by then. The dialog edits values attached to its list box lines and replaces
 * gShortcuts only on OK.
 */
#include "legacy/ui/shortcuts.h"

#include <functional>
#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/ui/commands.h"
#include "legacy/ui/shortcut_list.h"
#include "resources/ines/display_resources.h"
#include "resources/ines/resource.h"

namespace {

constexpr char SECTION[] = "SHORTCUTS";
// Handed in as the default when reading a key, so that an absent key can be told from one with an
// empty value.
constexpr char MISSING[] = "\x01";
constexpr int MENU_TEXT_SIZE = 512;
// Counts the menu bar itself as the first level, so two levels of submenus below it are reached.
constexpr int MENU_DEPTH = 3;

std::string MenuItemText(HMENU menu, int position) {
  char text[MENU_TEXT_SIZE] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

// Every command item of the menu, depth levels deep, with its menu and position.
void WalkMenu(HMENU menu, int depth, const std::function<void(HMENU, int, int)>& visit) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    HMENU sub = GetSubMenu(menu, position);
    if (sub) {
      if (depth > 1) WalkMenu(sub, depth - 1, visit);
      continue;
    }
    const UINT id = GetMenuItemID(menu, position);
    // Separators report id 0 and items that open a submenu report -1; neither is a command.
    if (id != 0 && id != static_cast<UINT>(-1)) visit(menu, position, static_cast<int>(id));
  }
}

// Decides which saved entries survive loading. Without a main window or menu, only the playlist
// range is accepted.
bool MenuHoldsCommand(int command) {
  // The playlist entries come into the menu with the playlist.
  if (command >= IDM_PLAYLIST_ENTRY_FIRST && command <= IDM_PLAYLIST_ENTRY_LAST) return true;
  HMENU menu = gMainWindow ? GetMenu(gMainWindow) : nullptr;
  // GetMenuState gives -1 for an id that is not in the menu.
  return menu && command != 0 && GetMenuState(menu, static_cast<UINT>(command), MF_BYCOMMAND) != static_cast<UINT>(-1);
}

std::string CommandMenuText(HWND window, int command) {
  char text[MENU_TEXT_SIZE] = "";
  GetMenuStringA(GetMenu(window), static_cast<UINT>(command), text, sizeof text, MF_BYCOMMAND);
  std::string cleaned = text;
  CleanMenuText(&cleaned);
  return cleaned;
}

}  // namespace

// Has to run before LoadShortcuts, which leaves the list alone when the file holds no entries.
void BuildDefaultShortcuts() { gShortcuts = DefaultShortcuts(); }

void LoadShortcuts(const char* file) {
  const auto get = [file](const std::string& key, std::string* value) {
    char text[64];
    GetPrivateProfileStringA(SECTION, key.c_str(), MISSING, text, sizeof text, file);
    if (std::string(text) == MISSING) return false;
    *value = text;
    return true;
  };
  ReadShortcutList(get, MenuHoldsCommand, &gShortcuts);
}

void SaveShortcuts(const char* file) {
  // A null key deletes the whole section, so that a shorter list leaves no higher-numbered entries
  // of a longer one behind.
  WritePrivateProfileStringA(SECTION, nullptr, nullptr, file);
  for (size_t i = 0; i < gShortcuts.size(); ++i)
    WritePrivateProfileStringA(SECTION, ("e" + std::to_string(i)).c_str(), ShortcutValueText(gShortcuts[i]).c_str(),
                               file);
}

// Rewrites the part behind the tab in each command's menu text and leaves the "&" marks in place,
// so the menu's own access keys keep working.
void AddShortcutTextsToMenu(HWND window) {
  HMENU menu = GetMenu(window);
  if (!menu) return;
  WalkMenu(menu, MENU_DEPTH, [](HMENU owner, int position, int id) {
    const uint32_t value = FindShortcut(gShortcuts, id);
    std::string text = MenuItemText(owner, position);
    // A command whose shortcut went loses its key text.
    if (!value && text.find('\t') == std::string::npos) return;
    CutAtTab(&text);
    if (value) AppendShortcutKeyText(&text, value);
    // ModifyMenu replaces the item's state along with its text, so the check mark and greying are
    // read first and passed back in.
    const UINT state = GetMenuState(owner, static_cast<UINT>(position), MF_BYPOSITION);
    ModifyMenuA(owner, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED)),
                static_cast<UINT_PTR>(id), text.c_str());
  });
  // Changes to a menu bar show up only once it is redrawn.
  DrawMenuBar(window);
}

// Replaces the accelerator table as a whole. The old one is destroyed first so that its handle is
// not lost, and an empty list leaves gMainAccelerators null.
void BuildShortcutAccelerators(HWND) {
  if (gMainAccelerators) DestroyAcceleratorTable(gMainAccelerators);
  gMainAccelerators = nullptr;
  std::vector<ACCEL> table;
  for (uint32_t value : gShortcuts) {
    ACCEL entry{};
    // FVIRTKEY makes the key a virtual-key code instead of a character; the Shift, Ctrl and Alt
    // flags need it.
    entry.fVirt = FVIRTKEY;
    if (value & SHORTCUT_ALT) entry.fVirt |= FALT;
    if (value & SHORTCUT_CTRL) entry.fVirt |= FCONTROL;
    if (value & SHORTCUT_SHIFT) entry.fVirt |= FSHIFT;
    entry.key = static_cast<WORD>(GetShortcutKeyCode(ShortcutKey(value)));
    entry.cmd = static_cast<WORD>(ShortcutCommand(value));
    table.push_back(entry);
  }
  if (!table.empty()) gMainAccelerators = CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
}

// x and y are client coordinates of the window. Entries flagged for the popup are offered in list
// order; a single one runs at once without a menu.
void ShowShortcutPopupMenu(HWND window, int x, int y) {
  std::vector<int> commands;
  for (uint32_t value : gShortcuts)
    if (value & SHORTCUT_POPUP) commands.push_back(ShortcutCommand(value));
  if (commands.empty()) return;
  if (commands.size() == 1) {
    HandleMenuCommand(commands[0], 0, window);
    return;
  }
  HMENU popup = CreatePopupMenu();
  for (int command : commands)
    AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(command), CommandMenuText(window, command).c_str());
  POINT point = {x, y};
  ClientToScreen(window, &point);
  // Without TPM_RETURNCMD the choice reaches the window as an ordinary WM_COMMAND, so nothing is
  // read from the result and the menu can be destroyed right after.
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, window, nullptr);
  DestroyMenu(popup);
}

namespace {

constexpr int SHORTCUTS_HELP_CONTEXT = 9010;
constexpr char PATH_SEPARATOR[] = " > ";

// Selected is the line whose value the controls currently show, or negative when there is none.
struct ShortcutDialogState {
  HWND Owner;
  int Selected;
};

std::string CleanText(HMENU menu, int position) {
  std::string text = MenuItemText(menu, position);
  CleanMenuText(&text);
  return text;
}

// One line per command item, three levels deep, with its menu path.
void AddMenuLines(HWND list, HMENU menu, const std::string& path, int depth) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const std::string name = path.empty() ? CleanText(menu, position) : path + PATH_SEPARATOR + CleanText(menu, position);
    HMENU sub = GetSubMenu(menu, position);
    if (sub) {
      if (depth > 1) AddMenuLines(list, sub, name, depth - 1);
      continue;
    }
    const UINT id = GetMenuItemID(menu, position);
    // Items directly on the menu bar have no path and are left out along with separators.
    if (id == 0 || id == static_cast<UINT>(-1) || path.empty()) continue;
    uint32_t value = FindShortcut(gShortcuts, static_cast<int>(id));
    // A command without a shortcut gets its bare id: key 0 and no flags. Each line thus carries
    // its command, which ReadControlsInto relies on.
    if (!value) value = id;
    std::string text = name;
    AppendShortcutKeyText(&text, value);
    AppendPopupMarker(&text, value);
    const LRESULT line = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The value goes to the index LB_ADDSTRING returned, since a sorting list box need not add at
    // the end.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(value));
  }
}

uint32_t LineValue(HWND dialog, int line) {
  return static_cast<uint32_t>(SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
}

void ShowLineValue(HWND dialog, uint32_t value) {
  SendDlgItemMessageA(dialog, IDC_SHORTCUT_KEY, CB_SETCURSEL, static_cast<WPARAM>(ShortcutKey(value)), 0);
  CheckDlgButton(dialog, IDC_SHORTCUT_POPUP, (value & SHORTCUT_POPUP) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SHORTCUT_ALT, (value & SHORTCUT_ALT) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SHORTCUT_CTRL, (value & SHORTCUT_CTRL) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SHORTCUT_SHIFT, (value & SHORTCUT_SHIFT) ? BST_CHECKED : BST_UNCHECKED);
}

// Packs the controls into the value of the given line. The command id is taken from the line's old
// value, as no control shows it; the line's text stays unchanged until RebuildLineText runs.
void ReadControlsInto(HWND dialog, int line) {
  if (line < 0) return;
  LRESULT key = SendDlgItemMessageA(dialog, IDC_SHORTCUT_KEY, CB_GETCURSEL, 0, 0);
  // With nothing selected the combo box reports a negative index, which is treated as no key.
  if (key < 0) key = 0;
  uint32_t value = PackShortcut(ShortcutCommand(LineValue(dialog, line)), static_cast<int>(key));
  if (IsDlgButtonChecked(dialog, IDC_SHORTCUT_SHIFT)) value |= SHORTCUT_SHIFT;
  if (IsDlgButtonChecked(dialog, IDC_SHORTCUT_CTRL)) value |= SHORTCUT_CTRL;
  if (IsDlgButtonChecked(dialog, IDC_SHORTCUT_ALT)) value |= SHORTCUT_ALT;
  if (IsDlgButtonChecked(dialog, IDC_SHORTCUT_POPUP)) value |= SHORTCUT_POPUP;
  SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(value));
}

// A list box cannot change a line's text in place, so the line is deleted and inserted again. That
// loses its value and the selection, so the value is read beforehand and both are restored.
void RebuildLineText(HWND dialog, int line) {
  HWND list = GetDlgItem(dialog, IDC_SHORTCUT_LIST);
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  if (length < 0) return;
  // The extra character makes room for the terminating zero that LB_GETTEXT writes; the resize
  // below removes it again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  const size_t cut = text.find_first_of("\t|");
  if (cut != std::string::npos) text.erase(cut);
  std::string cleaned;
  for (char c : text)
    if (c != '&') cleaned += c;
  const uint32_t value = LineValue(dialog, line);
  AppendShortcutKeyText(&cleaned, value);
  AppendPopupMarker(&cleaned, value);
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(cleaned.c_str()));
  SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(value));
  // Selecting by message sends no LBN_SELCHANGE, so this does not set off the dialog's selection
  // handling.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

void InitShortcutsDialog(HWND dialog, ShortcutDialogState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  HWND list = GetDlgItem(dialog, IDC_SHORTCUT_LIST);
  // One tab stop for the key text and one for the popup marker.
  int stops[] = {350, 415};
  SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  HMENU menu = GetMenu(state->Owner);
  if (menu) AddMenuLines(list, menu, "", MENU_DEPTH);
  // ShowLineValue and ReadControlsInto use the combo box index as the key number, so the names are
  // added in key order.
  for (int key = 0; key < SHORTCUT_KEY_COUNT; ++key)
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_KEY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShortcutKeyName(key).c_str()));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  state->Selected = 0;
  ShowLineValue(dialog, LineValue(dialog, 0));
}

void FinishShortcutsDialog(HWND dialog, ShortcutDialogState* state) {
  // Takes over the controls of the current line before the lines are collected.
  ReadControlsInto(dialog, state->Selected);
  const int lines = static_cast<int>(SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_GETCOUNT, 0, 0));
  ShortcutList list;
  for (int line = 0; line < lines; ++line) {
    const uint32_t value = LineValue(dialog, line);
    // Keeps lines that have a key or any flag. A bare id such as 102 gives 0 here and is dropped;
    // 34799718 (Ctrl+S on 102) gives 531 and stays.
    if (value >> 16) list.push_back(value);
  }
  gShortcuts = list;
  AddShortcutTextsToMenu(state->Owner);
  BuildShortcutAccelerators(state->Owner);
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ShortcutsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ShortcutDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      InitShortcutsDialog(dialog, reinterpret_cast<ShortcutDialogState*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Controls can send notifications before WM_INITDIALOG has stored the state.
      if (!state) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          FinishShortcutsDialog(dialog, state);
          return TRUE;
        case IDCANCEL:
          // The edits live only in the list box, so closing the dialog discards them.
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, SHORTCUTS_HELP_CONTEXT);
          return TRUE;
        case IDC_SHORTCUT_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            // The controls still show the previous line here, so they are stored there before
            // Selected moves on and they are refilled.
            ReadControlsInto(dialog, state->Selected);
            state->Selected = static_cast<int>(SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_GETCURSEL, 0, 0));
            if (state->Selected >= 0) ShowLineValue(dialog, LineValue(dialog, state->Selected));
          }
          return TRUE;
        case IDC_SHORTCUT_KEY:
          // The combo box also reports events such as opening its list; only a changed selection
          // edits the line.
          if (HIWORD(wParam) != CBN_SELCHANGE) return TRUE;
          [[fallthrough]];
        case IDC_SHORTCUT_CTRL:
        case IDC_SHORTCUT_SHIFT:
        case IDC_SHORTCUT_ALT:
        case IDC_SHORTCUT_POPUP:
          if (state->Selected >= 0) {
            ReadControlsInto(dialog, state->Selected);
            RebuildLineText(dialog, state->Selected);
          }
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

void ShowShortcutsDialog(HWND window) {
  // The state can live on the stack because DialogBoxParam returns only after the dialog has
  // closed.
  ShortcutDialogState state{window, -1};
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_SHORTCUTS), window, ShortcutsDlgProc, reinterpret_cast<LPARAM>(&state));
}
