// "Daily Alarm Actions" (163): the alarm time and actions, the test signal with its device,
// the reference measurement, the daily program with its template, and "Test run now!".
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_dialogs.h"
#include "common/help_pages.h"
#include "common/main_window_handle.h"
#include "common/time_controls.h"
#include "common/time_stamps.h"
#include "field/daily_alarm.h"
#include "field/field_windows.h"
#include "field/mail_templates.h"
#include "resources/alarm_email_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "common/folder_paths.h"
#include "settings/monitor_dialog_rules.h"
#include "settings/settings_blocks.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

namespace {

// Entries of the loop combo in display order. FillLoopList uses the array index as the combo
// index, so both must keep the same order.
constexpr int LOOP_COUNTS[] = {1, 3, 5, 9, 17, 33, 65, 129, 257, 513};
// FillDeviceList also uses this cap to check the stored device: numbers 0 to 9 can stay selected,
// and 10 or above falls back to 0.
constexpr UINT MAX_LISTED_DEVICES = 10;
constexpr int PROGRAM_PATH_SIZE = 6144;
// The spins report their arrows and never move themselves: the edits hold the values.
constexpr int SPIN_RANGE = 100;

// Reads the control, not gDailyAlarm, so it gives the state on screen, including clicks that OK
// has not stored yet.
bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
// Any nonzero setting shows as checked. Setting a box this way sends no click notification, so a
// caller that changes a box others depend on must call UpdateDailyAlarmControls itself.
void SetChecked(HWND dialog, int control, int32_t on) {
  CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}
void Enable(HWND dialog, int control, bool on) { EnableWindow(GetDlgItem(dialog, control), on); }

// The format must take exactly one double, since the value is passed through unchanged.
void ShowNumber(HWND dialog, int control, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, control, text);
}
void ShowInteger(HWND dialog, int control, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%i", value);
  SetDlgItemTextA(dialog, control, text);
}

// "%i" of the control's text; false when it holds no number.
bool ReadInteger(HWND dialog, int control, int32_t* value) {
  // "%i" also accepts prefixes: "0x10" reads as 16 and "010" as 8. On empty or non-numeric text
  // *value is left untouched, and StoreDailyAlarmDialog relies on this to keep the old setting.
  char text[64] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return std::sscanf(text, "%i", value) == 1;
}

// The loop count as the combo shows it; with fromSelection the chosen entry (its edit is not
// updated yet while the selection changes). 1 when it is no number.
int32_t ReadLoops(HWND dialog, bool fromSelection) {
  char text[64] = "";
  // The position in the list, or CB_ERR when the count was typed in and matches no selection. In
  // that case the edit text is read even with fromSelection set.
  const LRESULT entry = SendDlgItemMessageA(dialog, IDC_DA_LOOPS, CB_GETCURSEL, 0, 0);
  // CB_GETLBTEXT takes no buffer size. The entries come from FillLoopList and have at most three
  // digits, so they fit in text.
  if (fromSelection && entry != CB_ERR)
    SendDlgItemMessageA(dialog, IDC_DA_LOOPS, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text));
  else
    GetDlgItemTextA(dialog, IDC_DA_LOOPS, text, sizeof text);
  int32_t loops;
  return std::sscanf(text, "%i", &loops) == 1 ? loops : 1;
}

// Loops times duration in minutes, from what the dialog shows at this moment: 9 loops of 20 s give
// 180 s, shown as "3.0 min)". A duration that is no number counts as 0.
void ShowTotalMeasurementTime(HWND dialog, bool fromSelection) {
  int32_t duration = 0;
  ReadInteger(dialog, IDC_DA_DURATION, &duration);
  // The cast comes before the product, so large typed numbers multiply as double and cannot
  // overflow an int.
  const double minutes = static_cast<double>(ReadLoops(dialog, fromSelection)) * duration / 60.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f min)", minutes);
  SetDlgItemTextA(dialog, IDC_DA_TOTAL_TIME, text);
}

