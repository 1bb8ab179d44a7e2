// Playback and the playlist of tolvane_ines, which later work builds. Until then pending.cpp
// holds stand-ins that do nothing, claim no success and lose nothing.
#pragma once
#include <windows.h>

#include <cstddef>

int StartPlayback(HWND window);
void StopPlayback(HWND window);
void ReleasePlayButton(HWND window);
int ShowPlaybackOutputDeviceDialog(HWND owner);
void ShowPlaybackSettingsDialog(HWND window);
void OpenPlaylistWindow(HWND window);
void LoadPlaylist(int fillWindow);
void ClearPlaylistMenu();
int GetPlaylistEntryPath(int entry, char* path, size_t size);
void PlayNextPlaylistEntry(int immediate);
void PlayDelayedPlaylistEntry();
void DrawLevelMeter(HWND window, int x, int y, int slot, int value, int clear);
