// Trivial device page until the device listing lands: one sound card.
#include <cstdio>
#include <initializer_list>

#include "common/pending_core.h"
#include "resources/configuration_ids.h"
#include "settings/configuration.h"
#include "ui/configuration_dialog_pending.h"

// Gives both combos one entry with item data 0 and puts the shown channel on slot 0, the only slot
// that entry stands for.
void BuildDeviceLists(HWND dialog) {
  for (int control : {IDC_CF_DEVICE, IDC_CF_SLOT}) {
    SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("1 sound card"));
    SendDlgItemMessageA(dialog, control, CB_SETITEMDATA, 0, 0);
    SendDlgItemMessageA(dialog, control, CB_SETCURSEL, 0, 0);
  }
  if (gDialogChannel < CHANNEL_COUNT && gEditConfig.DeviceSlot[gDialogChannel] > 0)
    gEditConfig.DeviceSlot[gDialogChannel] = 0;
  gSelectedDeviceSlot = 0;
}
int GetDeviceEntryCount() { return 1; }
void FillRateAndFormatLists(HWND dialog) {}
void ReadInputDeviceControls(HWND dialog) {}
void FormatChannelDeviceText(int channel, char* text, size_t size) {
  std::snprintf(text, size, "1 sound card");
}
// With 1 for each channel, FillChannelList asks for the criteria on each row, also with
// multichannel files.
int BuildDeviceChannelLists(int channel) { return 1; }
INT_PTR CALLBACK FilterChannelSelectionDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // Ending the dialog during its initialisation makes the modal call return at once, without the
  // window being shown.
  EndDialog(dialog, 0);
  return TRUE;
}
