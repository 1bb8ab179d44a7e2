// Monitoring start, stop and pause of tolvane_ines, with their LOG lines. Called by the menu
// and the client-area buttons, autostart, the end of a WAV file input and the disk check.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Builds the run's records, prepares and starts every device; 1 (also when already
// running), or 0 after a failure, with everything prepared stopped again.
int StartMonitoring(HWND window);
// Closes the devices and open recordings, with the stop line unless paused (diskFull 1: the
// disk-full line); then the display shows the idle window.
void StopMonitoring(HWND window, int diskFull);
// Pause on or off: open recordings close; while monitoring the LOG notes the pause or the
// resume. Paused channels analyse but never record.
void TogglePauseMonitoring(HWND window);

// The file's creation time (its last write when that is 0) plus offset (100 ns units) as local
// time in the user's short date and time formats, a blank between, then "." and the tenths;
// an empty text and 0 when the file cannot be asked.
int GetFileTimeText(const char* path, char* text, size_t size, int64_t offset);
