// Placeholders of the serial readers, field windows and schedules until
// they are built; nothing is opened, started or sent. Dialogs end at once.
#include "field/field_windows.h"

namespace {

INT_PTR EndAtOnce(HWND hwnd, UINT message) {
  if (message == WM_INITDIALOG) {
    EndDialog(hwnd, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void UpdateGpsWindow(HWND gpsWindow) {}
void PollLocationHelper() {}
void StopLocationHelper() {}
INT_PTR CALLBACK GpsSettingsDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