// Rebuilds the list and selects the entry equal to loops: 17 selects index 4. A count outside the
// list, such as 7, leaves selected at -1.
void FillLoopList(HWND dialog, int32_t loops) {
  SendDlgItemMessageA(dialog, IDC_DA_LOOPS, CB_RESETCONTENT, 0, 0);
  int selected = -1;
  for (int i = 0; i < static_cast<int>(sizeof LOOP_COUNTS / sizeof LOOP_COUNTS[0]); ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", LOOP_COUNTS[i]);
    SendDlgItemMessageA(dialog, IDC_DA_LOOPS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (LOOP_COUNTS[i] == loops) selected = i;
  }
  // With -1 this clears both the selection and the edit, so the unlisted count has to be written
  // to the edit after it, not before.
  SendDlgItemMessageA(dialog, IDC_DA_LOOPS, CB_SETCURSEL, selected, 0);
  if (selected < 0) ShowInteger(dialog, IDC_DA_LOOPS, loops);  // a count of an older file
}

// A stored device the computer no longer has becomes the first.
void FillDeviceList(HWND dialog) {
  SendDlgItemMessageA(dialog, IDC_DA_DEVICE, CB_RESETCONTENT, 0, 0);
  UINT count = waveOutGetNumDevs();
  if (count > MAX_LISTED_DEVICES) count = MAX_LISTED_DEVICES;
  for (UINT i = 0; i < count; ++i) {
    WAVEOUTCAPSA caps{};
    // A device whose capabilities can't be read still gets an entry, with an empty name. Skipping
    // it would shift the later entries, and list positions would no longer match device numbers.
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    char text[128];
    FormatOutputDeviceEntry(text, sizeof text, static_cast<int>(i), caps.szPname, caps.vDriverVersion);
    const LRESULT entry =
        SendDlgItemMessageA(dialog, IDC_DA_DEVICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The device number is kept times 256, and ChosenDevice divides it again: device 3 is stored
    // as 768 and comes back as 3. Both places must use the same factor.
    SendDlgItemMessageA(dialog, IDC_DA_DEVICE, CB_SETITEMDATA, entry, static_cast<LPARAM>(i) * 256);
  }
  // This changes the live setting as soon as the dialog is filled, even if the user then cancels.
  // With no devices at all the setting becomes 0 and the list stays empty.
  if (gDailyAlarm.TestSignal_device >= count) gDailyAlarm.TestSignal_device = 0;
  // Takes the device number as the list position, which holds because the loop adds the entries in
  // device order.
  SendDlgItemMessageA(dialog, IDC_DA_DEVICE, CB_SETCURSEL, gDailyAlarm.TestSignal_device, 0);
}

// The chosen output device; the stored one when none is chosen.
uint8_t ChosenDevice(HWND dialog) {
  // CB_ERR means no selection, as with an empty list. The stored device is then returned, so
  // saving the dialog does not change it.
  const LRESULT entry = SendDlgItemMessageA(dialog, IDC_DA_DEVICE, CB_GETCURSEL, 0, 0);
  if (entry == CB_ERR) return gDailyAlarm.TestSignal_device;
  const LRESULT data = SendDlgItemMessageA(dialog, IDC_DA_DEVICE, CB_GETITEMDATA, entry, 0);
  return static_cast<uint8_t>(data / 256);
}

// Derives every enabled state from the check boxes on screen, so it must run after each change to
// one of them, by click or by code. The loop count and duration are not switched here: the length
// of button1's press is computed from them too.
void UpdateDailyAlarmControls(HWND dialog) {
  const bool testSignal = IsChecked(dialog, IDC_DA_TEST_SIGNAL);
  Enable(dialog, IDC_DA_DEVICE, testSignal);
  Enable(dialog, IDC_DA_TEST_SIGNAL_NAME, testSignal);
  Enable(dialog, IDC_DA_KEEP_OLD_LOGS, IsChecked(dialog, IDC_DA_LOG_RESET));
  Enable(dialog, IDC_DA_COMMAND, IsChecked(dialog, IDC_DA_RUN_PROGRAM));
  const bool move = IsChecked(dialog, IDC_DA_MOVE);
  Enable(dialog, IDC_DA_DESTINATION, move);
  Enable(dialog, IDC_DA_MOVE_DELETE, move);
  Enable(dialog, IDC_DA_DELETE_DAYS, IsChecked(dialog, IDC_DA_DELETE_OLD));
  const bool reference = IsChecked(dialog, IDC_DA_REFERENCE);
  for (int control : {IDC_DA_CALIBRATE_TRIGGER, IDC_DA_DELTA_LABEL, IDC_DA_DELTA,
                      IDC_DA_OFF_DAYS_LABEL, IDC_DA_OFF_DAYS})
    Enable(dialog, control, reference);
  Enable(dialog, IDC_DA_EMAIL_SETTINGS, IsChecked(dialog, IDC_DA_EMAIL_LEVEL));
}

// Shows gDailyAlarm in the controls, at opening and again after the defaults are set. Both the
// total time and the enabled states are worked out from the controls, so those calls come after
// the values are in.
void FillDailyAlarmDialog(HWND dialog) {
  const DailyAlarmSettings& a = gDailyAlarm;
  SetTimeEditValue(GetDlgItem(dialog, IDC_DA_HOUR), a.TestSignal_hour, TIME_FIELD_HOUR);
  SetTimeEditValue(GetDlgItem(dialog, IDC_DA_MINUTE), a.TestSignal_min, TIME_FIELD_MINUTE);
  SetChecked(dialog, IDC_DA_AUTORUN, a.TestSignal_autorun);
  SetChecked(dialog, IDC_DA_TEST_SIGNAL, a.TestSignal_enable);
  SetDlgItemTextA(dialog, IDC_DA_TEST_SIGNAL_NAME, a.TestSignal_filename);
  SetChecked(dialog, IDC_DA_FORCE_TRIGGER, a.TestSignal_direct);
  SetChecked(dialog, IDC_DA_BUTTON1, a.TestSignal_button1);
  SetChecked(dialog, IDC_DA_REFERENCE, a.TestSignal_refsignallevel);
  FillLoopList(dialog, a.TestSignal_loops);
  ShowInteger(dialog, IDC_DA_DURATION, a.TestSignal_duration);
  SetChecked(dialog, IDC_DA_CALIBRATE_TRIGGER, a.TestSignal_refsignalcalibratetrigger);
  ShowNumber(dialog, IDC_DA_DELTA, "%.1f", a.TestSignal_refleveldelta);
  ShowInteger(dialog, IDC_DA_OFF_DAYS, a.TestSignal_refoffdayslimit);
  SetChecked(dialog, IDC_DA_EMAIL_LEVEL, a.EmailSPL);
  SetChecked(dialog, IDC_DA_LOG_RESET, a.LogFile_reset);
  SetChecked(dialog, IDC_DA_KEEP_OLD_LOGS, a.LogFile_keepoldfiles);
  SetChecked(dialog, IDC_DA_RUN_PROGRAM, a.LogFile_runprogram);
  // Leaves room for the terminating null. The limit applies to typing only; a longer text set by
  // the program is cut when GetDlgItemTextA copies it into the setting.
  SendDlgItemMessageA(dialog, IDC_DA_COMMAND, EM_LIMITTEXT, sizeof a.szLogFileRunProgramName - 1, 0);
  SetDlgItemTextA(dialog, IDC_DA_COMMAND, a.szLogFileRunProgramName);
  SetChecked(dialog, IDC_DA_MOVE, a.MoveFiles);
  SetDlgItemTextA(dialog, IDC_DA_DESTINATION, a.MoveFiles_path);
  SetChecked(dialog, IDC_DA_MOVE_DELETE, a.MoveFiles_delete);
  SetChecked(dialog, IDC_DA_USB_POWER, a.MoveFiles_USBpower);
  SetChecked(dialog, IDC_DA_DELETE_OLD, a.bDeleteOldFiles);
  ShowInteger(dialog, IDC_DA_DELETE_DAYS, a.ideleteoldfilesdays);
  FillDeviceList(dialog);
  ShowTotalMeasurementTime(dialog, false);
  // Both boxes are hidden but still hold their settings. StoreDailyAlarmDialog reads them back, so
  // the stored values survive an OK; removing the SetChecked calls above would clear them.
  ShowWindow(GetDlgItem(dialog, IDC_DA_BUTTON1), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_DA_USB_POWER), SW_HIDE);
  UpdateDailyAlarmControls(dialog);
}

// Copies the destination folder and makes it end in a backslash: "D:\Rec" becomes "D:\Rec\". An
// empty text stays empty, and a path that fills the buffer is left as it is, because the backslash
// and the null need one more byte.
void StoreDestination(HWND dialog, char* path, size_t size) {
  GetDlgItemTextA(dialog, IDC_DA_DESTINATION, path, static_cast<int>(size));
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] != '\\' && length + 1 < size) {
    path[length] = '\\';
    path[length + 1] = '\0';
  }
}

