// What monitoring and the input devices tell the windows above them: the display and the
// client-area buttons follow the run, the analysis program hears of a closed file input and
// the play button comes up at the end of a playback. Each does nothing until the main window
// fills the table when it is made.
#pragma once
#include <windows.h>

struct WindowNotices {
  // Monitoring started or stopped: the display is set up for the run, the records with it.
  void (*MonitoringChanged)(HWND window);
  // The Record or the Pause button shows pressed (1) or up (0).
  void (*RecordButtonChanged)(HWND window, int down);
  void (*PauseButtonChanged)(HWND window, int down);
  // A stop releases the trigger and channel buttons (the reset-buttons option).
  void (*ButtonsReleased)(HWND window);
  // A WAV file input or the playback closed its file.
  void (*FileInputClosed)(HWND window);
  // The playback output reached the end of its file.
  void (*PlaybackEnded)(HWND window);
};

extern WindowNotices gWindowNotices;
