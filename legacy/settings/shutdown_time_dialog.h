// Dialog 152 "Shut Down Time": the hour, the minute and whether the shut-down is on. The
// values are saved with the configuration.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ShutdownTimeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowShutdownTimeDialog(HWND window);
