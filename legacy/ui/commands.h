// The menu command handler of the main window: every menu item, shortcut and most client-area
// buttons end here. Each group takes the ids it knows; other ids do nothing.
#pragma once
#include <windows.h>

// Only the low 16 bits of the command count.
void HandleMenuCommand(int command, LPARAM lParam, HWND window);

bool HandleMonitoringCommand(int id, HWND window);
bool HandleOptionCommand(int id, HWND window);
bool HandleDisplayCommand(int id, HWND window);
bool HandlePlayCommand(int id, HWND window);
