// Dialog 129 "Short Cuts and Popup Menu": a key and a popup mark for every menu command.
#pragma once
#include <windows.h>

// The parameter is the main window, whose menu gives the rows; OK replaces gShortcuts and
// rebuilds the menu texts and the accelerators, and ends with 1; Cancel ends with 0.
INT_PTR CALLBACK ShortcutsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The menu command: the dialog over the main window.
void EditShortcuts(HWND window);
