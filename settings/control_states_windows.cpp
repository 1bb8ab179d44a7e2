/*
 * Carries decided control states over to the real controls of a dialog; ids the dialog lacks are
 * skipped, so a list may name more than it has.
 */
#include "settings/control_states_windows.h"

void ShowControls(HWND dialog, const ControlStates& shown) {
  for (int i = 0; i < shown.Count; ++i) {
    HWND control = GetDlgItem(dialog, shown.Items[i].Control);
    if (control) ShowWindow(control, shown.Items[i].On ? SW_SHOW : SW_HIDE);
  }
}

void EnableControls(HWND dialog, const int* controls, int count, bool enabled) {
  for (int i = 0; i < count; ++i) {
    HWND control = GetDlgItem(dialog, controls[i]);
    if (control) EnableWindow(control, enabled ? TRUE : FALSE);
  }
}
