/*
 * Shows the playback options of gPlayMode and writes them back only on OK, so Cancel needs nothing
 * undone. Filling and storing must agree on the row order of the trigger list, because the row
 * number itself is the stored value.
 */
#include "legacy/playback/playback_settings_dialog.h"

#include <initializer_list>

#include "legacy/common/program_windows.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_PLAYBACK_SETTINGS = 9007;

void Tick(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void AddInput(HWND dialog, const char* text) {
  SendDlgItemMessageA(dialog, IDC_PLAYSET_EXT_TRIGGER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void FillPlaybackSettings(HWND dialog) {
  // One field drives both buttons: 0 checks the selected file, any other value the last recorded
  // one. On OK only the second button is read.
  Tick(dialog, IDC_PLAYSET_SELECTED, !gPlayMode.PlayButton);
  Tick(dialog, IDC_PLAYSET_LAST_RECORDED, gPlayMode.PlayButton);
  Tick(dialog, IDC_PLAYSET_ECHO, gPlayMode.Echo);
  Tick(dialog, IDC_PLAYSET_DISABLE_TRIGGER, gPlayMode.DisableTrigger);
  AddInput(dialog, "disabled");
  // The order gives ExtTrigger its meaning: row 0 is "disabled", 1 to 8 are the IDS_DIO_BIT_FIRST
  // texts and 9 to 16 the IDS_JOYSTICK_FIRST ones. The third joystick text, for example, is row 1
  // + 8 + 2 = 11. Adding or moving rows would change what saved settings mean.
  for (int first : {IDS_DIO_BIT_FIRST, IDS_JOYSTICK_FIRST})
    for (int i = 0; i < 8; ++i) {
      char text[64] = "";
      LoadStringA(gInstance, static_cast<UINT>(first + i), text, sizeof text);
      AddInput(dialog, text);
    }
  SendDlgItemMessageA(dialog, IDC_PLAYSET_EXT_TRIGGER, CB_SETCURSEL, gPlayMode.ExtTrigger, 0);
}

}  // namespace

INT_PTR CALLBACK PlaybackSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillPlaybackSettings(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          gPlayMode.PlayButton = Ticked(dialog, IDC_PLAYSET_LAST_RECORDED) ? 1 : 0;
          gPlayMode.Echo = Ticked(dialog, IDC_PLAYSET_ECHO);
          gPlayMode.DisableTrigger = Ticked(dialog, IDC_PLAYSET_DISABLE_TRIGGER);
          const LRESULT input = SendDlgItemMessageA(dialog, IDC_PLAYSET_EXT_TRIGGER, CB_GETCURSEL, 0, 0);
          // The highest row is 16 (1 + 8 + 8 rows, counted from 0). Without a selection the list
          // answers -1 and the old input stays.
          if (input >= 0 && input <= 16) gPlayMode.ExtTrigger = static_cast<uint8_t>(input);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_PLAYBACK_SETTINGS);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

void ShowPlaybackSettingsDialog(HWND window) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_PLAYBACK_SETTINGS), window, PlaybackSettingsDlgProc, 0);
}
