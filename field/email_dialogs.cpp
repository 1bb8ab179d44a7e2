// "Email Error Report" (1902) and "Email signal level settings" (1919): the two mailer command
// lines, their switches and thresholds, and the template buttons.
#include <cstdio>
#include <string>

#include "common/help_pages.h"
#include "field/daily_alarm.h"
#include "field/field_windows.h"
#include "field/mail_templates.h"
#include "resources/alarm_email_ids.h"
#include "settings/configuration.h"
#include "common/folder_paths.h"
#include "settings/settings_blocks.h"

namespace {

// Both dialogs keep at most this much of their command line.
constexpr int DIALOG_COMMAND_SIZE = 6144;

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// Shows whole numbers only: 59.6 appears as 60, and 60 is then what ReadThreshold reads back from
// the edit on OK.
void ShowThreshold(HWND dialog, int control, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  SetDlgItemTextA(dialog, control, text);
}

// A text that holds no number keeps the value.
void ReadThreshold(HWND dialog, int control, float* value) {
  // The empty text covers an edit that yields nothing: sscanf then finds no number. It reads only
  // the leading number, so "45 dB" gives 45, while "dB 45" leaves the old value in place.
  char text[64] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  float number;
  if (std::sscanf(text, "%f", &number) == 1) *value = number;
}

// The command can be edited only while the box is checked. Code that sets the box has to call this
// itself, because CheckDlgButton sends no WM_COMMAND; only a user's click reaches the
// IDC_ER_ENABLE case.
void EnableErrorReportCommand(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_ER_COMMAND), IsChecked(dialog, IDC_ER_ENABLE));
}

void FillErrorReportDialog(HWND dialog) {
  // One less than the buffer size leaves room for the terminating null: at most 6143 characters
  // can be typed. The limit applies to user input, not to text set by SetDlgItemTextA.
  SendDlgItemMessageA(dialog, IDC_ER_COMMAND, EM_LIMITTEXT, DIALOG_COMMAND_SIZE - 1, 0);
  CheckDlgButton(dialog, IDC_ER_ENABLE, gDailyAlarm.ErrorReport_runprogram ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(dialog, IDC_ER_COMMAND, gDailyAlarm.szErrorReportProgramName);
  EnableErrorReportCommand(dialog);
}

// The command is stored even while its edit is disabled, so switching the report off does not lose
// the line.
void StoreErrorReportDialog(HWND dialog) {
  gDailyAlarm.ErrorReport_runprogram = IsChecked(dialog, IDC_ER_ENABLE) ? 1 : 0;
  GetDlgItemTextA(dialog, IDC_ER_COMMAND, gDailyAlarm.szErrorReportProgramName, DIALOG_COMMAND_SIZE);
}

// Fills the controls only; the command and the check reach gDailyAlarm when StoreErrorReportDialog
// runs, on OK or a test run. The status switch is set at once and stays set after Cancel.
void WriteErrorReportTemplate(HWND dialog) {
  const std::string line = BuildErrorReportTemplate(gProgramFolderPath, gConfig.BaseDirectory);
  SetDlgItemTextA(dialog, IDC_ER_COMMAND, line.c_str());
  CheckDlgButton(dialog, IDC_ER_ENABLE, BST_CHECKED);
  EnableErrorReportCommand(dialog);
  gStatusEnabled = 1;  // the report's body is "status.txt"
}

void FillSignalLevelDialog(HWND dialog) {
  SendDlgItemMessageA(dialog, IDC_SL_COMMAND, EM_LIMITTEXT, DIALOG_COMMAND_SIZE - 1, 0);
  SetDlgItemTextA(dialog, IDC_SL_COMMAND, gDailyAlarm.szEmailSPLProgramName);
  ShowThreshold(dialog, IDC_SL_LOW_THRESHOLD, gDailyAlarm.EmailSPL_lowsignalthreshold);
  ShowThreshold(dialog, IDC_SL_NO_THRESHOLD, gDailyAlarm.EmailSPL_nosignalthreshold);
}

// The command is replaced by whatever the edit holds, even nothing, whereas a threshold without a
// readable number keeps its earlier value.
void StoreSignalLevelDialog(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_SL_COMMAND, gDailyAlarm.szEmailSPLProgramName, DIALOG_COMMAND_SIZE);
  ReadThreshold(dialog, IDC_SL_LOW_THRESHOLD, &gDailyAlarm.EmailSPL_lowsignalthreshold);
  ReadThreshold(dialog, IDC_SL_NO_THRESHOLD, &gDailyAlarm.EmailSPL_nosignalthreshold);
}

// The edit's text as it stands, placeholder and all.
void RunSignalLevelCommand(HWND dialog) {
  char line[DIALOG_COMMAND_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_SL_COMMAND, line, sizeof line);
  // Neither hidden nor waited for, so the dialog goes on at once. The line comes from the edit
  // rather than from gDailyAlarm, which lets a command be tried without storing it.
  RunCommandLine(line, 0, 0);
}

// The template replaces the edit's text and is kept only by OK, while gStatusEnabled changes
// immediately, whichever way the dialog ends.
void WriteSignalLevelTemplate(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_SL_COMMAND, BuildSignalLevelTemplate(gProgramFolderPath).c_str());
  gStatusEnabled = 1;
}

}  // namespace

// Settings move into the controls on WM_INITDIALOG and back on OK or a test run. The dialog result
// is 1 for OK and 0 for Cancel.
INT_PTR CALLBACK EmailErrorReportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillErrorReportDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ER_ENABLE:
          EnableErrorReportCommand(dialog);
          return TRUE;
        case IDC_ER_TEMPLATE:
          WriteErrorReportTemplate(dialog);
          return TRUE;
        case IDC_ER_TEST_RUN:
          // SendErrorReport takes no arguments, so the entries are stored first for it to work
          // from. They remain stored if the dialog is then cancelled.
          StoreErrorReportDialog(dialog);
          SendErrorReport();
          return TRUE;
        case IDOK:
          StoreErrorReportDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "email_error_report");
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Unlike the error report's test, running the command here stores nothing: gDailyAlarm changes
// only on OK, so Cancel keeps the earlier line and thresholds.
INT_PTR CALLBACK EmailSignalLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillSignalLevelDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SL_RUN:
          RunSignalLevelCommand(dialog);
          return TRUE;
        case IDC_SL_TEMPLATE:
          WriteSignalLevelTemplate(dialog);
          return TRUE;
        case IDOK:
          StoreSignalLevelDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "email_signal_level");
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
