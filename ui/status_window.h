// The status window (dialog 184, "TOLVANE Status"): a modeless list of what happened since
// a reset time, per active channel: file number, recordings and their total length, free
// storage, alert words. Shown while [Configuration] bStatus (gStatusEnabled) is on.
#pragma once
#include <windows.h>

#include "common/status_window_handle.h"

constexpr int STATUS_WINDOW_DIALOG_ID = 184;
constexpr UINT STATUS_DISPLAY_COMMAND = 241;

// bStatus off: destroys the window, returns 0. Otherwise creates it when missing (owned by
// the main window), writes the free storage and the file numbers, returns 1 (0 when the
// window cannot be made).
int UpdateStatusWindow();

// Adds the alert word to the "errors" cell unless it is already part of it; when it was
// added and ErrorReport_runprogram is on, sends the error report.
void AddStatusAlert(const char* alert);

// The same for an alert that may come before the window is made (a configuration load at
// start): it is added once the window shows.
void AddStatusAlertWhenShown(const char* alert);
// A problem that must not wait for a click (the run may be unattended): the alert word in the
// status window, the text in the LOG of every active channel at the next monitoring start.
void TellWithoutBox(const char* alert, const char* text);

// One more recording closed on the channel; an empty or non-numeric cell counts as 0.
void IncrementStatusFileCount(int channel);
// Adds the seconds of a closed recording to the channel's recent duration and shows the total.
void AddStatusDuration(int channel, double seconds);

// "since" = now, the alerts and every active channel's file count emptied, the recent
// durations 0 (their cells keep the last text). Nothing while bStatus is off.
void ResetStatusSince();

INT_PTR CALLBACK StatusWindowDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
