// Playback records that the settings read: the playlist run-time state and the playback
// log paths. Plain data, no windows.
#pragma once
#include <cstdint>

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
