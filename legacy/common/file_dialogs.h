// The small file dialogs of tolvane_ines. Each writes into the caller's buffer of size
// characters only when the user chose something.
#pragma once
#include <windows.h>

#include <cstddef>

// A folder, chosen through a save dialog titled "Select Directory"; written without its
// trailing backslash.
void BrowseForFolder(HWND owner, char* folder, size_t size);
// A WAV file to open, starting in the folder of path; true when one was chosen.
bool BrowseForOpenFile(HWND owner, char* path, size_t size);
// A playlist file to save, starting in the folder of path; true when one was chosen.
bool BrowseForPlaylistSave(HWND owner, char* path, size_t size);
