/*
 * Runs the modal rat/mice batch dialog: it fills the controls from gFileNameSettings and
 * gFirstRatId, keeps the file name preview current and returns 1 or 0 through EndDialog. Batch
 * mode, batch name and first rat ID are written to the settings as soon as they change, so Cancel
 * does not take them back. Batch number, "increment" and prefix stay in the controls until Start
 * stores them. The preview reads the controls, not the stored prefix, and so shows what is typed
 * at that moment.
 */
#include "analysis/rat_batch_dialog.h"

#include <cstdio>
#include <string>

#include "analysis/call_windows.h"
#include "analysis/rat_batch.h"
#include "settings/channel_list.h"
#include "common/help_pages.h"
#include "resources/rat_batch_ids.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int PREVIEW_LINES = 8;
constexpr int NAME_TEXT_SIZE = 64;  // batch name and prefix fields
constexpr int NUMBER_TEXT_SIZE = 32;

// The channel of the j-th active one; -1 when there are fewer.
int ActiveChannel(int position) {
  // The position counts down only on active channels, because the && skips the decrement for the
  // others. With channels 1 and 4 active, position 1 drops to 0 at channel 1 and matches at
  // channel 4.
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
    if (gConfig.Active[ch] && position-- == 0) return ch;
  return -1;
}

