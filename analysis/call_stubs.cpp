// Placeholders of the call analysis windows and lists until they are built; each
// does nothing and reports nothing found. Dialogs end at once.
#include "analysis/call_windows.h"

namespace {

INT_PTR EndAtOnce(HWND hwnd, UINT message) {
  if (message == WM_INITDIALOG) {
    EndDialog(hwnd, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK UsvMonitoringSetupDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
INT_PTR CALLBACK UsvSetupWizardDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

