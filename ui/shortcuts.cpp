/*
 * Keeps the shortcuts as packed numbers in one movable block, gShortcuts, and derives from it the
 * main accelerator table, the key texts in the menu and the popup menu. A packed value combines a
 * command, a key number and flags for Ctrl, Shift, Alt and the popup. BuildDefaultShortcuts,
 * LoadShortcuts and StoreShortcutList change only the list, so BuildShortcutAccelerators and
 * AddShortcutTextsToMenu have to run afterwards for the change to show. Key names and virtual-key
 * codes come from the same string resources.
 */
#include "ui/shortcuts.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "playback/playlist_menu.h"
#include "resources/resource.h"
#include "ui/shortcut_section.h"
#include "ui/startup.h"

HGLOBAL gShortcuts;
HACCEL gMainAccelerators;
HACCEL gDialogAccelerators;

namespace {

constexpr int MENU_TEXT_SIZE = 512;
constexpr int DIALOG_ACCELERATOR_COUNT = 12;  // F1..F12 of the file-name prompt

void AppendText(char* text, size_t size, const char* more) {
  const size_t length = std::strlen(text);
  if (length + 1 < size) std::snprintf(text + length, size - length, "%s", more);
}

void AppendResourceText(char* text, size_t size, UINT id) {
  char more[64] = "";
  LoadStringA(gInstance, id, more, sizeof more);
  AppendText(text, size, more);
}

// Only the text is in the mask, so the item's command and state stay as they are.
void SetItemText(HMENU menu, int position, const char* text) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<char*>(text);
  SetMenuItemInfoA(menu, position, TRUE, &info);
}

// The command items of menu: their texts cut at the first tab, then the key text of their
// entry. An item whose command lost its entry loses its old key text too.
void AddShortcutTextsToItems(HMENU menu, int depth) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      // The menu bar is depth 0, so its menus and one level of submenus below them are handled;
      // anything deeper keeps its texts.
      if (depth < 2) AddShortcutTextsToItems(sub, depth + 1);
      continue;
    }
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & MF_SEPARATOR)) continue;
    char text[MENU_TEXT_SIZE];
    if (GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) <= 0) continue;
    const bool hadKeys = std::strchr(text, '\t') != nullptr;
    CutAtTab(text);
    const uint32_t value = FindShortcut(static_cast<int>(GetMenuItemID(menu, i)));
    if (value) {
      AppendShortcutKeyText(text, sizeof text, value);
    } else if (!hadKeys) {
      // Neither an entry nor an old key text: the item is already right and is not written. An
      // item "Open\tF5" without an entry goes on and becomes "Open".
      continue;
    }
    SetItemText(menu, i, text);
  }
}

}  // namespace

std::vector<uint32_t> ReadShortcutList() {
  std::vector<uint32_t> values;
  if (!gShortcuts) return values;
  auto* data = static_cast<const int32_t*>(GlobalLock(gShortcuts));
  if (!data) return values;
  // Element 0 is the count, so the values run from 1 to data[0] inclusive.
  for (int32_t i = 1; i <= data[0]; ++i) values.push_back(static_cast<uint32_t>(data[i]));
  GlobalUnlock(gShortcuts);
  return values;
}

void StoreShortcutList(const std::vector<uint32_t>& values) {
  // This empties the existing block, so the old list is gone from here on; if memory runs out in
  // the loop, the values stored so far remain.
  HGLOBAL list = CreateIntList(gShortcuts);
  if (!list) return;
  gShortcuts = list;
  for (uint32_t value : values)
    if (!AppendIntListItem(&gShortcuts, static_cast<int32_t>(value))) break;
}

void LoadShortcuts(const char* path, HWND mainWindow, int dialog) {
  IniDocument document;
  std::string error;
  // Any result but INI_FILE_OK keeps the current list.
  if (LoadIniFile(path, &document, &error) != INI_FILE_OK) return;
  std::vector<uint32_t> values;
  if (ReadShortcutSection(document, &values)) StoreShortcutList(values);
}

void WriteShortcuts(IniDocument& document) { WriteShortcutSection(document, ReadShortcutList()); }

int SaveShortcuts(const char* path, HWND mainWindow, int dialog) {
  IniDocument document;
  // The whole file is loaded first so that its other sections are written back along with the new
  // one.
  std::string error;
  // A file that cannot be read as an INI file is not replaced by the section alone.
  if (LoadIniFile(path, &document, &error) == INI_FILE_REFUSED) return 0;
  WriteShortcuts(document);
  return SaveIniFile(path, document, &error) ? 1 : 0;
}

