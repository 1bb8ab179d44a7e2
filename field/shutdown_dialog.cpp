// "Shut Down / Sleep Time" (152): the schedule's mode, times and time program. "enable" and
// the spin buttons store at once; OK stores the rest.
#include <windows.h>

#include <commctrl.h>

#include "common/help_pages.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/time_controls.h"
#include "common/time_stamps.h"
#include "field/field_windows.h"
#include "field/shutdown_rules.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "resources/time_interval_ids.h"
#include "settings/config_paths.h"
#include "settings/dialog_visibility.h"

namespace {

// String 45 + n is the text for time program n, and its position n in the list is what gets stored
// in WakeUp_timeprog.
constexpr UINT FIRST_TIME_PROGRAM_STRING = 45;
// The position of a name is the number stored in ShutDown_mode, so this order must agree with the
// ShutdownMode values the schedule compares it with.
const char* const MODE_NAMES[] = {"shutdown", "sleep", "pause", "close TOLVANE"};

// Ties a spin button to its edit field and to the setting behind both. Setting points straight
// into gShutdown, so a write through it changes the running schedule at once.
struct TimeField {
  int Spin;
  int Edit;
  int Kind;
  int32_t* Setting;
};

const TimeField TIME_FIELDS[] = {
    {IDC_SD_FROM_HOUR_SPIN, IDC_SD_FROM_HOUR, TIME_FIELD_HOUR, &gShutdown.ShutDown_hour},
    {IDC_SD_FROM_MINUTE_SPIN, IDC_SD_FROM_MINUTE, TIME_FIELD_MINUTE, &gShutdown.ShutDown_min},
    {IDC_SD_UNTIL_HOUR_SPIN, IDC_SD_UNTIL_HOUR, TIME_FIELD_HOUR, &gShutdown.WakeUp_hour},
    {IDC_SD_UNTIL_MINUTE_SPIN, IDC_SD_UNTIL_MINUTE, TIME_FIELD_MINUTE, &gShutdown.WakeUp_min},
};

bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// Gives CB_ERR (-1) when nothing is selected; callers test for a negative value before using it as
// an index.
int Selection(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}

void AddEntry(HWND dialog, int control, const char* text) {
  SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void FillShutdownDialog(HWND dialog) {
  CheckDlgButton(dialog, IDC_SD_ENABLE, gShutdown.ShutDown_enable ? BST_CHECKED : BST_UNCHECKED);
  for (const TimeField& field : TIME_FIELDS)
    SetTimeEditValue(GetDlgItem(dialog, field.Edit), *field.Setting, static_cast<uint8_t>(field.Kind));
  for (const char* name : MODE_NAMES) AddEntry(dialog, IDC_SD_MODE, name);
  SendDlgItemMessageA(dialog, IDC_SD_MODE, CB_SETCURSEL, gShutdown.ShutDown_mode, 0);
  CheckDlgButton(dialog, IDC_SD_ADVANCED, gShutdown.WakeUp_advanced ? BST_CHECKED : BST_UNCHECKED);
  for (UINT n = 0; n < TIME_PROGRAM_COUNT; ++n) {
    // If the string can't be loaded the text stays empty, but an entry is still added, so later
    // programs keep their positions.
    char text[64] = "";
    LoadStringA(gInstance, FIRST_TIME_PROGRAM_STRING + n, text, sizeof text);
    AddEntry(dialog, IDC_SD_TIME_PROGRAM, text);
  }
  SendDlgItemMessageA(dialog, IDC_SD_TIME_PROGRAM, CB_SETCURSEL, gShutdown.WakeUp_timeprog, 0);
  // Needed here because CB_SETCURSEL and CheckDlgButton send no notification that would trigger
  // it; it comes last so that the mode and check box are already set.
  UpdateShutdownModeControls(dialog);
}

// The up arrow adds one (its proposed change is negative), the down arrow takes one away.
INT_PTR StepTimeField(HWND dialog, const NMHDR* header) {
  if (header->code != UDN_DELTAPOS) return FALSE;
  for (const TimeField& field : TIME_FIELDS) {
    if (static_cast<int>(header->idFrom) != field.Spin) continue;
    // Only the sign counts: an accelerated iDelta of -5 still steps the field by 1.
    const int delta = reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0 ? 1 : -1;
    *field.Setting = StepTimeEditValue(GetDlgItem(dialog, field.Edit), field.Kind, delta);
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);  // the spin's own position stays put
    // A dialog procedure must return TRUE for the DWLP_MSGRESULT value to reach the spin button as
    // the answer.
    return TRUE;
  }
  return FALSE;
}

// Typed times enter the settings here, while arrow steps are already stored and are simply read
// back from the edits.
void StoreShutdownDialog(HWND dialog) {
  for (const TimeField& field : TIME_FIELDS)
    *field.Setting = ReadTimeEditValue(GetDlgItem(dialog, field.Edit), field.Kind);
  const int mode = Selection(dialog, IDC_SD_MODE);
  // Without a selection the old mode stays; a cast of -1 to uint8_t would store 255.
  if (mode >= 0) gShutdown.ShutDown_mode = static_cast<uint8_t>(mode);
  gShutdown.WakeUp_advanced = Checked(dialog, IDC_SD_ADVANCED) ? 1 : 0;
  const int program = Selection(dialog, IDC_SD_TIME_PROGRAM);
  if (program >= 0) gShutdown.WakeUp_timeprog = static_cast<uint8_t>(program);
}

void EditTimeProgram(HWND dialog) {
  const int program = Selection(dialog, IDC_SD_TIME_PROGRAM);
  // Modal, so the next line runs after the editor has closed. Without a selection it opens program
  // 0.
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_TIME_INTERVAL), dialog, TimeIntervalDefinitionDlgProc,
                  program >= 0 ? program : 0);
  // The edited program may give another state for the same minute. Starting from 0, an inactive
  // program causes no stop or sleep at the next check, and an active one counts as newly begun.
  gShutdownSchedule.WindowState = 0;
}

void OnShutdownCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_SD_ENABLE:
      gShutdown.ShutDown_enable = Checked(dialog, IDC_SD_ENABLE) ? 1 : 0;
      return;
    case IDC_SD_MODE:
      // The list also reports focus changes and opening under this id; those leave the mode as it
      // is.
      if (code == CBN_SELCHANGE) UpdateShutdownModeControls(dialog);
      return;
    case IDC_SD_ADVANCED:
      UpdateShutdownModeControls(dialog);
      return;
    case IDC_SD_TIME_PROGRAM_EDIT:
      EditTimeProgram(dialog);
      return;
    case IDOK:
      StoreShutdownDialog(dialog);
      EndDialog(dialog, 1);
      return;
    case IDCANCEL:
      // Leaves out the stores of OK; what the enable box and the arrows have written stays.
      EndDialog(dialog, 0);
      return;
    case IDHELP:
      OpenHelpTopic(dialog, "shut_down_sleep_time");
      return;
  }
}

}  // namespace

INT_PTR CALLBACK ShutdownSleepTimeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillShutdownDialog(dialog);
      return TRUE;
    case WM_NOTIFY:
      return StepTimeField(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      OnShutdownCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}
