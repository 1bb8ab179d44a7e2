/*
 * Runs the dialog that edits the file name options directly in gFileNameSettings. WM_INITDIALOG
 * fills the controls and starts a timer; after that a changed control is read into its field, the
 * visible controls are updated and the example name is built again. OK reads the last three boxes
 * and closes only when both prefixes pass validation. Cancel just closes the dialog and restores
 * nothing here, because the fields already hold the edits.
 */
#include "settings/file_naming_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/help_pages.h"
#include "common/ui_hooks.h"
#include "common/text.h"
#include "resources/resource.h"
#include "settings/block_defaults.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

constexpr UINT_PTR EXAMPLE_TIMER = 1;
// The example contains the current time when that option is on, so it is rebuilt twice a second
// even without input.
constexpr UINT EXAMPLE_PERIOD_MS = 500;
constexpr int PREFIX_SIZE = 64;

// Control changes made while the dialog fills itself are not read back.
bool gFilling;

// Ties a check box to the setting it mirrors. Filling, recognising and reading these boxes all
// walk the one table, so a new box of this kind needs only a new row.
struct CheckField {
  int Control;
  int32_t* Field;
};

// The boxes that change their field at once; PromptForFilename, closefiles and copyfiles are
// read at OK.
const CheckField kInstantChecks[] = {
    {IDC_FN_CHANNEL_NAME, &gFileNameSettings.channelname},
    {IDC_FN_COMPACT, &gFileNameSettings.compact},
    {IDC_FN_GPS, &gFileNameSettings.gps},
    {IDC_FN_SPACE_CONVERT, &gFileNameSettings.spaceconvert},
    {IDC_FN_SUBFOLDERS, &gFileNameSettings.subfolders},
    {IDC_FN_SUBFOLDER_RESET, &gFileNameSettings.resettrackfornewsubfolder},
    {IDC_FN_RAT_BATCH, &gFileNameSettings.ratbatchmode},
    {IDC_FN_SOURCE_FILE, &gFileNameSettings.sourcefile},
    {IDC_FN_PLAY_FILE, &gFileNameSettings.playfile},
    {IDC_FN_BEXT, &gBextEnabled},
};

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
void SetCheck(HWND dialog, int control, int32_t value) {
  CheckDlgButton(dialog, control, value ? BST_CHECKED : BST_UNCHECKED);
}
void Show(HWND dialog, int control, bool visible) {
  ShowWindow(GetDlgItem(dialog, control), visible ? SW_SHOW : SW_HIDE);
}

// Entries are selected by index, counted from first: 6 in a list from 2 to 10 is index 4. A value
// outside the list leaves nothing selected.
void FillNumberList(HWND dialog, int control, int first, int last, int value) {
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  for (int n = first; n <= last; ++n) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", n);
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, value - first, 0);
}

