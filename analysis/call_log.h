// The call log of recorded files: one row per recording or processed WAV file in the
// channel's call log list of the Detected Calls window (gDetectedCallsWindow). Its summary,
// duration and added class columns are in analysis/call_windows.h.
#pragma once

// Adds the row of a new file: the time stamp (for WAV file and WAV file folder inputs the
// start stamp of the file, else now) in the LOG date format and the file's name (its whole
// path with FULL_PATH). The oldest row goes beyond MaxCallEntries + 1 rows.
void AppendCallLogEntry(int channel, const char* path);
