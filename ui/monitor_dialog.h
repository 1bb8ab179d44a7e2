// The "Monitor" dialog (144): the acoustic monitor entry and voice messages of one channel and
// the frequency measurement kind. Rates and buffer length come from gEditConfig.
#pragma once
#include <windows.h>

// lParam: the channel (0..7); its device slot is the one gEditConfig gives it. OK stores into
// gMonitorSettings and gTrackFrequency and ends with 1; Cancel stores nothing and ends with 0.
INT_PTR CALLBACK MonitorSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the fields of the chosen mode and hides the others.
void UpdateMonitorControls(HWND dialog);
// Writes the decimated input rate of the chosen mode into "output rate :".
void ShowMonitorOutputRate(HWND dialog);
