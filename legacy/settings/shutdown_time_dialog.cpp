/*
 * Runs the modal dialog that edits gShutdown. Opening it copies the hour, minute and switch into
 * the controls, and OK copies them back; until then the settings stay untouched, so Cancel has
 * nothing to undo.
 */
#include "legacy/settings/shutdown_time_dialog.h"

#include <cstdio>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_SHUTDOWN_TIME = 9013;

// Pads for display, so hour 7 is shown as "07".
void ShowTwoDigits(HWND dialog, int id, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
  PadToTwoDigits(text);
  SetDlgItemTextA(dialog, id, text);
}

// A number outside 0..high becomes 0; a text that is no number keeps the value. Read as a
// decimal number: the fields show "08" and "09", which an octal reading would turn into 0.
void ReadBounded(HWND dialog, int id, int32_t high, int32_t* value) {
  // Room for nine characters, so the number read below can't overflow an int.
  char text[10] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  int number = 0;
  // Reading stops at the first character that is no digit: "12x" gives 12. With a limit of 23,
  // "24" gives 0, while an empty field leaves the old hour.
  if (std::sscanf(text, "%d", &number) != 1) return;
  *value = number < 0 || number > high ? 0 : number;
}

}  // namespace

INT_PTR CALLBACK ShutdownTimeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowTwoDigits(dialog, IDC_SHUT_HOUR, gShutdown.Hour);
      ShowTwoDigits(dialog, IDC_SHUT_MINUTE, gShutdown.Minute);
      CheckDlgButton(dialog, IDC_SHUT_ENABLE, gShutdown.Enable ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          ReadBounded(dialog, IDC_SHUT_HOUR, 23, &gShutdown.Hour);
          ReadBounded(dialog, IDC_SHUT_MINUTE, 59, &gShutdown.Minute);
          gShutdown.Enable = IsDlgButtonChecked(dialog, IDC_SHUT_ENABLE) == BST_CHECKED;
          EndDialog(dialog, 1);
          return TRUE;
        // Escape arrives here as well.
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_SHUTDOWN_TIME);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

void ShowShutdownTimeDialog(HWND window) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_SHUTDOWN_TIME), window, ShutdownTimeDlgProc, 0);
}
