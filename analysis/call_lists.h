// The per-channel lists of the Detected Calls window (gDetectedCallsWindow): call
// statistics (one row per class with counts) and call log (one row per recording with
// counts per class and "n"); and the class editor's row display. Channel arguments are
// channel numbers 0..7; the lists are found by the channel's active position.
#pragma once
#include <windows.h>

// Adds a row at the end of a call log list: column 0 the stamp (MM/DD/YY hh:mm:ss...,
// at most 33 characters; none: now with milliseconds) in gDateFormat, column 1 the
// text (its file name part unless FULL_PATH). The list keeps at most MaxCallEntries + 1
// rows; the columns are sized and the new row scrolled into view.
// AppendCallLogEntry (channel, text) is this on the channel's call log list, with the
// recording start stamp of WAV file and WAV file folder inputs.
void AppendCallLogRow(HWND list, const char* stamp, const char* callText);
// The same row put in at row index at (the rows from there move down); the oldest row still
// goes when the list holds more than MaxCallEntries + 1.
void InsertCallLogRow(HWND list, int at, const char* stamp, const char* callText);

// Adds 1 to the column of the statistics row named rowText; a missing row is appended
// first with MULTIPLE_CLASSES, else nothing changes.
void IncrementListCount(HWND window, int channel, const char* rowText, int column);

// Counts a call of the class in the last call log row: in the class's column, else in
// the column of each "_"-separated part of its name; and in "n".
void IncrementClassCounters(HWND window, int channel, const char* className);
// The same in the given row; nothing when the list has no such row.
void IncrementClassCountersInRow(HWND window, int channel, int row, const char* className);

// The first statistics row with the largest number above 0 in the column; its column-0
// text goes to name (1024 bytes). 0 and an empty name when no row has a number above 0.
int FindMostFrequentListRow(HWND window, int channel, int column, char* name);

// Joins with one blank the column-0 texts of the statistics rows at the position whose
// column holds a number above 0 ("?" skipped); text holds DETECTED_CLASSES_TEXT_SIZE bytes.
// Returns the count.
constexpr int DETECTED_CLASSES_TEXT_SIZE = 2048;
int ListDetectedClasses(HWND window, int position, int column, char* text);

// Shows row of the class list 1145: column 0 in edit 1480, columns 2i+1 and 2i+2 in
// edits 1380+i and 1400+i for i < pairs.
void ShowCallClassEntry(HWND dialog, int row, int pairs);

// Column 0 of rows 0, 1, ... (the rows exist) gets "k : name" (gConfig's Name) for each
// channel whose bit is set in shownChannels, in channel order, k counting the rows from 1.
// FillChannelNameColumn (list) is this with the channels that are active or used as a
// trigger source.
void FillChannelNameRows(HWND list, unsigned shownChannels);

enum CallListHeaderKind { CALL_LIST_HEADER_TEXT = 0, CALL_LIST_HEADER_HTML = 1 };

// The header line of a call list file from the column titles: tab-separated (kind 0) or
// as an HTML table row (kind 1), with the trace titles "t0", "t1", ... when the call
// settings ask for traces. A non-zero mask takes only the columns 0..7 whose bits are
// set. out holds outSize bytes; a longer header is cut there.
void FormatCallListHeader(HWND list, int kind, char* out, unsigned columnMask, int outSize);
