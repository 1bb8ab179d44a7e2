// "Control Output settings" (150): edits gCtrlOutSettings and the DO line text in place.
#include <cstdio>
#include <cstring>

#include "common/file_dialogs.h"
#include "common/help_pages.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/text.h"
#include "field/automation_rules.h"
#include "field/field_windows.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "resources/time_interval_ids.h"
#include "settings/block_defaults.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/dialog_visibility.h"
#include "settings/settings_blocks.h"

namespace {

constexpr UINT WAV_FILTER_TEXT = 10001;
constexpr UINT PROGRAM_FILTER_TEXT = 11285;
// Leaves room for the terminator: the fields are read back with a size of ACTION_TEXT_LIMIT + 1,
// 2048 bytes.
constexpr int ACTION_TEXT_LIMIT = 2047;

// The list index is stored as the action and compared with PLAY_SOUND, so the order here must
// match the stored action values.
const char* const ACTION_NAMES[] = {"none", "run .exe", "DDE XTYP_POKE", "DDE XTYP_EXECUTE",
                                    "Play soundfile"};

LRESULT Send(HWND dialog, int control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, control, message, wParam, lParam);
}
void AddEntry(HWND dialog, int control, const char* text) {
  Send(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
// Gives CB_ERR (-1) when nothing is selected; callers rely on a negative value for that.
int Selection(HWND dialog, int control) {
  return static_cast<int>(Send(dialog, control, CB_GETCURSEL));
}
bool Checked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}
void Check(HWND dialog, int control, bool on) {
  CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}
void Show(HWND dialog, int control, bool shown) {
  ShowWindow(GetDlgItem(dialog, control), shown ? SW_SHOW : SW_HIDE);
}

// The entry index is the stored mode, so entries must be added in mode order. Which list is built
// depends on the stored flags, not on the check box; a changed box has to be stored before this
// runs.
void FillTriggerOutList(HWND dialog) {
  Send(dialog, IDC_CO_TRIGGER_OUT, CB_RESETCONTENT);
  const int32_t flags = gCtrlOutSettings.flags;
  if (flags & CtrlOutFlags::ANY_TRIGGER) {
    for (int i = 0; i < CTRL_OUT_TRIGGER_ENTRIES; ++i) {
      // Starts empty so that a string that fails to load still adds an entry and the later ones
      // keep their index. Entry 0 is string 28, entry 55 string 83.
      char text[128] = "";
      LoadStringA(gInstance, CTRL_OUT_TRIGGER_TEXT_FIRST + i, text, sizeof text);
      AddEntry(dialog, IDC_CO_TRIGGER_OUT, text);
    }
  } else {
    AddEntry(dialog, IDC_CO_TRIGGER_OUT, "any channel");
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      char text[64];
      // Entry 0 is "any channel", so channel index c lands at entry c + 1; an unnamed first
      // channel reads "channel 1".
      if (gConfig.Name[c][0])
        std::snprintf(text, sizeof text, "%s", gConfig.Name[c]);
      else
        std::snprintf(text, sizeof text, "channel %d", c + 1);
      AddEntry(dialog, IDC_CO_TRIGGER_OUT, text);
    }
  }
  // With "any trigger" the mode comes through unchanged. An index past the list clears the
  // selection, and StoreControlOutputDialog then leaves the stored mode alone.
  Send(dialog, IDC_CO_TRIGGER_OUT, CB_SETCURSEL,
       static_cast<WPARAM>(ShownTriggerOutMode(gCtrlOutSettings.wlzhtrgmode, flags)));
}

// Shows the settings blocks as they stand. It also runs on an open dialog, after a reset or a
// change of "any trigger", which is why both lists are emptied before they are filled.
void FillControlOutputDialog(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_CO_DO_LINES, gNiDaqmxSettings.DoLines);
  Send(dialog, IDC_CO_ACTION, CB_RESETCONTENT);
  for (const char* name : ACTION_NAMES) AddEntry(dialog, IDC_CO_ACTION, name);
  Send(dialog, IDC_CO_ACTION, CB_SETCURSEL, static_cast<WPARAM>(gCtrlOutSettings.action));
  FillTriggerOutList(dialog);
  Send(dialog, IDC_CO_START_LABEL, EM_LIMITTEXT, ACTION_TEXT_LIMIT);
  Send(dialog, IDC_CO_END_LABEL, EM_LIMITTEXT, ACTION_TEXT_LIMIT);
  SetDlgItemTextA(dialog, IDC_CO_START_LABEL, gCtrlOutSettings.start);
  SetDlgItemTextA(dialog, IDC_CO_END_LABEL, gCtrlOutSettings.end);
  const CtrlOutBoxes boxes = CtrlOutBoxesFromFlags(gCtrlOutSettings.flags);
  Check(dialog, IDC_CO_NIDAQMX_DO, boxes.NiDaqmxDo);
  Check(dialog, IDC_CO_TRIGGER_STATE, boxes.TriggerState);
  // The two radio buttons show one flag; storing reads back just the trigger state button.
  Check(dialog, IDC_CO_FILE_STATE, !boxes.TriggerState);
  Check(dialog, IDC_CO_APPEND_FILE_NAME, boxes.AppendFileName);
  Check(dialog, IDC_CO_APPEND_CHANNEL, boxes.AppendChannel);
  Check(dialog, IDC_CO_ACTIVE_LOW, boxes.ActiveLow);
  Check(dialog, IDC_CO_ANY_TRIGGER, boxes.AnyTrigger);
  // The maker's trigger output hardware is not driven by this program.
  Show(dialog, IDC_CO_NIDAQMX_DO, true);
  // Hidden controls are still filled above and read back on OK, so they must keep holding valid
  // values.
  Show(dialog, IDC_CO_TRIGGER_OUT, false);
  Show(dialog, IDC_CO_TRIGGER_OUT_LABEL, false);
  Show(dialog, IDC_CO_ANY_TRIGGER, false);
  UpdateCtrlOutActionControls(dialog);
  UpdateCtrlOutTriggerControls(dialog);
  EnableWindow(GetDlgItem(dialog, IDC_CO_DO_LINES), boxes.NiDaqmxDo ? TRUE : FALSE);
}

