// The status window's handle and its list, which alerts and reports reach from every layer.
#pragma once
#include <windows.h>

constexpr int STATUS_LIST_ID = 1145;

extern HWND gStatusWindow;  // 0 while closed

// The window's list, or null.
HWND GetStatusList();
