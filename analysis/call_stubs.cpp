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

INT_PTR CALLBACK UsvMonitoringDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
void UpdateUsvList(int channel) {}
INT_PTR CALLBACK RatMiceBatchDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

