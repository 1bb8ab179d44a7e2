// Keyboard shortcuts and the popup menu of the main window, built from gShortcuts.
#pragma once
#include <windows.h>

void BuildDefaultShortcuts();
// [SHORTCUTS] of the file: the list read up to its first missing key; kept when "e0" is missing.
void LoadShortcuts(const char* file);
// The whole section [SHORTCUTS] is written anew.
void SaveShortcuts(const char* file);
// The key names behind a tab in the menu texts of every command with a shortcut.
void AddShortcutTextsToMenu(HWND window);
void BuildShortcutAccelerators(HWND window);
// The popup menu at a right click (client coordinates); one entry alone runs at once.
void ShowShortcutPopupMenu(HWND window, int x, int y);
// Dialog 129, "Short Cuts and Popup Menu".
void ShowShortcutsDialog(HWND window);
