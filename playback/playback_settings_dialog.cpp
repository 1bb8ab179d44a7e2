// The modal "Playback settings" dialog (145): what Play plays, the echo, triggering while
// playing, the logs, the seamless loop and the outside start, mute and pause inputs. It edits
// the live [PlayMode] settings.
#include <windows.h>

#include "common/dialog_items.h"
#include "common/help_pages.h"
#include "engine/trigger.h"
#include "playback/playback_settings_rules.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"
#include "settings/block_defaults.h"
#include "settings/settings_blocks.h"
#include "settings/trigger_source_list.h"

namespace {

using namespace dialog_items;

// The list must be filled before Select, which needs the item to exist. CountPlaybackInputItems
// also counts item 0 for no input, so one less is the highest source code: 57 without a joystick,
// 65 with one. An item's index is its code, so the stored code selects it directly.
void FillInputList(HWND dialog, int id, int item) {
  FillTriggerSourceList(GetDlgItem(dialog, id), CountPlaybackInputItems(gJoystickPresent) - 1);
  Select(dialog, id, item);
}

// Opening the dialog can already change the settings: FillPlaybackSettingsForm zeroes input codes
// the lists do not hold, and Cancel does not bring them back.
void FillDialog(HWND dialog) {
  const PlaybackSettingsForm form = FillPlaybackSettingsForm(&gPlayModeSettings, gJoystickPresent);
  Check(dialog, IDC_PS_ECHO, form.Echo);
  Check(dialog, IDC_PS_DISABLE_TRIGGER, form.DisableTrigger);
  Check(dialog, IDC_PS_CREATE_LOG, form.CreateLogFile);
  Check(dialog, IDC_PS_START_INVERT, form.PlayDioNeg);
  Check(dialog, IDC_PS_MUTE_INVERT, form.ExtMuteNeg);
  Check(dialog, IDC_PS_PAUSE_INVERT, form.ExtPauseNeg);
  Check(dialog, IDC_PS_SEAMLESS_LOOP, form.SeamlessLoop);
  // CheckRadioButton clears the whole id range between its two bounds, so the ids of this group
  // must stay consecutive with IDC_PS_SELECTED_FILE lowest.
  CheckRadioButton(dialog, IDC_PS_SELECTED_FILE, IDC_PS_LAST_RECORDED,
                   form.LastRecordedFile ? IDC_PS_LAST_RECORDED : IDC_PS_SELECTED_FILE);
  FillInputList(dialog, IDC_PS_START_INPUT, form.TriggerItem);
  FillInputList(dialog, IDC_PS_MUTE_INPUT, form.MuteItem);
  FillInputList(dialog, IDC_PS_PAUSE_INPUT, form.PauseItem);
}

// Reads the controls into a local form first; gPlayModeSettings changes only in the last call,
// which normalises the values.
void StoreDialog(HWND dialog) {
  PlaybackSettingsForm form{};
  form.LastRecordedFile = Checked(dialog, IDC_PS_LAST_RECORDED);
  form.Echo = Checked(dialog, IDC_PS_ECHO);
  form.DisableTrigger = Checked(dialog, IDC_PS_DISABLE_TRIGGER);
  form.CreateLogFile = Checked(dialog, IDC_PS_CREATE_LOG);
  form.PlayDioNeg = Checked(dialog, IDC_PS_START_INVERT);
  form.ExtMuteNeg = Checked(dialog, IDC_PS_MUTE_INVERT);
  form.ExtPauseNeg = Checked(dialog, IDC_PS_PAUSE_INVERT);
  form.SeamlessLoop = Checked(dialog, IDC_PS_SEAMLESS_LOOP);
  form.TriggerItem = Selected(dialog, IDC_PS_START_INPUT);
  form.MuteItem = Selected(dialog, IDC_PS_MUTE_INPUT);
  form.PauseItem = Selected(dialog, IDC_PS_PAUSE_INPUT);
  StorePlaybackSettingsForm(form, &gPlayModeSettings);
}

INT_PTR HandleCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      // The controls are read while the dialog still exists, so this comes before EndDialog.
      StoreDialog(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDHELP: OpenHelpTopic(dialog, "playback_settings"); return TRUE;
    case IDC_PS_DEFAULT:
      // Into the live settings at once: a later Cancel keeps them.
      SetPlayModeDefaults();
      // Without this refill the boxes would keep their old states, and a following OK would store
      // those over the defaults.
      FillDialog(dialog);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK PlaybackSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: FillDialog(dialog); return TRUE;
    // The low word is the control id; the notification code in the high word is ignored.
    case WM_COMMAND: return HandleCommand(dialog, LOWORD(wParam));
    default: return FALSE;
  }
}
