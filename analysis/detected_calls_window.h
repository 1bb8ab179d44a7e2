// The Detected Calls window (dialog 1895, gDetectedCallsWindow): one call list, call
// statistics list and call log list per active channel, a hidden class table, and the
// labels with the file names of the shown channel. The call analysis keeps its rows in
// these lists; the functions here find them and add rows. Every function accepts a
// null window or list and then does nothing (returns null, -1 or 0).
#pragma once
#include <windows.h>

#include <cstdint>

// Control ids of the window (the per-position list ids are in settings/channel_list.h).
constexpr int DETECTED_CALLS_DIALOG_ID = 1895;
constexpr int DETECTED_CALLS_TAB_ID = 1274;
constexpr int CALL_CLASS_TABLE_ID = 1161;
constexpr int CALL_LIST_LABEL_ID = 1377;
constexpr int CALL_LOG_LABEL_ID = 1378;
constexpr int CALL_STATISTICS_LABEL_ID = 1376;

// The same flag as gDetectedCallsReady: 1 when the window keeps call logs (the last
// active channel set up with classification has WAV file folder input).
extern int32_t& gCallLogKept;

// The lists of a channel (0..7, found by its active position) in the window; null when
// the window is null or the channel has no position there.
HWND GetChannelCallList(HWND window, int channel);
HWND GetChannelCallStatisticsList(HWND window, int channel);
HWND GetChannelCallLogList(HWND window, int channel);
// The hidden class table of the classifier.
HWND GetCallClassTable(HWND window);

// Rows of a list view; 0 for a null list.
int GetListViewRowCount(HWND list);
// Removes every row; the columns stay.
void ClearListViewRows(HWND list);
// Removes the first rows until at most MaxCallEntries + 1 remain, then scrolls the last
// row into view. Used after a row was appended to a call list or a call log.
void LimitCallListRows(HWND list);

// AppendListViewRow (list, text) -> index of the new row, in analysis/call_windows.h.

// GetCallColumnTitle and HasCallPositionColumn.
#include "analysis/detected_calls_window_titles.h"

// Removes all columns and rows and inserts the call list columns for the current
// call settings Flags; returns the number of columns.
int SetUpCallListColumns(HWND list);
// The same for the statistics list: columns and one row per distinct class name of the
// class table (in table order), then "?".
int SetUpCallStatisticsColumns(HWND list, HWND classTable);
// The same for the call log list: "timestamp", "filename", "duration", the summary
// columns, "maxclass", "n", "?" and one column per class of the class table.
int SetUpCallLogColumns(HWND list, HWND classTable);

// Monitoring start: destroys an existing window unless channel 1 reads a WAV file folder
// (the folder's files share one window), then, with call measurements on and no window,
// creates it (DetectedCallsDlgProc) owned by the main window, minimised when the main
// window is. gDetectedCallsWindow is the window, or null.
void OpenDetectedCallsWindow(HWND mainWindow);

// Places the controls for the window's client size.
void LayoutDetectedCallsWindow(HWND window);
// Shows the lists of one active position of gDetectedCallsWindow and labels them with
// the channel's file names.
void ShowCallListChannel(int position);
// Empties that column in every row of the channel's call statistics list.
void ClearCallListColumn(HWND window, int channel, int column);
