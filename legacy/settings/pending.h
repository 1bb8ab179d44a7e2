// The settings dialogs of tolvane_ines that later work builds. Until then pending.cpp holds
// stand-ins that do nothing, claim no success and lose nothing.
#pragma once
#include <windows.h>

// The shut-down time.
void ShowShutdownTimeDialog(HWND window);