// Copies all controls into the live settings, which the daily actions read at their next tick, so
// there is no separate apply step. Duration, delta, off days and delete days keep their old value
// when the text is no number; the loop count becomes 1 instead.
void StoreDailyAlarmDialog(HWND dialog) {
  DailyAlarmSettings& a = gDailyAlarm;
  a.TestSignal_hour = ReadTimeEditValue(GetDlgItem(dialog, IDC_DA_HOUR), TIME_FIELD_HOUR);
  a.TestSignal_min = ReadTimeEditValue(GetDlgItem(dialog, IDC_DA_MINUTE), TIME_FIELD_MINUTE);
  a.TestSignal_autorun = IsChecked(dialog, IDC_DA_AUTORUN);
  a.TestSignal_enable = IsChecked(dialog, IDC_DA_TEST_SIGNAL);
  GetDlgItemTextA(dialog, IDC_DA_TEST_SIGNAL_NAME, a.TestSignal_filename, sizeof a.TestSignal_filename);
  a.TestSignal_device = ChosenDevice(dialog);
  a.TestSignal_direct = IsChecked(dialog, IDC_DA_FORCE_TRIGGER);
  a.TestSignal_button1 = IsChecked(dialog, IDC_DA_BUTTON1);
  a.TestSignal_refsignallevel = IsChecked(dialog, IDC_DA_REFERENCE);
  // Only ever switched on here; clearing the reference box leaves gTrgCalTakeMax as it was.
  if (a.TestSignal_refsignallevel) gTrgCalTakeMax = 1;  // the measurement takes the maximum
  // The edit is up to date by now, so its text is read and a typed count outside the list is kept.
  a.TestSignal_loops = ReadLoops(dialog, false);
  ReadInteger(dialog, IDC_DA_DURATION, &a.TestSignal_duration);
  a.TestSignal_refsignalcalibratetrigger = IsChecked(dialog, IDC_DA_CALIBRATE_TRIGGER);
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_DA_DELTA, text, sizeof text);
  float delta;
  // A negative delta is stored as 0: "-3" gives 0.0, while "abc" leaves the stored delta alone.
  if (std::sscanf(text, "%f", &delta) == 1) a.TestSignal_refleveldelta = delta < 0.0f ? 0.0f : delta;
  ReadInteger(dialog, IDC_DA_OFF_DAYS, &a.TestSignal_refoffdayslimit);
  a.EmailSPL = IsChecked(dialog, IDC_DA_EMAIL_LEVEL);
  a.LogFile_reset = IsChecked(dialog, IDC_DA_LOG_RESET);
  a.LogFile_keepoldfiles = IsChecked(dialog, IDC_DA_KEEP_OLD_LOGS);
  a.LogFile_runprogram = IsChecked(dialog, IDC_DA_RUN_PROGRAM);
  GetDlgItemTextA(dialog, IDC_DA_COMMAND, a.szLogFileRunProgramName, sizeof a.szLogFileRunProgramName);
  a.MoveFiles = IsChecked(dialog, IDC_DA_MOVE);
  StoreDestination(dialog, a.MoveFiles_path, sizeof a.MoveFiles_path);
  a.MoveFiles_delete = IsChecked(dialog, IDC_DA_MOVE_DELETE);
  a.MoveFiles_USBpower = IsChecked(dialog, IDC_DA_USB_POWER);
  a.bDeleteOldFiles = IsChecked(dialog, IDC_DA_DELETE_OLD);
  ReadInteger(dialog, IDC_DA_DELETE_DAYS, &a.ideleteoldfilesdays);
}

