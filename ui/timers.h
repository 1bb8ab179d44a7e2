// The main window's timers: the tasks of every tick, the timer's own work, the wake-up timer.
#pragma once
#include <windows.h>

// WM_TIMER of the main window.
void HandleTimerMessage(HWND window, UINT_PTR timerId);

// The input, schedule and supervision tasks that run on every tick of every timer.
void RunEveryTickTasks(HWND window);

// Acquisition poll (timer 2): NI-DAQmx inputs and file inputs through the playback loop-back.
void PollAcquisitionInputs(HWND window);

// Playback on NI-DAQmx analog outputs (timer 4); also the meters and the title.
void ServiceNiDaqmxPlayback(HWND window);
// The playback level meters and title after a refilled playback buffer.
void ShowPlaybackLevels(int peak1, int peak2);

// Stops and starts monitoring again (watchdog): runs at once unless a device's block road is
// suspended under this tick, then on a later tick.
void RestartMonitoring(HWND window);
