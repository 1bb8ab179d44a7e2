// Playback engine, output devices, playlists, the touch panel and the playback
// windows (Win32).
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include "playback/playback_services.h"
#include "playback/playlist_gate.h"

// The status window's word for what a playlist started with nobody at the machine tells.
constexpr char PLAYLIST_ALERT[] = "PLAYLIST";

// Output buffers, the file and loop-back inputs.
void StopPlayback(HWND mainWindow, uint8_t device);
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
// Drops the held peaks of the playback meters.
void ResetPlaybackPeakHold();
// The file a record plays: the play file for the playback output, else its slot's source.
const char* GetPlaybackSourcePath(uint8_t device);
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
// The remaining time of the record's file in the playlist window (control 1252) and behind the
// ")" of the main window's and the touch panel's titles; clear removes it.
void UpdatePlaybackTitle(HWND playlistWindow, uint8_t device, int clear);
// A level meter of up to four bars at (x, y) of the window, holding their peaks in rows row to
// row + 3; 0 when it draws nothing (no window, no channels, a peak of -1: no value yet).
int DrawLevelMeter(HWND window, int x, int y, int row, int peak1, int peak2, int peak3,
                   int peak4, int channels, int clear);
// The playback meters of the playlist and volume windows (rows 8 and on) for the output's
// channels; clear empties them and drops their held peaks.
void DrawPlaybackMeters(int peak1, int peak2, int clear);
// Play button up and the touch panel's playing entry no longer highlighted.
void ClearPlayingState(HWND window);
// Pause, loop and mute with the main window's buttons, menu check marks, the touch panel's
// buttons and the volume window's box.
void SetPlaybackPaused(HWND mainWindow, int paused);
void SetPlaybackLoop(HWND mainWindow, int loop);
void SetPlaybackMuted(HWND mainWindow, int muted);
// The modeless volume window (dialog 171), opened unless it is open.
void ShowPlaybackVolumeWindow(HWND window);
INT_PTR CALLBACK PlaybackVolumeDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ShowPlaybackVolumeTexts(HWND volumeWindow);
// The rows for kind + 1 channels and the window's height to match: one, two or four rows;
// three channels without row 4, more than four with the fourth row for the rest.
void ShowVolumeRows(HWND volumeWindow, int kind);
INT_PTR CALLBACK PlaybackSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int ShowPlaybackOutputDeviceDialog(HWND window);
// Fills and arranges dialog 140 from gEditConfig for slot gSelectedDeviceSlot.
void FillOutputDeviceList(HWND dialog, int allowNoOutput);
// The delay text (1175) of the playlist window.
void ShowDelayText(HWND window);
INT_PTR CALLBACK OutputDeviceSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam);

// Touch-panel playlist (dialog 1899).
constexpr int TOUCH_PANEL_TEXT_SIZE = 256;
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
  char Text[TOUCH_PANEL_TEXT_SIZE];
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

extern TouchPanelButtonTable* gTouchPanelButtons;  // none while the panel has no table; from calloc
extern HWND gTouchPanelWindow;
extern int32_t gTouchPanelCurrent;  // 1-based entry highlighted as playing, 0 none
extern int32_t gTouchPanelPressed;  // the button held by the pointer, -1 none
INT_PTR CALLBACK TouchPanelPlaylistDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam);
// Builds the table from the playlist file when there is none, lays the buttons out over the
// client area and draws them; 0 without a window.
int BuildTouchPanelButtons(HWND window);
void DrawTouchPanelButton(HWND window, const TouchPanelButton* button);
// The picture beside a WAV file (its ".bmp"), in its own size; 0 when there is none.
HBITMAP LoadTouchButtonBitmap(const char* path);
// The text beside a WAV file (its ".txt", up to its first zero byte, at most 255 characters)
// into text (TOUCH_PANEL_TEXT_SIZE bytes) when the file holds any; 0 when it cannot be read.
int ReadTouchButtonText(const char* path, char* text);
// Deletes the entries' pictures and frees the table.
void FreeTouchPanelButtons();
// While the panel is open: a new table from the playlist file, laid out and drawn.
void RebuildTouchPanelButtons();
// Highlights the entry playing again (gTouchPanelCurrent).
void MarkTouchPanelEntryPlaying();
// Highlights the entry whose path is path (exactly) and makes it the current one; 0 when none is.
int MarkTouchPanelEntryByPath(const char* path);
// The current entry's highlight off (playback ended or stopped).
void UnmarkTouchPanelEntryPlaying();
// Stop, Pause, Loop or Repeat (by id) takes the state and is drawn again.
void SetTouchPanelButtonState(int id, int state);
