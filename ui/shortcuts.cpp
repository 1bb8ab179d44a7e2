#include "ui/shortcuts.h"

#include <cstdio>
#include <cstring>

#include "resources/resource.h"
#include "ui/startup.h"

HGLOBAL gShortcuts;
HACCEL gMainAccelerators;
HACCEL gDialogAccelerators;

namespace {

constexpr int PLAY_MENU_POSITION = 3;

}  // namespace

HGLOBAL CreateIntList(HGLOBAL list) {
  if (list) {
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

int AppendIntListItem(HGLOBAL* list, int32_t value) {
  if (!*list) return 0;
  auto* data = static_cast<int32_t*>(GlobalLock(*list));
  if (!data) return 0;
  int32_t count = data[0];
  GlobalUnlock(*list);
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
  key &= 0xFF;
  if (key == KEY_NONE || key >= SHORTCUT_KEY_COUNT) return 0;
  char text[64];
  if (!LoadStringA(gInstance, IDS_SHORTCUT_KEY_FIRST + key, text, sizeof text)) return 0;
  const char* bar = std::strchr(text, '|');
  unsigned code = 0;
  if (!bar || std::sscanf(bar + 1, "%x", &code) != 1) return 0;
  return static_cast<int>(code & 0xFF);
}

void BuildShortcutAccelerators(HWND mainWindow) {
  if (gMainAccelerators) DestroyAcceleratorTable(gMainAccelerators);
  gMainAccelerators = nullptr;
  if (!gShortcuts) return;
  auto* data = static_cast<const int32_t*>(GlobalLock(gShortcuts));
  if (!data) return;
  int count = data[0];
  ACCEL* table = count > 0 ? new ACCEL[count] : nullptr;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t value = static_cast<uint32_t>(data[i + 1]);
    int key = GetShortcutKeyCode(GetShortcutKey(value));
    // A value with no valid key (hand-edited file) must not become an accelerator.
    if (key == 0) continue;
    BYTE flags = FVIRTKEY;
    if (value & SHORTCUT_ALT) flags |= FALT;
    if (value & SHORTCUT_CTRL) flags |= FCONTROL;
    if (value & SHORTCUT_SHIFT) flags |= FSHIFT;
    table[used++] = ACCEL{flags, static_cast<WORD>(key), GetShortcutCommand(value)};
  }
  GlobalUnlock(gShortcuts);
  if (used > 0) gMainAccelerators = CreateAcceleratorTableA(table, used);
  delete[] table;
}

void ClearPlaylistMenu() {
  HMENU play = GetSubMenu(GetMenu(gMainWindow), PLAY_MENU_POSITION);
  if (!play) return;
  HMENU entries = nullptr;
  for (int i = GetMenuItemCount(play) - 1; i >= 0 && !entries; --i) entries = GetSubMenu(play, i);
  if (!entries) return;
  for (int id = IDM_PLAYLIST_ENTRY_FIRST; DeleteMenu(entries, id, MF_BYCOMMAND); ++id) {
  }
}
