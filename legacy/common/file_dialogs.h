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
// A file to open with the filter of string id (its last character separates the fields),
// starting at path's folder and file name; true, with the path, when one was chosen. False
// when the string is missing.
bool BrowseForFileWithFilter(HWND owner, HINSTANCE instance, char* path, size_t size, UINT stringId);