void AppendShortcutKeyText(char* text, size_t size, uint32_t value) {
  AppendText(text, size, "\t");
  // The tab is already in place here, so a value without a key still ends in a tab with nothing
  // behind it.
  const int key = GetShortcutTableKey(value);
  if (key == KEY_NONE) return;
  if (value & SHORTCUT_CTRL) AppendResourceText(text, size, IDS_SHORTCUT_CTRL);
  if (value & SHORTCUT_SHIFT) AppendResourceText(text, size, IDS_SHORTCUT_SHIFT);
  if (value & SHORTCUT_ALT) AppendResourceText(text, size, IDS_SHORTCUT_ALT);
  char name[64];
  GetShortcutKeyName(key, name, sizeof name);
  AppendText(text, size, name);
}

void AppendPopupMarker(char* text, size_t size, uint32_t value) {
  AppendText(text, size, (value & SHORTCUT_POPUP) ? "\t*" : "\t");
}

void GetShortcutKeyName(int key, char* name, size_t size) {
  name[0] = 0;
  if (key < 0 || key >= SHORTCUT_KEY_COUNT) return;
  char text[64] = "";
  LoadStringA(gInstance, IDS_SHORTCUT_KEY_FIRST + key, text, sizeof text);
  // A key's string is its name, a bar and the hexadecimal virtual-key code: "A|41" would give "A"
  // here and 0x41 in GetShortcutKeyCode.
  text[std::strcspn(text, "|")] = 0;
  std::snprintf(name, size, "%s", text);
}

HGLOBAL CreateIntList(HGLOBAL list) {
  if (list) {
    // If the shrinking fails, the old block is still valid and large enough for the count, so it
    // is used on.
    HGLOBAL resized = GlobalReAlloc(list, sizeof(int32_t), GMEM_MOVEABLE);
    if (resized) list = resized;
  } else {
    list = GlobalAlloc(GMEM_MOVEABLE, sizeof(int32_t));
  }
  if (!list) return nullptr;
  auto* count = static_cast<int32_t*>(GlobalLock(list));
  if (count) {
    *count = 0;
    GlobalUnlock(list);
  }
  return list;
}

// Takes the address of the handle because growing the block may return another one. On failure the
// old list stays intact.
int AppendIntListItem(HGLOBAL* list, int32_t value) {
  if (!*list) return 0;
  auto* data = static_cast<int32_t*>(GlobalLock(*list));
  if (!data) return 0;
  int32_t count = data[0];
  // The block has to be unlocked before it is resized, since a locked one cannot move; data is
  // invalid from here until the next lock.
  GlobalUnlock(*list);
  // Room for the count, the old values and the new one: with 3 values the block grows from 4 to 5
  // integers and the new value goes to index 4.
  HGLOBAL grown = GlobalReAlloc(*list, sizeof(int32_t) * (count + 2), GMEM_MOVEABLE);
  if (!grown) return 0;
  *list = grown;
  data = static_cast<int32_t*>(GlobalLock(*list));
  data[0] = count + 1;
  data[count + 1] = value;
  GlobalUnlock(*list);
  return 1;
}

uint32_t FindShortcut(int command) {
  if (!gShortcuts) return 0;
  auto* data = static_cast<const int32_t*>(GlobalLock(gShortcuts));
  if (!data) return 0;
  uint32_t found = 0;
  for (int32_t i = 1; i <= data[0]; ++i) {
    uint32_t value = static_cast<uint32_t>(data[i]);
    // The command is cut to 16 bits like the stored one, and with several entries for a command
    // the earliest wins.
    if (GetShortcutCommand(value) == (command & 0xFFFF)) {
      found = value;
      break;
    }
  }
  GlobalUnlock(gShortcuts);
  return found;
}

void BuildDefaultShortcuts() {
  gShortcuts = CreateIntList(gShortcuts);
  for (int i = 0; i < DEFAULT_SHORTCUT_COUNT; ++i) {
    if (i == DEFAULT_SHORTCUTS_BEFORE_PLAYLIST_CLEAR) ClearPlaylistMenu();
    AppendIntListItem(&gShortcuts, static_cast<int32_t>(kDefaultShortcuts[i]));
  }
}

