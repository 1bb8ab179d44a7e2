// Dialog 185 "Ring Buffer Settings": the on-disk ring buffer switch, its size per channel in
// MSamples with the duration it holds, and the oldest-sample marker.
#pragma once
#include <windows.h>

INT_PTR CALLBACK RingBufferDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the duration that the size chosen in the combo holds in control 1595.
void ShowRingDuration(HWND dialog);
