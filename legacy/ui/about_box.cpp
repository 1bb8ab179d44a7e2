#include "legacy/ui/about_box.h"

#include <cstdio>

#include "legacy/common/program_windows.h"
#include "resources/ines/resource.h"

namespace {

// The devices line names both kinds of input this edition reads.
void ShowDevicesText(HWND dialog) {
  char text[128];
  std::snprintf(text, sizeof text, "%s%s", "for Audio Interfaces", " and\nINES Test and Measurement devices");
  SetDlgItemTextA(dialog, IDC_ABOUT_DEVICES, text);
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowDevicesText(dialog);
      return TRUE;
    case WM_COMMAND: {
      // Only OK ends the box; Esc and the rest leave it open.
      const int command = LOWORD(wParam);
      if (command == IDOK) EndDialog(dialog, command);
      return TRUE;
    }
  }
  return FALSE;
}

void ShowAboutBox(HWND owner) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutDlgProc, 0);
}
