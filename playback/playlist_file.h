// The entries of a playlist file, read straight from the file.
#pragma once

constexpr int PLAYLIST_TOKEN_SIZE = 2048;  // an entry path holds at most 2047 characters

// Called for each entry in file order with its number from 0; false ends the scan.
using PlaylistEntryVisitor = bool (*)(int index, const char* path, void* context);

// Visits the entries of the playlist file; the number of entries visited (0 when the file is
// empty, missing or cannot be opened).
int ScanPlaylistEntries(const char* file, PlaylistEntryVisitor visit, void* context);