// An arrow moves the hour or minute by one, wrapped, and stores it at once.
INT_PTR OnSpin(HWND dialog, const NMHDR* header) {
  // Other notifications go back unhandled. The code must be checked before the NMUPDOWN cast
  // below, since only UDN_DELTAPOS carries that structure.
  if (header->code != UDN_DELTAPOS) return FALSE;
  int edit, kind;
  int32_t* setting;
  if (header->idFrom == IDC_DA_HOUR_SPIN) {
    edit = IDC_DA_HOUR, kind = TIME_FIELD_HOUR, setting = &gDailyAlarm.TestSignal_hour;
  } else if (header->idFrom == IDC_DA_MINUTE_SPIN) {
    edit = IDC_DA_MINUTE, kind = TIME_FIELD_MINUTE, setting = &gDailyAlarm.TestSignal_min;
  } else {
    return FALSE;
  }
  // Only the sign of iDelta counts, so a held arrow whose delta grows still steps by one each
  // time.
  const NMUPDOWN* updown = reinterpret_cast<const NMUPDOWN*>(header);
  *setting = StepTimeEditValue(GetDlgItem(dialog, edit), kind, updown->iDelta > 0 ? 1 : -1);
  // A dialog procedure passes a notification's result through DWLP_MSGRESULT. Nonzero refuses the
  // position change, so the spin stays at the middle where SetUpSpins put it.
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
  return TRUE;
}

