// The main window procedure of tolvane_ines and its message handlers.
#pragma once
#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The status-bar text of a highlighted menu item, shown only when it changes.
void ShowMenuItemHelp(int commandId);
// The first dropped file (any type) is played.
void HandleDroppedFiles(HWND window, HDROP drop);
// The whole window laid out and drawn again, with its menu marks.
void RepaintMainWindow(HWND window);
