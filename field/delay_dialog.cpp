// "Delay settings" (148) of the playlist window: edits the live [Playlist] delays.
#include <cstdio>

#include "common/help_pages.h"
#include "field/automation_rules.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "settings/settings_blocks.h"

namespace {

// Reads the stored flag, not the check box, so DelayRandom has to be set before the call. With
// random on, the second field appears and the first unit turns to "...", so the two read as a
// range.
void UpdatePlaylistDelayControls(HWND dialog) {
  const bool random = gPlaylistSettings.DelayRandom != 0;
  SetDlgItemTextA(dialog, IDC_DL_FIRST_UNIT, random ? "..." : "s");
  ShowWindow(GetDlgItem(dialog, IDC_DL_SECOND), random ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_DL_SECOND_UNIT), random ? SW_SHOW : SW_HIDE);
}

// One decimal is shown, so 2.75 appears as "2.8". OK reads this text back, not the original
// number.
void ShowDelay(HWND dialog, int control, float seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  SetDlgItemTextA(dialog, control, text);
}

// Both fields are read even while the second is hidden; it was filled at opening, so its text is
// still there to pass on.
void StoreDelays(HWND dialog) {
  char first[64] = "", second[64] = "";
  GetDlgItemTextA(dialog, IDC_DL_FIRST, first, sizeof first);
  GetDlgItemTextA(dialog, IDC_DL_SECOND, second, sizeof second);
  ReadPlaylistDelays(first, second, &gPlaylistSettings.Dt1, &gPlaylistSettings.Dt2);
}

}  // namespace

INT_PTR CALLBACK DelaySettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(dialog, IDC_DL_RANDOM,
                     gPlaylistSettings.DelayRandom ? BST_CHECKED : BST_UNCHECKED);
      // Called after the box is set from the same flag, so box and fields agree from the start.
      UpdatePlaylistDelayControls(dialog);
      ShowDelay(dialog, IDC_DL_FIRST, gPlaylistSettings.Dt1);
      ShowDelay(dialog, IDC_DL_SECOND, gPlaylistSettings.Dt2);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DL_RANDOM:
          // Stored at once: Cancel keeps it.
          gPlaylistSettings.DelayRandom =
              IsDlgButtonChecked(dialog, IDC_DL_RANDOM) == BST_CHECKED ? 1 : 0;
          UpdatePlaylistDelayControls(dialog);
          return TRUE;
        case IDOK:
          // The two delays are written only here, so Cancel leaves them unchanged.
          StoreDelays(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "delay_settings");
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Modal; returns 1 after OK, 0 after Cancel and -1 when the dialog could not be created.
int ShowDelaySettingsDialog(HWND owner) {
  return static_cast<int>(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DELAY_SETTINGS), owner,
                                          DelaySettingsDlgProc, 0));
}
