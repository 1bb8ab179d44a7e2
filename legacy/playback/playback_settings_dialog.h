// The playback settings dialog (145): what the Play button plays, the automatic echo, no
// triggering while a file plays, and the external play input.
#pragma once
#include <windows.h>

INT_PTR CALLBACK PlaybackSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowPlaybackSettingsDialog(HWND window);
