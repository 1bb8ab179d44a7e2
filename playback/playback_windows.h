// Playback engine, output devices, playlists, the touch panel and the playback
// windows (Win32).
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include "playback/playback_services.h"
#include "playback/playlist_gate.h"

// Output buffers, the file and loop-back inputs.
void StopPlayback(HWND mainWindow, uint8_t device);
void ClearPlayingState(HWND window);
int OpenPlaybackFile(HWND window, uint8_t device, double startSeconds, double endSeconds,
                     int headerOnly = 0);
int RefillPlaybackBuffer(HWND window, uint8_t device, int first, int* peak1, int* peak2,
                         int* peak3, int* peak4);
void RefillNiDaqmxPlayback(HWND window, uint8_t device, int prefill, int* peak1, int* peak2);
void StartControlOutputTask();
// Reads the next block of the record's file (silence while paused, the loop and the seamless
// playlist wrap, silence behind the end); the last file read's result.
int ReadPlaybackData(uint8_t device, uint8_t* block, unsigned int bytes, unsigned int* bytesRead);
void SetAnalogOutputsToZero(HWND window, uint8_t device);
int IsPlaybackInputUsed();
void ResetPlaybackPeakHold();
void WritePlaybackLogLine(const char* path);
// The record whose wave header this is (compared by address only, never read), -1 for a
// header no record holds (a message of an output that was closed since).
int FindOutputHeaderDevice(const void* header);

// Playlists.
extern HWND gPlaylistWindow;  // modeless playlist window (dialog 143), 0 while closed
INT_PTR CALLBACK PlaylistDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void LoadPlaylist(int fillWindow);
void StartPlaylist();
void StartPlaylistTimetable(HWND mainWindow);
// 0 when the entry could not start (the list has ended).
int PlayNextPlaylistEntry(int immediate);
void PlayDelayedPlaylistEntry();
void ServicePlaylistTimetable(HWND window);
void StopPlaylist();
// Moves the playlist selection to the next entry; 0 at the end of a playlist without loop.
int SelectNextPlaylistEntry();
void SelectPlaylistEntry(int entry);
void WritePlaylistLog(int started);
void PollPlaybackControlInputs(HWND window);
int OpenBatCallsPlaylist();

// Display, controls and volume.
void UpdatePlaybackTitle(HWND playlistWindow, uint8_t device, int clear);
int DrawLevelMeter(HWND window, int x, int y, int row, int peak1, int peak2, int peak3,
                   int peak4, int channels, int clear);
void ShowPlaybackVolumeWindow(HWND window);
void ShowPlaybackVolumeTexts(HWND volumeWindow);
INT_PTR CALLBACK PlaybackSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int ShowPlaybackOutputDeviceDialog(HWND window);
// Fills and arranges dialog 140 from gEditConfig for slot gSelectedDeviceSlot.
void FillOutputDeviceList(HWND dialog, int allowNoOutput);
// The delay text (1175) of the playlist window.
void ShowDelayText(HWND window);
INT_PTR CALLBACK OutputDeviceSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam);

// Touch-panel playlist (dialog 1899).
struct TouchPanelButton {
  int32_t Id;       // -(n + 1) for entry n; 15 Stop, 16 Pause, 17 Loop, 14 Repeat
  HBITMAP Bitmap;   // face picture or 0
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
  int32_t State;      // 1 highlighted
  int32_t KeepState;  // stays highlighted after release
  char Path[2048];
  char Text[256];
};

// A block of Count records; the last four are Stop, Pause, Loop and Repeat.
struct TouchPanelButtonTable {
  int32_t Count;
  TouchPanelButton Buttons[1];  // Count records are allocated
};
inline TouchPanelButton* GetTouchPanelButton(TouchPanelButtonTable* table, int index) {
  return table->Buttons + index;
}
inline size_t TouchPanelButtonTableBytes(int count) {
  return offsetof(TouchPanelButtonTable, Buttons) + sizeof(TouchPanelButton) * count;
}

extern TouchPanelButtonTable* gTouchPanelButtons;  // none while the panel has no table; from malloc
extern HWND gTouchPanelWindow;
extern int32_t gTouchPanelCurrent;  // the entry being played
INT_PTR CALLBACK TouchPanelPlaylistDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam);
void MarkTouchPanelEntryPlaying();
// Highlights the touch-panel button whose file is path.
void MarkTouchPanelEntryByPath(const char* path);
void SetTouchPanelButtonState(int id, int state);
