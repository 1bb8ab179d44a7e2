// Keyboard shortcuts: the counted list gShortcuts, the accelerator tables built from it and
// the menu texts that show the keys.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/ini_file.h"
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
// Virtual-key code of key number n; 0 for key 0 and for numbers beyond the key table.
int GetShortcutKeyCode(int key);
// The virtual-key code of a [triggerkeycodes] value: it counts from the key table's "A" entry
// (stored + 1 is the key number); 0 for values beyond the table.
int GetTriggerKeyCode(int32_t stored);
// The display name of key number n (its string before "|"); "" beyond the table.
void GetShortcutKeyName(int key, char* name, size_t size);
// One accelerator per list entry; replaces gMainAccelerators.
void BuildShortcutAccelerators(HWND mainWindow);
// Puts each command's key text behind its menu item text.
void AddShortcutTextsToMenu(HWND mainWindow);

// A copy of gShortcuts in list order, and gShortcuts := values.
std::vector<uint32_t> ReadShortcutList();
void StoreShortcutList(const std::vector<uint32_t>& values);

// [SHORTCUTS] of the configuration file replaces the list; without "e0" the list stays.
void LoadShortcuts(const char* path, HWND mainWindow, int dialog);
// The list as the document's [SHORTCUTS] section (none for an empty list).
void WriteShortcuts(IniDocument& document);
// The same into the file itself; 0 when the file cannot be read or written.
int SaveShortcuts(const char* path, HWND mainWindow, int dialog);

// A tab, then for a value with a key "Ctrl+", "Shift+", "Alt+" as set and the key's name.
void AppendShortcutKeyText(char* text, size_t size, uint32_t value);
// A tab, then "*" for a value marked for the popup menu.
void AppendPopupMarker(char* text, size_t size, uint32_t value);
// The file-name prompt's table: F1..F12 for 1666..1677; replaces gDialogAccelerators.
void CreateDialogAccelerators();

// The commands marked for the popup menu with their menu texts; with exactly one, no menu and
// its command in *command (0 otherwise).
HMENU BuildShortcutPopupMenu(HWND mainWindow, int* command);
// Moves the mouse pointer by dx, dy screen pixels.
void MoveMouseCursor(int dx, int dy);
