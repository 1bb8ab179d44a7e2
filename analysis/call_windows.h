// Call analysis routines that need Win32: the Detected Calls window and its lists,
// the call files written from those lists, the settings dialogs, the rodent-call
// windows and the WAV file folder batch.
#pragma once
#include <windows.h>
#include "analysis/call_services.h"

extern HWND gDetectedCallsWindow;  // modeless Detected Calls window (dialog 1895)
extern HWND gUsvWindow;            // modeless USV monitoring window (dialog 161)

// Call measurement; these work on the lists of the Detected Calls window.
void FinishCallMeasurement(int channel);
void EvaluateCall(int channel);
void AddCallLabel(int channel);
// Ends the channel's call group: its most frequent class of the "current group" column counts
// once in "groups" (and "groups recent"); the column is emptied. Nothing for an empty group.
void CloseCallGroup(int channel);
// Column 1 (the class) of the channel's last call list row; empty when there is none.
// text holds CALL_CLASS_TEXT_SIZE bytes; a longer cell is cut.
constexpr int CALL_CLASS_TEXT_SIZE = 480;
void GetLastCallListField(int channel, char* text);
// Puts the matching class names into column 1 of the channel's last call list row; without
// a class table the row keeps "?".
void ClassifyCall(int channel);
// The summary and the duration of the last call log row, or of the row given (nothing when
// the list has no such row).
void SummarizeCallLogRow(HWND window, int channel);
void SummarizeCallLogRowAt(HWND window, int channel, int row);
void SetCallLogDuration(HWND window, int channel, const char* path);
void SetCallLogDurationAt(HWND window, int channel, int row, const char* path);
// 1 when the record was written; 0 when the file could not be created, or when the
// window, the list or its last row is gone (nothing is written then).
int WriteCallListFile(int channel, int recent, int fromLog);
// The same for the given row of the call log, into the call log file.
int WriteCallLogRow(int channel, int row);
// 1 when the file was rewritten, 0 when it could not be created or the list is gone.
int WriteCallStatisticsFile(int channel, int recent);
// Rewrites the channel's statistics file (and its recent twin with the recent LOG copy on)
// when its counts changed since the last write, and clears the change.
void WriteChangedCallStatistics(int channel);
int AppendListViewRow(HWND list, const char* text);
int AddCallLogClassColumn(HWND list, const char* className, const char* callLogPath);
// Reads the class file (ClassSettingsFile) into the class table list view; with
// withSettings also its [settings]. 0 when settings were asked for and are missing.
int ReadCallClassFile(HWND list, int withSettings);

// Dialogs and windows.
INT_PTR CALLBACK DetectedCallsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CallClassificationDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ClassNameDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CallMeasurementSettingsDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam);
void UpdateCallMeasurementControls(HWND dialog);
INT_PTR CALLBACK BatCallTriggerFilterDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam);

// Rodent-call monitoring.
INT_PTR CALLBACK UsvMonitoringDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void UpdateUsvList(int channel);
INT_PTR CALLBACK UsvMonitoringSetupDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam);
INT_PTR CALLBACK UsvSetupWizardDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RatMiceBatchDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// WAV file folder batch.
int StartWavFolderBatch(HWND mainWindow, int skipDialog);
void FinishWavFolderBatch(HWND window, int showReport, int endedEarly);
INT_PTR CALLBACK WavFolderProcessingDlgProc(HWND hwnd, UINT message, WPARAM wParam,
                                            LPARAM lParam);