// The reverse of FillControlOutputDialog: writes straight into the settings blocks, without a
// working copy. The DO line text is trimmed in a local buffer first and cut to the size of its
// field when copied.
void StoreControlOutputDialog(HWND dialog) {
  char lines[256] = "";
  GetDlgItemTextA(dialog, IDC_CO_DO_LINES, lines, sizeof lines);
  TrimBlanks(lines);
  std::snprintf(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, "%s", lines);
  // A list without a selection (a stored value it has no entry for) keeps the value.
  const int action = Selection(dialog, IDC_CO_ACTION);
  if (action >= 0) gCtrlOutSettings.action = action;
  const int mode = Selection(dialog, IDC_CO_TRIGGER_OUT);
  if (mode >= 0) gCtrlOutSettings.wlzhtrgmode = mode;
  CtrlOutBoxes boxes;
  boxes.NiDaqmxDo = Checked(dialog, IDC_CO_NIDAQMX_DO);
  boxes.TriggerState = Checked(dialog, IDC_CO_TRIGGER_STATE);
  boxes.AppendFileName = Checked(dialog, IDC_CO_APPEND_FILE_NAME);
  boxes.AppendChannel = Checked(dialog, IDC_CO_APPEND_CHANNEL);
  boxes.ActiveLow = Checked(dialog, IDC_CO_ACTIVE_LOW);
  boxes.AnyTrigger = Checked(dialog, IDC_CO_ANY_TRIGGER);
  // Set after the mode was read: the selected index still belongs to the list built under the
  // previous flags.
  gCtrlOutSettings.flags = CtrlOutFlagsFromBoxes(boxes);
  GetDlgItemTextA(dialog, IDC_CO_START_LABEL, gCtrlOutSettings.start, ACTION_TEXT_LIMIT + 1);
  GetDlgItemTextA(dialog, IDC_CO_END_LABEL, gCtrlOutSettings.end, ACTION_TEXT_LIMIT + 1);
}

// Serves both the start and the end field; the selected action decides between sound files and
// programs. The path buffer goes in holding the search pattern and comes back with the chosen
// file, and the field stays as it is when the browse call returns 0.
void ChooseActionFile(HWND dialog, int field) {
  const bool sound = Selection(dialog, IDC_CO_ACTION) == PLAY_SOUND;
  char path[FILE_DIALOG_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", sound ? "*.wav" : "*.exe");
  if (BrowseForFileWithFilter(dialog, path, sound ? WAV_FILTER_TEXT : PROGRAM_FILTER_TEXT))
    SetDlgItemTextA(dialog, field, path);
}

void EditTimeProgram(HWND dialog) {
  // Entries 17..24 open time programs 0..7; entry 20, for example, passes 3 to the dialog as its
  // start parameter. Another entry, or no selection (-1), does nothing.
  const int program = TimeProgramOfTriggerOutEntry(Selection(dialog, IDC_CO_TRIGGER_OUT));
  if (program < 0) return;
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_TIME_INTERVAL), dialog,
                  TimeIntervalDefinitionDlgProc, program);
}

void OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK:
      StoreControlOutputDialog(dialog);
      EndDialog(dialog, 1);
      return;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    case IDC_CO_ANY_TRIGGER:
      if (code != BN_CLICKED) return;
      // Storing must come before filling, since the list is rebuilt from the stored flags. The
      // index is carried over: with entry 20 selected, clearing the box stores mode 20, and the
      // channel list then shows channel 1. Going the other way, entry 3 stays entry 3 and now
      // names string 31.
      StoreControlOutputDialog(dialog);
      FillControlOutputDialog(dialog);
      return;
    case IDC_CO_ACTION:
    case IDC_CO_TRIGGER_OUT:
      // The notification code is not looked at, so this runs for other list notifications besides
      // a new selection; both updates must bear being repeated.
      UpdateCtrlOutActionControls(dialog);
      UpdateCtrlOutTriggerControls(dialog);
      return;
    case IDC_CO_NIDAQMX_DO:
      // Repeats on a click what FillControlOutputDialog sets at the start, so that the line text
      // can be edited only while its box is checked.
      EnableWindow(GetDlgItem(dialog, IDC_CO_DO_LINES), Checked(dialog, IDC_CO_NIDAQMX_DO));
      return;
    case IDC_CO_START_FILE: ChooseActionFile(dialog, IDC_CO_START_LABEL); return;
    case IDC_CO_END_FILE: ChooseActionFile(dialog, IDC_CO_END_LABEL); return;
    case IDC_CO_TIME_PROGRAM_EDIT: EditTimeProgram(dialog); return;
    case IDC_CO_DEFAULT:
      // The reset works on the settings blocks, not on the controls, so the dialog has to be
      // filled again to show it.
      ResetControlOutputSettings();
      FillControlOutputDialog(dialog);
      return;
    case IDHELP: OpenHelpTopic(dialog, "control_output_settings"); return;
  }
}

}  // namespace

// Runs as a dialog procedure: TRUE for WM_INITDIALOG lets Windows set the first focus, and FALSE
// leaves a message to the default handling. The dialog ends with 1 after OK has stored the
// controls, and with 0 on cancel.
INT_PTR CALLBACK ControlOutputSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillControlOutputDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}
