// Playback of one WAV file at a time through the playback output (device record 8, slot 10):
// start and stop, the Play button, the playback log and the playback level meter.
#pragma once
#include <windows.h>

#include <string>

// The main window's message that starts playback of gPlayFilePath after the message that asked
// for it (a DDE poke, the echo of a recording), so that no box opens inside a DDE callback or
// the block road. wParam 1: a refusal is not shown.
constexpr UINT WM_START_PLAYBACK = WM_APP + 41;

// What the windows above draw of playback; does nothing until the main window fills it.
struct PlaybackNotices {
  // A client-area button (13, 14) shows pressed or up.
  void (*ShowMainButton)(HWND window, int id, int down);
  // The playlist items of the menu were rebuilt: the shortcut texts go back on.
  void (*MenuRebuilt)(HWND window);
};
extern PlaybackNotices gPlaybackNotices;

// The output is in use: a file is read, or its last blocks still play after the file was read
// to its end and closed.
bool IsPlaybackOutputBusy();
// Plays gPlayFilePath; non-zero when playing. A refusal is shown in a box.
int StartPlayback(HWND window);
// The same without boxes: a refusal's text goes into refusal (empty for a failure that is
// not reported, such as an output that cannot be opened).
int StartPlaybackQuietly(HWND window, std::string* refusal);
// Stops at once (only while the output is busy); the level meter stays, a running playlist too.
void StopPlayback(HWND window);
// gPlaying = 0 and the Play button is drawn up.
void ReleasePlayButton(HWND window);
// The output reached the end of its file: no delay is pending any more, the button comes up.
void EndPlayback(HWND window);
// One horizontal level bar with peak hold into window (nothing when it is 0).
void DrawLevelMeter(HWND window, int x, int y, int slot, int value, int clear);
void ResetPlaybackPeakHold();
