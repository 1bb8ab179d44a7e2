// The call log of recorded files: one row per recording or processed WAV file in the
// channel's call log list of the Detected Calls window (gDetectedCallsWindow). Its summary,
// duration and added class columns are in analysis/call_windows.h.
#pragma once

struct HWND__;

// Adds the row of a new file: the time stamp (for WAV file and WAV file folder inputs the
// start stamp of the file, else now) in the LOG date format and the file's name (its whole
// path with FULL_PATH). The oldest row goes beyond MaxCallEntries + 1 rows.
void AppendCallLogEntry(int channel, const char* path);

// A recording's row: appended, or on a folder batch's channel 1 put before the row of the
// file being processed, which stays last until that file ends. A recording made from a WAV
// file folder gets a row only with a call list file per recording (LOG_PER_FILE); its calls
// count into its source file's row either way.
void AddRecordingCallLogRow(int channel, const char* path);
// The row of the channel's recording (as placed above); -1 when it has none.
int GetRecordingCallLogRow(int channel);
// Counts a classified call in the rows of the files it belongs to: the row of the source file
// being processed and the row of the open recording.
void CountCallInCallLog(HWND__* window, int channel, const char* className);