void SetNumber(HWND dialog, int control, int32_t value) {
  char text[NUMBER_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
  SetDlgItemTextA(dialog, control, text);
}

void RefreshPreview(HWND dialog) { ShowRatBatchFileNames(dialog, CountActiveChannels()); }

void FillRatBatchDialog(HWND dialog) {
  const FileNameSettings& naming = gFileNameSettings;
  CheckDlgButton(dialog, IDC_RB_BATCH_MODE, naming.ratbatchmode ? BST_CHECKED : BST_UNCHECKED);
  // One less than the buffer size leaves room for the terminator when the fields are read back.
  SendDlgItemMessageA(dialog, IDC_RB_BATCH_NAME, EM_LIMITTEXT, NAME_TEXT_SIZE - 1, 0);
  SendDlgItemMessageA(dialog, IDC_RB_PREFIX, EM_LIMITTEXT, NAME_TEXT_SIZE - 1, 0);
  SetDlgItemTextA(dialog, IDC_RB_BATCH_NAME, naming.subfolderprefix);
  SetNumber(dialog, IDC_RB_BATCH_NUMBER, naming.subfoldernumber);
  CheckDlgButton(dialog, IDC_RB_INCREMENT, naming.incsubfolderno ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(dialog, IDC_RB_PREFIX, naming.prefix);
  // Setting an edit control's text sends EN_CHANGE, so HandleRatBatchCommand already runs during
  // this fill and parses the same ID back into gFirstRatId.
  SetNumber(dialog, IDC_RB_FIRST_RAT_ID, gFirstRatId);
  // Must follow the prefix and the rat ID, since the preview is read from those two controls.
  RefreshPreview(dialog);
  // Name and number belong to the batch subfolder, so their controls are greyed when subfolders
  // are off.
  const BOOL subfolders = naming.subfolders ? TRUE : FALSE;
  for (int control : {IDC_RB_BATCH_NAME, IDC_RB_BATCH_NUMBER, IDC_RB_INCREMENT, IDC_RB_RESET_BATCH_NUMBER})
    EnableWindow(GetDlgItem(dialog, control), subfolders);
}

// Start: the batch number, "increment" and the prefix; 1 while batch mode is still on.
INT_PTR StoreRatBatchStart(HWND dialog) {
  FileNameSettings& naming = gFileNameSettings;
  char text[NAME_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_RB_BATCH_NUMBER, text, sizeof text);
  // Text that is no valid number leaves the stored batch number as it was.
  ParseBatchNumber(text, &naming.subfoldernumber);
  naming.incsubfolderno = IsDlgButtonChecked(dialog, IDC_RB_INCREMENT) == BST_CHECKED;
  GetDlgItemTextA(dialog, IDC_RB_PREFIX, text, sizeof text);
  StoreRatBatchPrefix(text, naming.prefixwithspace, naming.prefix, sizeof naming.prefix);
  // Start with batch mode off returns 0, the same as Cancel, although the fields above have been
  // stored.
  return naming.ratbatchmode ? 1 : 0;
}

INT_PTR HandleRatBatchCommand(HWND dialog, int id, int code) {
  FileNameSettings& naming = gFileNameSettings;
  switch (id) {
    case IDC_RB_START:
      EndDialog(dialog, StoreRatBatchStart(dialog));
      return TRUE;
    case IDC_RB_CANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "batch_mode_for_rat_or_mice_drug_testing");
      return TRUE;
    case IDC_RB_RESET_BATCH_NUMBER:
      // Changes only the control; the setting follows at Start.
      SetDlgItemTextA(dialog, IDC_RB_BATCH_NUMBER, "1");
      return TRUE;
    case IDC_RB_RESET_RAT_ID:
      SetDlgItemTextA(dialog, IDC_RB_FIRST_RAT_ID, "1");
      RefreshPreview(dialog);
      return TRUE;
    case IDC_RB_BATCH_MODE:
      naming.ratbatchmode = IsDlgButtonChecked(dialog, IDC_RB_BATCH_MODE) == BST_CHECKED;
      return TRUE;
    case IDC_RB_INCREMENT:
      // Ticking the box raises the shown number by one, for example 5 to 6; unticking leaves it
      // alone. The fill does not trigger this, because CheckDlgButton sends no click notification.
      if (IsDlgButtonChecked(dialog, IDC_RB_INCREMENT) == BST_CHECKED) {
        char text[NUMBER_TEXT_SIZE] = "";
        GetDlgItemTextA(dialog, IDC_RB_BATCH_NUMBER, text, sizeof text);
        // Preloaded so that unreadable text counts on from the stored number.
        int32_t number = naming.subfoldernumber;
        ParseBatchNumber(text, &number);
        // At INT32_MAX the number stays, as adding one would overflow.
        if (number < INT32_MAX) SetNumber(dialog, IDC_RB_BATCH_NUMBER, number + 1);
      }
      return TRUE;
    case IDC_RB_FIRST_RAT_ID:
      // Other notifications, such as focus changes, arrive with the same id and need no work.
      if (code == EN_CHANGE) {
        char text[NUMBER_TEXT_SIZE] = "";
        GetDlgItemTextA(dialog, IDC_RB_FIRST_RAT_ID, text, sizeof text);
        // While the field is empty or invalid, gFirstRatId keeps the last valid ID.
        ParseRatId(text, &gFirstRatId);
        RefreshPreview(dialog);
      }
      return TRUE;
    case IDC_RB_BATCH_NAME:
      if (code == EN_CHANGE)
        GetDlgItemTextA(dialog, IDC_RB_BATCH_NAME, naming.subfolderprefix, sizeof naming.subfolderprefix);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

// Each active channel gets one line with consecutive IDs: first ID 12 with two active channels
// shows 12 and 13, each followed by its channel's name if it has one.
void ShowRatBatchFileNames(HWND dialog, int activeChannels) {
  if (activeChannels > PREVIEW_LINES) activeChannels = PREVIEW_LINES;
  char prefix[NAME_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_RB_PREFIX, prefix, sizeof prefix);
  // A first rat ID that does not parse shows the last one that did.
  char text[NUMBER_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_RB_FIRST_RAT_ID, text, sizeof text);
  int32_t first = gFirstRatId;
  ParseRatId(text, &first);
  for (int j = 0; j < PREVIEW_LINES; ++j) {
    std::string line;
    if (j < activeChannels) {
      const int channel = ActiveChannel(j);
      line = RatBatchFileNameLine(prefix, static_cast<long long>(first) + j,
                                  channel >= 0 ? gConfig.Name[channel] : "");
    }
    // All eight lines are written, so those beyond the active channels are emptied. The label ids
    // must be consecutive from IDC_RB_FILE_NAME_1.
    SetDlgItemTextA(dialog, IDC_RB_FILE_NAME_1 + j, line.c_str());
  }
}

INT_PTR CALLBACK RatMiceBatchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillRatBatchDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      // The low word is the control id, the high word the notification code that tells EN_CHANGE
      // from the rest.
      return HandleRatBatchCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:  // the close box cancels; its IDCANCEL would be the batch number's Reset
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}
