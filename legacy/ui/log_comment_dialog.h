// "LOG file comment" (dialog 111): the comment, its target channel and the three options;
// OK lets the target channels wait for it and remembers the dialog's place.
#pragma once
#include <windows.h>

INT_PTR CALLBACK LogCommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally; the result of DialogBox (IDOK, IDCANCEL).
INT_PTR ShowLogCommentDialog(HWND owner);