// Settings hold the list index, not the hour: 0 is "never", 1 is 00:00, and 8 is 07:00.
void FillResetList(HWND dialog) {
  SendDlgItemMessageA(dialog, IDC_FN_RESET, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dialog, IDC_FN_RESET, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("never"));
  for (int hour = 0; hour < 24; ++hour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    SendDlgItemMessageA(dialog, IDC_FN_RESET, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendDlgItemMessageA(dialog, IDC_FN_RESET, CB_SETCURSEL, gFileNameSettings.reset, 0);
}

void FillControls(HWND dialog) {
  const FileNameSettings& f = gFileNameSettings;
  // Setting the text of an edit control sends EN_CHANGE straight back to OnCommand. Without the
  // flag, half-filled controls would be read into the settings, and the example rebuilt each time.
  gFilling = true;
  SetDlgItemTextA(dialog, IDC_FN_PREFIX, f.prefix);
  SendDlgItemMessageA(dialog, IDC_FN_PREFIX, EM_LIMITTEXT, PREFIX_SIZE, 0);
  SetDlgItemTextA(dialog, IDC_FN_FOLDER_PREFIX, f.subfolderprefix);
  SendDlgItemMessageA(dialog, IDC_FN_FOLDER_PREFIX, EM_LIMITTEXT, PREFIX_SIZE, 0);
  // The box shows the stored number plus one and ReadFolderNumber takes the one off again, so both
  // have to change together.
  SetDlgItemInt(dialog, IDC_FN_FOLDER_NUMBER, f.subfoldernumber + 1, TRUE);
  for (const CheckField& check : kInstantChecks) SetCheck(dialog, check.Control, *check.Field);
  SetCheck(dialog, IDC_FN_PREFIX_SPACE, f.prefixwithspace);
  SetCheck(dialog, IDC_FN_DATE, f.datetime);
  SetCheck(dialog, IDC_FN_TIME, f.time);
  SetCheck(dialog, IDC_FN_TRACK, f.track);
  SetCheck(dialog, IDC_FN_PROMPT, f.PromptForFilename);
  SetCheck(dialog, IDC_FN_CLOSE_FILES, f.closefiles);
  SetCheck(dialog, IDC_FN_COPY_FILES, f.copyfiles);
  FillNumberList(dialog, IDC_FN_DIGITS, 2, 10, f.digits);
  FillNumberList(dialog, IDC_FN_FOLDER_DIGITS, 2, 8, f.subfolderdigits);
  FillResetList(dialog);
  gFilling = false;
}

// Uses the real name builder, so the example matches what a recording would get. With subfolders
// on, each refresh therefore also calls gSubfolderNumberWriter; the configuration file writer
// leaves the file alone when the value is the same.
void ShowExample(HWND dialog) {
  char path[FILE_NAME_PATH_SIZE];
  BuildWavFileName(gDialogChannel < CHANNEL_COUNT ? gDialogChannel : 0, path);
  SetDlgItemTextA(dialog, IDC_FN_EXAMPLE, path);
  SetDlgItemTextA(dialog, IDC_FN_EXAMPLE_EDIT, path);
}

// The stored prefix is trimmed, but the box is not rewritten, so the user can go on typing behind
// a blank.
void ReadPrefix(HWND dialog) {
  char text[PREFIX_SIZE + 1];
  GetDlgItemTextA(dialog, IDC_FN_PREFIX, text, sizeof text);
  StorePrefixText(text);
}

void ReadFolderPrefix(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_FN_FOLDER_PREFIX, gFileNameSettings.subfolderprefix,
                  sizeof gFileNameSettings.subfolderprefix);
}

void ReadFolderNumber(HWND dialog) {
  char text[16];
  GetDlgItemTextA(dialog, IDC_FN_FOLDER_NUMBER, text, sizeof text);
  // Shown 5 is stored as 4. Text without a leading number reads as 0 and stores -1.
  gFileNameSettings.subfoldernumber = std::atoi(text) - 1;
}

// A name must always carry a track number or the date (with the time when there is no track
// number), so that two recordings never get the same name.
void KeepNamesDistinct(HWND dialog, int control) {
  FileNameSettings& f = gFileNameSettings;
  // The box just clicked keeps its new state and the other side gives way: clearing the track
  // number turns date and time on, while clearing date or time below turns the track number on.
  if (control == IDC_FN_TRACK && !f.track && (!f.datetime || !f.time)) {
    f.datetime = 1;
    f.time = 1;
  }
  if ((control == IDC_FN_DATE || control == IDC_FN_TIME) && !f.track && (!f.datetime || !f.time))
    f.track = 1;
  // A reset hour other than 00:00 needs the time in the name.
  if (f.reset > 1 && !f.time) f.reset = 1;
  // Checking boxes and selecting entries from code sends no click or selection message, so this
  // does not run OnCommand again.
  SetCheck(dialog, IDC_FN_DATE, f.datetime);
  SetCheck(dialog, IDC_FN_TIME, f.time);
  SetCheck(dialog, IDC_FN_TRACK, f.track);
  SendDlgItemMessageA(dialog, IDC_FN_RESET, CB_SETCURSEL, f.reset, 0);
}

bool IsInstantCheck(int control) {
  for (const CheckField& check : kInstantChecks)
    if (check.Control == control) return true;
  return false;
}

void ReadCheck(HWND dialog, int control) {
  for (const CheckField& check : kInstantChecks)
    if (check.Control == control) *check.Field = IsChecked(dialog, control);
}

// OK: the boxes read at OK, the "temp" prefix, then both prefixes must be valid names.
bool AcceptOptions(HWND dialog) {
  FileNameSettings& f = gFileNameSettings;
  f.PromptForFilename = IsChecked(dialog, IDC_FN_PROMPT);
  f.closefiles = IsChecked(dialog, IDC_FN_CLOSE_FILES);
  f.copyfiles = IsChecked(dialog, IDC_FN_COPY_FILES);
  // Only the date, track number and channel name count as content here; position, source file or
  // playback parts alone still get "temp".
  if (!f.prefix[0] && !f.datetime && !f.track && !f.channelname) std::strcpy(f.prefix, "temp");
  // The folder prefix is checked only once the name prefix has passed. A refusal keeps the dialog
  // open, with the three boxes above already stored.
  return gUiHooks.ValidateFileNameText(dialog, f.prefix, 0) &&
         gUiHooks.ValidateFileNameText(dialog, f.subfolderprefix, 0);
}

void OnInitDialog(HWND dialog) {
  FillControls(dialog);
  SetTimer(dialog, EXAMPLE_TIMER, EXAMPLE_PERIOD_MS, nullptr);
  UpdateFileNameOptionsControls(dialog);
  ShowExample(dialog);
}

// A case that ends in break has changed a setting and goes on to the refresh at the bottom; a case
// that returns has closed the dialog or changed no setting.
void OnCommand(HWND dialog, int control, int notification) {
  FileNameSettings& f = gFileNameSettings;
  switch (control) {
    case IDOK:
      if (AcceptOptions(dialog)) EndDialog(dialog, IDOK);
      return;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return;
    case IDHELP:
      OpenHelpTopic(dialog, "filenames");
      return;
    case IDC_FN_DEFAULT:
      ApplyFileNameDefaults();
      FillControls(dialog);
      break;
    case IDC_FN_PREFIX:
      if (notification != EN_CHANGE || gFilling) return;
      ReadPrefix(dialog);
      break;
    case IDC_FN_PREFIX_SPACE:
      f.prefixwithspace = IsChecked(dialog, control);
      // The blank is part of the stored prefix, so switching it on or off means storing the prefix
      // again from the box.
      ReadPrefix(dialog);
      break;
    case IDC_FN_FOLDER_PREFIX:
      if (notification != EN_CHANGE || gFilling) return;
      ReadFolderPrefix(dialog);
      break;
    case IDC_FN_FOLDER_NUMBER:
      if (notification != EN_CHANGE || gFilling) return;
      ReadFolderNumber(dialog);
      break;
    case IDC_FN_DATE:
    case IDC_FN_TIME:
    case IDC_FN_TRACK:
      // All three are read whichever was clicked, because KeepNamesDistinct judges them as a
      // combination.
      f.datetime = IsChecked(dialog, IDC_FN_DATE);
      f.time = IsChecked(dialog, IDC_FN_TIME);
      f.track = IsChecked(dialog, IDC_FN_TRACK);
      KeepNamesDistinct(dialog, control);
      break;
    case IDC_FN_DIGITS:
    case IDC_FN_FOLDER_DIGITS:
    case IDC_FN_RESET: {
      if (notification != CBN_SELCHANGE) return;
      const int index = static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
      // CB_GETCURSEL gives -1 when nothing is selected, which would otherwise be stored as a digit
      // count of 1.
      if (index < 0) return;
      // Both digit lists start at 2, so index 0 means two digits.
      if (control == IDC_FN_DIGITS) f.digits = index + 2;
      if (control == IDC_FN_FOLDER_DIGITS) f.subfolderdigits = index + 2;
      if (control == IDC_FN_RESET) {
        f.reset = index;
        KeepNamesDistinct(dialog, control);
      }
      break;
    }
    default:
      // Notifications from labels and other unlisted controls stop here, without a refresh.
      if (!IsInstantCheck(control)) return;
      ReadCheck(dialog, control);
      break;
  }
  UpdateFileNameOptionsControls(dialog);
  ShowExample(dialog);
}

}  // namespace