// The position sits at 50 in a range of 0 to 100, which leaves room in both directions. At an end
// of the range one of the arrows would have nowhere to go.
void SetUpSpins(HWND dialog) {
  for (int spin : {IDC_DA_HOUR_SPIN, IDC_DA_MINUTE_SPIN}) {
    SendDlgItemMessageA(dialog, spin, UDM_SETRANGE32, 0, SPIN_RANGE);
    SendDlgItemMessageA(dialog, spin, UDM_SETPOS32, 0, SPIN_RANGE / 2);
  }
}

// The current name is passed in as the starting path. The edit changes only when a file is chosen,
// and the setting only when the dialog is stored.
void ChooseTestSignalFile(HWND dialog) {
  char path[FILE_DIALOG_PATH_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_DA_TEST_SIGNAL_NAME, path, sizeof path);
  if (BrowseForOpenFile(dialog, path, OPEN_WAV_FILE, 0, sizeof path))
    SetDlgItemTextA(dialog, IDC_DA_TEST_SIGNAL_NAME, path);
}

// The chosen path replaces the whole command line, including any arguments typed behind the
// program.
void ChooseProgram(HWND dialog) {
  char path[PROGRAM_PATH_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_DA_COMMAND, path, sizeof path);
  if (BrowseForOpenFile(dialog, path, OPEN_PROGRAM_FILE, 0, sizeof path))
    SetDlgItemTextA(dialog, IDC_DA_COMMAND, path);
}

// The shown file on the chosen device, now; the device choice is kept even on Cancel.
void PlayTestSignalNow(HWND dialog) {
  // Only the device goes into the settings here. The file name is read into a local copy and is
  // stored later, with OK or a test run.
  gDailyAlarm.TestSignal_device = ChosenDevice(dialog);
  char path[sizeof gDailyAlarm.TestSignal_filename] = "";
  GetDlgItemTextA(dialog, IDC_DA_TEST_SIGNAL_NAME, path, sizeof path);
  PlayTestSignal(gMainWindow ? gMainWindow : dialog, path, gDailyAlarm.TestSignal_device);
}

// Runs the line as it stands in the edit, stored or not, through the same call as the daily run.
void RunCommandNow(HWND dialog) {
  char line[sizeof gDailyAlarm.szLogFileRunProgramName] = "";
  GetDlgItemTextA(dialog, IDC_DA_COMMAND, line, sizeof line);
  RunCommandLine(line, 0, 0);
}

// Fills in a command line that mails the status, and ticks the boxes it goes with. With both the
// program and the LOG reset on, the daily run delays the reset by 300 s, so the program can still
// read the LOG files.
void WriteStatusMailTemplate(HWND dialog) {
  char attachments[FILE_NAME_PATH_SIZE];
  std::snprintf(attachments, sizeof attachments, "%s", gConfig.BaseDirectory);
  AppendSubfolderName(attachments);
  const std::string line =
      BuildStatusMailTemplate(gProgramFolderPath, attachments, gConfig.BaseDirectory);
  SetDlgItemTextA(dialog, IDC_DA_COMMAND, line.c_str());
  SetChecked(dialog, IDC_DA_LOG_RESET, 1);
  SetChecked(dialog, IDC_DA_RUN_PROGRAM, 1);
  UpdateDailyAlarmControls(dialog);
  // Takes effect at once, while the command and the two boxes wait for the dialog to be stored.
  // The daily run writes the status file before it starts the program.
  gStatusEnabled = 1;  // the mail's body is "status.txt"
}

