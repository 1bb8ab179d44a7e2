// The output device dialog (140): the sound card a WAV file plays through and its rate, for
// the playback output and, from the Configuration dialog, for a WAV file input slot (which may
// also have no output and run as fast as possible).
#pragma once
#include <windows.h>

// Play > Device...: edits slot 10 on a copy of gConfig; on OK only the output fields of the
// slot go back, so that file numbers advanced by recordings meanwhile stay.
int ShowPlaybackOutputDeviceDialog(HWND owner);
// Runs dialog 140 on gEditConfig for gSelectedDeviceSlot; 1 on OK.
int RunOutputDeviceDialog(HWND owner, int allowNoOutput);
INT_PTR CALLBACK OutputDeviceSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
