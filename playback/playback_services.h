// Playback: the playback flags that other subsystems read; the playlist run-time state
// and the playback log paths are in settings/playback_records.h. Platform-free; the
// playback engine, playlists and windows are in playback_windows.h. The [Playlist] and [PlayMode] settings blocks are in
// settings/settings_blocks.h (gPlaylistSettings, gPlayModeSettings).
#pragma once
#include <cstdint>
#include "engine/playback_flags.h"
#include "settings/playback_records.h"
#include "settings/settings_blocks.h"

constexpr int PLAYBACK_OUTPUT_DEVICE = 8;  // DeviceState record of the playback output

extern int32_t gPauseButtonDown;        // playback paused (button 16)
extern int32_t gLoopButtonDown;         // loop button (17)
extern int32_t gButton3Down;
extern int32_t gLoopPlaying;            // loop mode in force for the file being played
extern int32_t gPlaybackMuted;          // refills use zero gains
extern int32_t gPlaybackGateClosed;     // the playlist gate holds playback silent

// The n-th (from 0) .wav entry of the playlist file into path; 1 when found.
int GetPlaylistEntryPath(int n, char* path);

// 1 when the file opens as a source: its format reads and its chunks walk as OpenPlaybackFile
// walks them. Shows nothing.
int IsReadableSourceFile(const char* path);
// Writes the test-signal line into the LOG of every active channel.
void LogTestSignalPlayback();

// Win32 only. HWND__ is the window type as windows.h declares it (HWND), so that includers
// need no windows.h.
struct HWND__;
// Starts playing gPlayFilePath on the playback output; 1 when it started.
int StartPlayback(HWND__* mainWindow, double startSeconds, double endSeconds);
