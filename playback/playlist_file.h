// Playlist files: the entries and their start times read straight from the file, and the
// written form.
#pragma once
#include <cstddef>

constexpr int PLAYLIST_TOKEN_SIZE = 2048;  // an entry path holds at most 2047 characters
constexpr int PLAYLIST_START_TEXT_SIZE = 64;  // a start token is read up to 63 characters

// Called for each entry in file order with its number from 0 and the start time read last
// before it (0 when none); false ends the scan.
using PlaylistEntryVisitor = bool (*)(int index, const char* path, float startSeconds,
                                      void* context);

// A dropped file that is opened as playlist: its name ends in ".txt" or ".TXT".
bool IsPlaylistTextFileName(const char* path);

// Visits the entries of the playlist file; the number of entries visited (0 when the file is
// empty, missing or cannot be opened).
int ScanPlaylistEntries(const char* file, PlaylistEntryVisitor visit, void* context);

// One row as it is saved: the start-time text (used only with a time table) and the path.
struct PlaylistFileRow {
  const char* StartText;
  const char* Path;
};

// Writes the rows, one line each ending in CR LF: with timetable "start TAB path", else the
// path. The rows go to a new file beside it that replaces the old one only when complete;
// false (and the old file as it was) when the new one cannot be written or put in place.
bool WritePlaylistFile(const char* file, const PlaylistFileRow* rows, int count, int timetable);
