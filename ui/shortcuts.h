// Keyboard shortcuts: the counted list gShortcuts, the accelerator tables built from it and
// the menu texts that show the keys.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/default_shortcuts.h"

extern HGLOBAL gShortcuts;           // movable block: int32 count, then count packed values
extern HACCEL gMainAccelerators;     // the main window's table, built from gShortcuts
extern HACCEL gDialogAccelerators;   // F1..F12 of the file-name prompt

// Counted int lists in movable global memory (shared with other lists of the program).
// CreateIntList empties an existing block (or allocates one) and returns it, none when
// memory is short; AppendIntListItem returns 0 when the block cannot grow.
HGLOBAL CreateIntList(HGLOBAL list);
int AppendIntListItem(HGLOBAL* list, int32_t value);
// The first value whose low 16 bits equal those of the command, else 0.
uint32_t FindShortcut(int command);

// gShortcuts := the 53 default values; the Play menu's playlist entries are cleared
// between the 41st and the 42nd.
void BuildDefaultShortcuts();
// Virtual-key code of key number n (low 8 bits count); 0 for key 0 or an unknown key.
int GetShortcutKeyCode(int key);
// One accelerator per list entry; replaces gMainAccelerators.
void BuildShortcutAccelerators(HWND mainWindow);
// Deletes the playlist entry items 300, 301, ... from the last submenu of the Play menu.
void ClearPlaylistMenu();
// Puts each command's key text behind its menu item text.
void AddShortcutTextsToMenu(HWND mainWindow);