// "Email signal level" needs the measurement: switching it on switches that on too.
void OnEmailLevelClicked(HWND dialog) {
  // Works in one direction: switching the e-mail off leaves the measurement as it is.
  if (IsChecked(dialog, IDC_DA_EMAIL_LEVEL)) SetChecked(dialog, IDC_DA_REFERENCE, 1);
  UpdateDailyAlarmControls(dialog);
}

// The signal generator box and the USB power box exclude each other.
void OnExclusiveBoxClicked(HWND dialog, int control) {
  const int other = control == IDC_DA_BUTTON1 ? IDC_DA_USB_POWER : IDC_DA_BUTTON1;
  // Clears the other box only when this one was switched on, so both may be off.
  if (IsChecked(dialog, control)) SetChecked(dialog, other, 0);
}

// Dispatches by control ID. The notification code matters only for the duration and the loop
// combo, which also send messages that change no value.
INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (control) {
    case IDC_DA_TEST_SIGNAL:
    case IDC_DA_LOG_RESET:
    case IDC_DA_RUN_PROGRAM:
    case IDC_DA_MOVE:
    case IDC_DA_DELETE_OLD:
    case IDC_DA_REFERENCE:
      UpdateDailyAlarmControls(dialog);
      return TRUE;
    case IDC_DA_BUTTON1:
    case IDC_DA_USB_POWER:
      OnExclusiveBoxClicked(dialog, control);
      return TRUE;
    case IDC_DA_EMAIL_LEVEL:
      OnEmailLevelClicked(dialog);
      return TRUE;
    case IDC_DA_DURATION:
      if (code == EN_CHANGE) ShowTotalMeasurementTime(dialog, false);
      return TRUE;
    case IDC_DA_LOOPS:
      // After CBN_SELCHANGE the new count must come from the list; after CBN_EDITCHANGE the typed
      // text is already in the edit.
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)
        ShowTotalMeasurementTime(dialog, code == CBN_SELCHANGE);
      return TRUE;
    case IDC_DA_TEST_SIGNAL_FILE:
      ChooseTestSignalFile(dialog);
      return TRUE;
    case IDC_DA_PLAY:
      PlayTestSignalNow(dialog);
      return TRUE;
    case IDC_DA_PROGRAM_FILE:
      ChooseProgram(dialog);
      return TRUE;
    case IDC_DA_RUN:
      RunCommandNow(dialog);
      return TRUE;
    case IDC_DA_TEMPLATE:
      WriteStatusMailTemplate(dialog);
      return TRUE;
    case IDC_DA_EMAIL_SETTINGS:
      DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_EMAIL_SIGNAL_LEVEL), dialog,
                      EmailSignalLevelDlgProc, 0);
      return TRUE;
    case IDC_DA_DEFAULT:
      // The settings are changed first because FillDailyAlarmDialog shows what gDailyAlarm holds.
      SetDailyAlarmDefaults();
      FillDailyAlarmDialog(dialog);
      return TRUE;
    case IDC_DA_TEST_RUN:
      // Stored before the request is raised, so the run uses the values on screen. The dialog
      // stays open, and a later Cancel does not undo the store. A pending move or LOG reset is
      // finished before the request is looked at.
      StoreDailyAlarmDialog(dialog);
      gAlarmRunRequested = 1;  // at the next tick while monitoring runs
      return TRUE;
    case IDOK:
      StoreDailyAlarmDialog(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    // Closes without storing the controls, but restores nothing: spin steps, a played device,
    // defaults and a test run's store remain.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "daily_alarm_actions");
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// The spins are set up before the fields are filled, and TRUE from WM_INITDIALOG lets Windows set
// the initial focus.
INT_PTR CALLBACK DailyAlarmActionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetUpSpins(dialog);
      FillDailyAlarmDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_NOTIFY:
      return OnSpin(dialog, reinterpret_cast<const NMHDR*>(lParam));
  }
  return FALSE;
}

// The up-down class must be registered before the dialog is created, because a template with an
// unknown control class fails to open. Returns 1 after OK, 0 after Cancel and -1 when the dialog
// could not be created.
INT_PTR RunDailyAlarmActionsDialog(HWND owner) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  return DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_DAILY_ALARM_ACTIONS), owner,
                         DailyAlarmActionsDlgProc, 0);
}
