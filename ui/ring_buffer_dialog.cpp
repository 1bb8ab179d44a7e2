/*
 * Runs the modal ring buffer settings dialog on the globals gRingFlags and gRingBufferSize.
 * Opening it fills the controls from them, and a change in the combo only refreshes the duration
 * text. OK writes both globals back, while Cancel leaves them as they were. The combo counts in
 * units of 1 << SIZE_SHIFT samples, so filling, storing and the duration must use the same shift.
 */
#include "ui/ring_buffer_dialog.h"

#include <cstdio>

#include "common/help_pages.h"
#include "common/time_stamps.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

// The largest entry, 1024 << 20, is 1 << 30, the last power of two an int holds; one more entry
// would overflow when OK stores it.
constexpr int SIZE_ENTRIES = 11;  // 1, 2, 4 ... 1024 MSamples
constexpr int SIZE_SHIFT = 20;

// Reads the text and not the selected index, so the result does not depend on the order of the
// list; 0 when there is no number.
int ComboSize(HWND dialog) {
  char text[16] = "";
  GetDlgItemTextA(dialog, IDC_RING_SIZE, text, sizeof text);
  int size = 0;
  return std::sscanf(text, "%i", &size) == 1 ? size : 0;
}

void FillRingBufferDialog(HWND dialog) {
  CheckDlgButton(dialog, IDC_RING_ENABLE, (gRingFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_RING_MARK_OLDEST, (gRingFlags & 2) ? BST_CHECKED : BST_UNCHECKED);
  HWND combo = GetDlgItem(dialog, IDC_RING_SIZE);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < SIZE_ENTRIES; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%i", 1 << i);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // A stored size without an entry shows as "1".
  char text[16];
  std::snprintf(text, sizeof text, "%i", gRingBufferSize >> SIZE_SHIFT);
  // The search starts at the top and compares whole strings, so "1" cannot match "16".
  LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text));
  SendMessageA(combo, CB_SETCURSEL, index == CB_ERR ? 0 : index, 0);
  ShowRingDuration(dialog);
}

INT_PTR HandleRingBufferCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      gRingFlags = (IsDlgButtonChecked(dialog, IDC_RING_ENABLE) == BST_CHECKED ? 1 : 0) |
                   (IsDlgButtonChecked(dialog, IDC_RING_MARK_OLDEST) == BST_CHECKED ? 2 : 0);
      gRingBufferSize = ComboSize(dialog) << SIZE_SHIFT;
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "ring_buffer_settings");
      return TRUE;
    // The notification code is not looked at, so each message of the combo recomputes the
    // duration.
    case IDC_RING_SIZE:
      ShowRingDuration(dialog);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowRingDuration(HWND dialog) {
  // Each device's ring holds the chosen samples per channel, so the duration is that count at
  // the sample rate whatever the number of channels.
  const uint8_t slot = gConfig.DeviceSlot[0];
  // An out-of-range slot counts as rate 0, which leaves the duration empty and avoids the
  // division.
  const int32_t rate = slot < SLOT_COUNT ? gConfig.SampleRate[slot] : 0;
  char text[DURATION_TEXT_SIZE] = "";
  if (rate > 0)
    FormatDuration(text, static_cast<double>(ComboSize(dialog)) * (1 << SIZE_SHIFT) / rate, 1);
  SetDlgItemTextA(dialog, IDC_RING_DURATION, text);
}

INT_PTR CALLBACK RingBufferDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillRingBufferDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      return HandleRingBufferCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}
