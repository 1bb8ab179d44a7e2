// Playback: the playlist run-time state, the playback flags and paths that other
// subsystems read. Platform-free; the playback engine, playlists and windows are
// in playback_windows.h. The [Playlist] and [PlayMode] settings blocks are in
// settings/settings_blocks.h (gPlaylistSettings, gPlayModeSettings).
#pragma once
#include <cstdint>
#include "engine/playback_flags.h"
#include "settings/settings_blocks.h"

constexpr int PLAYBACK_OUTPUT_DEVICE = 8;  // DeviceState record of the playback output

struct PlaylistState {
  int32_t Running;            // 1 while a playlist plays
  int32_t DelayPending;       // an entry waits for, or plays after, its delay
  int32_t CurrentEntry;       // index of the current row
  int64_t StartTime;          // seconds; taken when a time-table playlist starts
  int64_t LastFired;          // time of the last time-table start
  int64_t NextStartTime;      // time of the next time-table start
  char LastStartText[64];     // start-time text last shown
  float VolumeFactor[4];      // recomputed at every refill
  int32_t IndividualActive;   // Individual and at least two channels
  void* VolumeWindow;         // HWND of the playback volume window, 0 when closed
  int32_t MeterX;             // x of the meter in the playlist window
};
extern PlaylistState gPlaylist;

extern char gPlaybackLogPath[2048];     // data folder + "playback.log"
extern char gMakerPlaybackLogPath[2048];// maker's folder + "playback.log"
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
