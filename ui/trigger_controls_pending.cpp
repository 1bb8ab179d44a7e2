// Trivial trigger-control rules until the trigger settings land.
#include "ui/configuration_dialog_pending.h"

void ShowTriggerSourceControls(HWND dialog, int source) {}
void ShowPerFileTriggerControls(HWND dialog, int channel) {}
void EnableTriggerCriteriaControls(HWND dialog, int channel) {}
void UpdateWhistleTrackingTexts(HWND dialog, int channel) {}
INT_PTR CALLBACK WindRainRejectionDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  // Closes itself during initialisation with result 0, the value a cancelled dialog gives, so a
  // caller that tests for 1 sees no accepted change.
  if (message != WM_INITDIALOG) return FALSE;
  EndDialog(dialog, 0);
  return TRUE;
}
