// Placeholders of the call analysis windows and lists until they are built; each
// does nothing and reports nothing found. Dialogs end at once.
#include "analysis/call_windows.h"

HWND gDetectedCallsWindow;
HWND gUsvWindow;

namespace {

INT_PTR EndAtOnce(HWND hwnd, UINT message) {
  if (message == WM_INITDIALOG) {
    EndDialog(hwnd, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void CallReset(int channel) {}
void FinishCallMeasurement(int channel) {}
void EvaluateCall(int channel) {}
void AddCallLabel(int channel) {}
void GetLastCallListField(int channel, char* text) { text[0] = '\0'; }
void SummarizeCallLogRow(HWND window, int channel) {}
void SetCallLogDuration(HWND window, int channel, const char* path) {}
void WriteCallListFile(int channel, int recent, int flag) {}
void WriteCallStatisticsFile(int channel, int recent) {}
int AppendListViewRow(HWND list, const char* text) { return -1; }
int AddCallLogClassColumn(HWND list, const char* className, const char* callLogPath) {
  return -1;
}

INT_PTR CALLBACK DetectedCallsDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
INT_PTR CALLBACK CallClassificationDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
INT_PTR CALLBACK ClassNameDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
INT_PTR CALLBACK CallMeasurementSettingsDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
void UpdateCallMeasurementControls(HWND dialog) {}
INT_PTR CALLBACK BatCallTriggerFilterDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

INT_PTR CALLBACK UsvMonitoringDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
void UpdateUsvList(int channel) {}
INT_PTR CALLBACK UsvMonitoringSetupDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
INT_PTR CALLBACK UsvSetupWizardDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
INT_PTR CALLBACK RatMiceBatchDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

// Without the batch, a start that is not from a WAV file folder may go on.
int StartWavFolderBatch(HWND mainWindow, int skipDialog) {
  return gConfig.DeviceType[0] == WAV_FILE_FOLDER ? 0 : 1;
}
int FinishOfflineFile(HWND mainWindow, int device) { return 0; }
void FinishWavFolderBatch(HWND window, int showReport, int endedEarly) {}
INT_PTR CALLBACK WavFolderProcessingDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
