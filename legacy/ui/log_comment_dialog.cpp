/*
 * Shows and edits the shared comment settings: the text, the target and three options. Opening
 * copies the globals into the controls and moves the window to the place kept in the configuration
 * file. Only OK copies the controls back, calls MarkCommentTargets and saves the place.
 */
#include "legacy/ui/log_comment_dialog.h"

#include "legacy/common/number_text.h"
#include "legacy/common/program_windows.h"
#include "legacy/engine/log_comment_state.h"
#include "legacy/engine/log_comments.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_LOG_COMMENT = 9003;

void CheckBox(HWND dialog, int control, int32_t on) {
  CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// The place the dialog had last time, when the configuration file keeps one.
void MoveToSavedPlace(HWND dialog) {
  char x[32] = "", y[32] = "";
  GetPrivateProfileStringA("Configuration", "x1comment", "", x, sizeof x, gConfigPath);
  GetPrivateProfileStringA("Configuration", "y1comment", "", y, sizeof y, gConfigPath);
  int32_t left = 0, top = 0;
  // The y entry alone decides whether a place was saved; when it is empty or not a number, the
  // dialog stays where Windows put it.
  if (!y[0] || !ParseIntegerText(y, &top)) return;
  ParseIntegerText(x, &left);
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SavePlace(HWND dialog) {
  RECT place;
  GetWindowRect(dialog, &place);
  WriteConfigurationFlag("x1comment", static_cast<int>(place.left));
  WriteConfigurationFlag("y1comment", static_cast<int>(place.top));
}

void OnInitLogComment(HWND dialog) {
  // A fresh entry unless the text is kept; the comment itself changes only on OK, so that a
  // Cancel leaves what the following recordings' labels take.
  SendDlgItemMessageA(dialog, IDC_COMMENT_TEXT, EM_LIMITTEXT, COMMENT_TEXT_SIZE - 1, 0);
  SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, gKeepComment ? gCommentText : "");
  HWND list = GetDlgItem(dialog, IDC_COMMENT_CHANNEL);
  // The index in this list is the target: 0 for all, 1 for the first channel and so on. Inactive
  // channels get a "-" entry rather than none, so that the later indexes still match their
  // channels.
  SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("all"));
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    SendMessageA(list, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(gConfig.Active[channel] ? gConfig.Name[channel] : "-"));
  SendMessageA(list, CB_SETCURSEL, gCommentChannel <= CHANNEL_COUNT ? gCommentChannel : 0, 0);
  CheckBox(dialog, IDC_COMMENT_KEEP, gKeepComment);
  CheckBox(dialog, IDC_COMMENT_SAVE_LABEL, gSaveCommentLabel);
  CheckBox(dialog, IDC_COMMENT_TIME_STAMP, gCommentTimeStamp);
  MoveToSavedPlace(dialog);
}

void StoreLogComment(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_COMMENT_TEXT, gCommentText, COMMENT_TEXT_SIZE);
  const LRESULT target = SendDlgItemMessageA(dialog, IDC_COMMENT_CHANNEL, CB_GETCURSEL, 0, 0);
  // No selection comes back as -1 and is stored as 0, for all channels; without the range test the
  // cast would make it 255.
  gCommentChannel = static_cast<uint8_t>(target >= 0 && target <= CHANNEL_COUNT ? target : 0);
  gKeepComment = IsChecked(dialog, IDC_COMMENT_KEEP);
  gSaveCommentLabel = IsChecked(dialog, IDC_COMMENT_SAVE_LABEL);
  gCommentTimeStamp = IsChecked(dialog, IDC_COMMENT_TIME_STAMP);
  // Takes no arguments, so the text and target have to be in the globals before it runs.
  MarkCommentTargets();
  SavePlace(dialog);
}

void OnLogCommentCommand(HWND dialog, int command) {
  switch (command) {
    case IDOK:
      StoreLogComment(dialog);
      EndDialog(dialog, IDOK);
      break;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      break;
    case IDC_HELP_BUTTON:
      OpenHelpContext(dialog, HELP_CONTEXT_LOG_COMMENT);
      break;
  }
}

}  // namespace

INT_PTR CALLBACK LogCommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitLogComment(dialog);
      return TRUE;
    case WM_COMMAND:
      // Only the control id is passed on; ids without a case, such as that of the text box, are
      // ignored there.
      OnLogCommentCommand(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// Also returns -1 when the dialog can't be created, so test for IDOK rather than for anything but
// IDCANCEL.
INT_PTR ShowLogCommentDialog(HWND owner) {
  return DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_LOG_COMMENT), owner, LogCommentDlgProc, 0);
}
