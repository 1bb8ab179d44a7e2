// The "Play playlist entry" submenu of the Play menu: one item per playlist entry, command
// 300 + its number, text the path shortened to 32 characters.
#include "playback/playlist_menu.h"

#include "common/main_window_handle.h"
#include "common/paths.h"
#include "playback/playlist_file.h"
#include "resources/resource.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int PLAY_MENU_POSITION = 3;
constexpr int ENTRY_TEXT_LENGTH = 32;
constexpr int LAST_ENTRY_COMMAND = 999;

// The last submenu of the Play menu.
HMENU FindPlaylistEntryMenu() {
  HMENU play = GetSubMenu(GetMenu(gMainWindow), PLAY_MENU_POSITION);
  if (!play) return nullptr;
  for (int i = GetMenuItemCount(play) - 1; i >= 0; --i)
    if (HMENU entries = GetSubMenu(play, i)) return entries;
  return nullptr;
}

bool AppendEntryItem(int index, const char* path, float, void* context) {
  // Commands past 999 would fall into other ranges.
  if (IDM_PLAYLIST_ENTRY_FIRST + index > LAST_ENTRY_COMMAND) return false;
  char text[ENTRY_TEXT_LENGTH * 2 + 8];
  AbbreviatePath(path, text, sizeof text, ENTRY_TEXT_LENGTH);
  AppendMenuA(static_cast<HMENU>(context), MF_STRING, IDM_PLAYLIST_ENTRY_FIRST + index, text);
  return true;
}

}  // namespace

void ClearPlaylistMenu() {
  HMENU entries = FindPlaylistEntryMenu();
  if (!entries) return;
  for (int id = IDM_PLAYLIST_ENTRY_FIRST; DeleteMenu(entries, id, MF_BYCOMMAND); ++id) {
  }
}

int FillPlaylistMenu() {
  ClearPlaylistMenu();
  HMENU entries = FindPlaylistEntryMenu();
  if (!entries) return 0;
  return ScanPlaylistEntries(gPlaylistSettings.PlaylistFile, AppendEntryItem, entries);
}
