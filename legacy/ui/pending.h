// The functions of the windows of tolvane_ines that later work builds, by the area that builds
// them. Until then pending.cpp holds stand-ins that do nothing, claim no success and lose
// nothing: the commands and messages that reach them simply have no effect yet. The stand-ins
// of the lower folders are in their own pending.h.
#pragma once
#include <windows.h>

// Keyboard shortcuts and the popup menu. SaveShortcuts leaves the file's [SHORTCUTS] as it is.
void BuildDefaultShortcuts();
void LoadShortcuts(const char* file);
void SaveShortcuts(const char* file);
void AddShortcutTextsToMenu(HWND window);
void BuildShortcutAccelerators(HWND window);
void ShowShortcutsDialog(HWND window);
void ShowShortcutPopupMenu(HWND window, int x, int y);

// Status bar, client-area buttons and readouts.
LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PlaceStatusBar(HWND statusBar, WPARAM sizeType, LPARAM clientSize);
void SetStatusText(HWND statusBar, int stringId);
void DrawMainButton(HWND window, int id);
void DrawChannelMarkTicks(HWND window, int y);
void HandleButtonMouse(HWND window, UINT message, int x, int y);

// Mouse interaction in the monitoring display.
void HandleMonitorDisplayMouse(HWND window, UINT message, int x, int y);

// Display drawing. SetUpMonitorDisplay stands in with the menu marks, the LOG-Files items and,
// while monitoring, the run's records (legacy/engine/monitor_records.h).
void SetUpMonitorDisplay(HWND window, int keep);
int LoadContrastFile();
void FreeDisplayMemory();
