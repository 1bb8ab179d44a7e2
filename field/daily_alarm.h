// What the daily alarm actions and the e-mail reports share beyond field_windows.h: the test
// signal playback, the status file and the signal level e-mail settings dialog.
#pragma once
#include <windows.h>

#include <cstdint>

// Plays a test signal file through the sound-card output device (index), restoring the play
// file path and the playback output's type and device afterwards. StartPlayback's result.
int PlayTestSignal(HWND window, const char* path, uint8_t device);

// With the status window on (bStatus), writes its list with the column headers as text to
// the base directory's "status.txt"; 1 when written.
int WriteStatusListFile(HWND owner);

// Dialog 163 "Daily Alarm Actions", modal, with its spin buttons' class registered first.
INT_PTR RunDailyAlarmActionsDialog(HWND owner);

// Dialog 1919 "Email signal level settings", opened by the daily alarm dialog.
INT_PTR CALLBACK EmailSignalLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
