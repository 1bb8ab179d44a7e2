// The playlist: the modeless playlist window (dialog 143), its delay settings (dialog 148),
// the playlist file with the "Play playlist entry" menu items, and the playing of the entries
// one after another, in order or at random, with or without a delay between them.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// The pseudo-random source of the random order and the random delay (0..32767); tests put
// their own sequence in.
extern int (*gPlaylistRandom)();

// Opens the playlist window, or brings the open one to the front.
void OpenPlaylistWindow(HWND window);
INT_PTR CALLBACK PlaylistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// immediate 1: "Start", a double click, the start-up and the external play input; 0: timer 1
// found the output idle with no delay pending.
void PlayNextPlaylistEntry(int immediate);
// Timer 3: the delayed entry plays.
void PlayDelayedPlaylistEntry();
// The entry after the selected one (or a random one) becomes the selection; 0 when that ends
// the list without loop mode.
int SelectNextPlaylistEntry();
// Kills timer 3, clears the pending delay; 1 when the list holds exactly one entry, which is
// then selected.
int StopPlaylistTimer();
std::string GetSelectedPlaylistEntry();
// The delay of timer 3 in ms for the pseudo-random number r (used only with random delay).
unsigned PlaylistDelayMs(int r);

// Reads PlaylistFile into the menu (and, with fillWindow, into the window's list).
void LoadPlaylist(int fillWindow);
// Asks for a file name and writes the list into it.
void SavePlaylist();
void ClearPlaylistMenu();
// Entry n of PlaylistFile, straight from the file; 0 when there is none or it does not fit.
int GetPlaylistEntryPath(int n, char* path, size_t size);

INT_PTR CALLBACK DelaySettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