int GetShortcutKeyCode(int key) {
  // Numbers beyond the table name no key (not a key of the table's low bits).
  if (key <= KEY_NONE || key >= SHORTCUT_KEY_COUNT) return 0;
  char text[64];
  // A missing string, a missing bar and an unreadable code all end as 0, which callers take as no
  // key.
  if (!LoadStringA(gInstance, IDS_SHORTCUT_KEY_FIRST + key, text, sizeof text)) return 0;
  const char* bar = std::strchr(text, '|');
  unsigned code = 0;
  if (!bar || std::sscanf(bar + 1, "%x", &code) != 1) return 0;
  return static_cast<int>(code & 0xFF);
}

int GetTriggerKeyCode(int32_t stored) {
  // The limit is one below the table size because stored + 1 must still be a key number: 0 gives
  // key 1, the largest accepted value gives the last key.
  if (stored < 0 || stored >= SHORTCUT_KEY_COUNT - 1) return 0;
  return GetShortcutKeyCode(stored + 1);
}

void BuildShortcutAccelerators(HWND mainWindow) {
  // The old table goes first, so each early return below leaves gMainAccelerators null and not
  // pointing to a destroyed table.
  if (gMainAccelerators) DestroyAcceleratorTable(gMainAccelerators);
  gMainAccelerators = nullptr;
  if (!gShortcuts) return;
  auto* data = static_cast<const int32_t*>(GlobalLock(gShortcuts));
  if (!data) return;
  int count = data[0];
  // Sized for the whole list; skipped values only make used smaller than count.
  ACCEL* table = count > 0 ? new ACCEL[count] : nullptr;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t value = static_cast<uint32_t>(data[i + 1]);
    int key = GetShortcutKeyCode(GetShortcutKey(value));
    // A value with no valid key (hand-edited file) must not become an accelerator.
    if (key == 0) continue;
    // Makes the key field a virtual-key code; without this flag it would be taken as a character.
    BYTE flags = FVIRTKEY;
    if (value & SHORTCUT_ALT) flags |= FALT;
    if (value & SHORTCUT_CTRL) flags |= FCONTROL;
    if (value & SHORTCUT_SHIFT) flags |= FSHIFT;
    table[used++] = ACCEL{flags, static_cast<WORD>(key), GetShortcutCommand(value)};
  }
  GlobalUnlock(gShortcuts);
  // The call copies the entries, so the array can be deleted right after it. With no usable entry
  // there is no table.
  if (used > 0) gMainAccelerators = CreateAcceleratorTableA(table, used);
  delete[] table;
}

void CreateDialogAccelerators() {
  if (gDialogAccelerators) DestroyAcceleratorTable(gDialogAccelerators);
  ACCEL keys[DIALOG_ACCELERATOR_COUNT];
  for (int i = 0; i < DIALOG_ACCELERATOR_COUNT; ++i)
    keys[i] = ACCEL{FVIRTKEY, static_cast<WORD>(VK_F1 + i),
                    static_cast<WORD>(IDM_TEXT_MODULE_PROMPT_FIRST + i)};
  // This table is fixed and does not depend on gShortcuts, so a changed list needs no rebuild
  // here.
  gDialogAccelerators = CreateAcceleratorTableA(keys, DIALOG_ACCELERATOR_COUNT);
}

void AddShortcutTextsToMenu(HWND mainWindow) {
  if (HMENU menu = GetMenu(mainWindow)) AddShortcutTextsToItems(menu, 0);
}

// The caller owns the returned menu and has to destroy it. Null has two meanings: with a command
// set, run that command directly; with 0, no menu could be created.
HMENU BuildShortcutPopupMenu(HWND mainWindow, int* command) {
  *command = 0;
  HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  HMENU menu = GetMenu(mainWindow);
  int marked = 0;
  for (uint32_t value : ReadShortcutList()) {
    if (!(value & SHORTCUT_POPUP)) continue;
    char text[MENU_TEXT_SIZE] = "";
    // A command that is not in the main menu leaves the text empty but is still added.
    if (menu) GetMenuStringA(menu, GetShortcutCommand(value), text, sizeof text, MF_BYCOMMAND);
    CleanMenuText(text);
    AppendMenuA(popup, MF_STRING, GetShortcutCommand(value), text);
    // The first marked command is remembered in case it stays the only one.
    if (++marked == 1) *command = GetShortcutCommand(value);
  }
  // With two or more marked values the menu is returned and the remembered command reset to 0;
  // with none the menu is empty.
  if (marked == 1) {
    DestroyMenu(popup);
    return nullptr;
  }
  *command = 0;
  return popup;
}

void MoveMouseCursor(int dx, int dy) {
  POINT point;
  // If the position cannot be read, the pointer stays where it is.
  if (GetCursorPos(&point)) SetCursorPos(point.x + dx, point.y + dy);
}
