// The trigger level calibration dialog (183): live reference levels of the active channels,
// their full-scale SPL ranges, and trigger levels set from a wanted sound pressure; with a
// measuring time it runs a timed reference measurement on its own and logs it to
// "reference.txt" in the base directory.
#pragma once
#include <windows.h>

// Message boxes of the dialog (refusals); tests put their own here.
extern int (*gCalibrationMessageBox)(HWND owner, const char* text, const char* caption, UINT flags);

// Created with the measuring time in seconds as its parameter (0 = interactive).
INT_PTR CALLBACK TriggerCalibrationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void ShowTriggerLevelUnit(HWND dialog);
void CheckReferenceLevel(HWND dialog);
void ShowCalibratedTriggerLevels(HWND dialog);
void ShowClearButtons(HWND dialog);
void ClearMeasuredLevels(HWND dialog);

// Menu command 228: starts monitoring when it is not running, then opens the dialog.
void OpenTriggerCalibration(HWND window);

// The timed reference measurement of the daily alarm actions: the dialog run modally with
// that many seconds. Returns the dialog's result (IDOK when it closed itself).
INT_PTR RunTimedTriggerCalibration(HWND window, int seconds);
