// Placeholders of the call analysis windows and lists until they are built; each
// does nothing and reports nothing found. Dialogs end at once.
#include "analysis/call_windows.h"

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

void SummarizeCallLogRow(HWND window, int channel) {}
void SetCallLogDuration(HWND window, int channel, const char* path) {}
int AddCallLogClassColumn(HWND list, const char* className, const char* callLogPath) {
  return -1;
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

