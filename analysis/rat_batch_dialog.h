// Dialog 168, the rat/mice batch start (RatMiceBatchDlgProc is in analysis/call_windows.h).
#pragma once
#include <windows.h>

// Fills the preview labels of the first activeChannels (at most 8) channels from the prefix and
// first rat ID fields; the other labels are emptied.
void ShowRatBatchFileNames(HWND dialog, int activeChannels);