// Works on a copy because trimming happens in place. Both formats stop at 63 characters, the added
// blank included; " night " is stored as "night " with the blank option and "night" without it.
void StorePrefixText(const char* text) {
  char prefix[PREFIX_SIZE + 1];
  std::snprintf(prefix, sizeof prefix, "%s", text);
  TrimBlanks(prefix);
  std::snprintf(gFileNameSettings.prefix, sizeof gFileNameSettings.prefix,
                gFileNameSettings.prefixwithspace ? "%.62s " : "%.63s", prefix);
}

void UpdateFileNameOptionsControls(HWND dialog) {
  const FileNameSettings& f = gFileNameSettings;
  // The reset hour matters only when a name carries both a date and a track number.
  Show(dialog, IDC_FN_RESET_LABEL, f.datetime && f.track);
  Show(dialog, IDC_FN_RESET, f.datetime && f.track);
  Show(dialog, IDC_FN_TIME, f.datetime != 0);
  Show(dialog, IDC_FN_COMPACT, f.datetime != 0);
  // The first device decides for the whole dialog which of the source and playback options appear.
  const uint8_t type = gConfig.DeviceType[0];
  const bool fileInput = type == WAV_FILE_FOLDER || type == WAV_FILE || type == PLAYBACK;
  Show(dialog, IDC_FN_SOURCE_FILE, fileInput);
  Show(dialog, IDC_FN_PLAY_FILE, !fileInput);
  Show(dialog, IDC_FN_COPY_FILES, type == WAV_FILE_FOLDER);
}

INT_PTR CALLBACK FileNameOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog);
      return TRUE;
    case WM_TIMER:
      if (wParam == EXAMPLE_TIMER) ShowExample(dialog);
      return TRUE;
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      // Stopped here and not at OK or Cancel, so that each way of closing the dialog ends the
      // timer.
      KillTimer(dialog, EXAMPLE_TIMER);
      return FALSE;
  }
  return FALSE;
}
