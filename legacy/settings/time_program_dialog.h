// "Time Interval Definition" (dialog 110): edits one time program of gTimeIntervalTable in
// place; OK stores at once. The creation parameter is the program 0..7.
#pragma once
#include <windows.h>

INT_PTR CALLBACK TimeIntervalDefinitionDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam);
// Runs the dialog modally for program 0..7.
INT_PTR EditTimeProgram(HWND owner, int program);
