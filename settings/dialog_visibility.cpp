/*
 * Takes the current choice from a dialog's controls, or from gPlaylistSettings for the playlist
 * window, hands it to the matching Decide function and applies the outcome with ShowControls. The
 * ControlStates is a local that each Decide function empties first, so nothing carries over from
 * one call to the next.
 */
#include "settings/dialog_visibility.h"

#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "settings/control_states_windows.h"
#include "settings/dialog_visibility_rules.h"
#include "settings/settings_blocks.h"

namespace {

// CB_GETCURSEL gives CB_ERR, which is -1, when no entry is selected; the Decide functions treat
// that as out of range.
int Selection(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}

bool Checked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

}  // namespace

void UpdateCtrlOutActionControls(HWND dialog) {
  ControlStates shown;
  if (DecideCtrlOutActionControls(Selection(dialog, IDC_CO_ACTION), &shown))
    ShowControls(dialog, shown);
}

void UpdateCtrlOutTriggerControls(HWND dialog) {
  ControlStates shown;
  DecideCtrlOutTriggerControls(Checked(dialog, IDC_CO_ANY_TRIGGER),
                               Selection(dialog, IDC_CO_TRIGGER_OUT), &shown);
  ShowControls(dialog, shown);
}

void UpdatePlaylistTimetableControls(HWND dialog) {
  ControlStates shown;
  DecidePlaylistTimetableControls(gPlaylistSettings.Timetable != 0, gPlaylistSettings.StartBase,
                                  &shown);
  ShowControls(dialog, shown);
}

void UpdateShutdownModeControls(HWND dialog) {
  ControlStates shown;
  const char* firstLabel = nullptr;
  // firstLabel is still null when the mode is refused, so the return must come before the label is
  // set.
  if (!DecideShutdownModeControls(Selection(dialog, IDC_SD_MODE), Checked(dialog, IDC_SD_ADVANCED),
                                  &shown, &firstLabel))
    return;
  ShowControls(dialog, shown);
  SetDlgItemTextA(dialog, IDC_SD_FROM_LABEL, firstLabel);
}
