// The rows of the playlist window's list view (1607) and the playlist file, log and order
// that work on them. Without a playlist window there are no rows.
#pragma once
#include <windows.h>

// Start times as the list shows them, by [Playlist] timestringformat and abstime.
void FormatPlaylistTime(float seconds, char* text);

void InitPlaylistColumns();
// Inserts a row at index (appends for index < 0) with the file's cells.
void AddPlaylistEntry(int index, const char* path);
void DeletePlaylistEntry(int index);
int GetPlaylistEntryCount();
// The first row selected or focused, 0 when none.
int GetSelectedPlaylistEntry();
void GetPlaylistEntryPathText(int index, char* path, int size);
void GetPlaylistStartText(int index, char* text, int size);
void SetPlaylistStartText(int index, const char* text);
// The start seconds a row keeps: from its start cell while there is one, else as loaded.
float GetPlaylistEntryStoredStart(int index);
void SetPlaylistEntryStart(int index, float seconds);
void RenumberPlaylist();
// CurrentEntry becomes the selected row; its path.
void TakeSelectedEntryPath(char* path, int size);
float GetEntryStartSeconds(int index);
float GetSelectedStartSeconds();
void ShowSelectedStartTime();
void ApplyStartTimeEdit();

// 1 when saved; a failed save is told and the old file stays.
int SavePlaylist(int saveAs);
// Appends the log line whether or not a playlist runs (WritePlaylistLog asks that first).
void WritePlaylistLogLine(int started);
int BrowseForPlaylistSave(HWND owner, char* path);
void ShufflePlaylist();
int StopPlaylistTimer();
