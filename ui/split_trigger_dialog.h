// Dialog 1901: the largest recording size for all channels and the trigger source whose
// rising edge splits every open recording.
#pragma once
#include <windows.h>

// Ends with IDOK after storing [MaxFileSize] minutes and [Configuration] SplitTrg, else
// IDCANCEL with both left as they were.
INT_PTR CALLBACK SplitTriggerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
