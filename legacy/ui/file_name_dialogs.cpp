/*
 * Runs two modal dialogs over the shared gFileNameSettings. The options dialog writes most changes
 * into the settings at once and rebuilds an example name after them, taking the folder, channel
 * name and file number from gNamingRecord. The prompt dialog works on gPrompted, a recording taken
 * from the held ones: it shows the path split into folder and name and renames the file on OK.
 * Afterwards the recording is finished whatever the answer was.
 */
#include "legacy/ui/file_name_dialogs.h"

#include <cstdio>
#include <string>

#include "legacy/common/number_text.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/held_recordings.h"
#include "legacy/engine/recording_chunks.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_FILE_NAME_OPTIONS = 9009;
constexpr int HELP_CONTEXT_FILE_NAME_PROMPT = 9012;

const Configuration* gNamingRecord = &gConfig;
// Setting the prefix edit's text sends EN_CHANGE before SetDlgItemTextA returns; the flag keeps
// that from being handled as typing.
bool gSettingOptions;  // the options dialog sets its own controls
HeldRecording gPrompted;

void Tick(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string ItemText(HWND dialog, int id) {
  char text[PATH_SIZE] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

LocalDateTime LocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void ShowExample(HWND dialog) {
  const int channel = gDialogChannel % CHANNEL_COUNT;
  WavFileNameParts parts;
  parts.BaseDirectory = gNamingRecord->BaseDirectory;
  parts.ChannelName = gNamingRecord->Name[channel];
  parts.Prefix = gFileNameSettings.Prefix;
  parts.DateTime = gFileNameSettings.DateTime != 0;
  parts.Track = gFileNameSettings.Track != 0;
  parts.Digits = gFileNameSettings.Digits;
  parts.FileNumber = gNamingRecord->FileNumber[channel];
  parts.Now = LocalNow();
  size_t nameOffset = 0;
  const std::string path = BuildWavFileName(parts, &nameOffset);
  SetDlgItemTextA(dialog, IDC_NAMES_EXAMPLE, path.substr(nameOffset).c_str());
}

void SetOptionControls(HWND dialog) {
  gSettingOptions = true;
  Tick(dialog, IDC_NAMES_DATE_TIME, gFileNameSettings.DateTime);
  Tick(dialog, IDC_NAMES_TRACK, gFileNameSettings.Track);
  Tick(dialog, IDC_NAMES_PROMPT, gFileNameSettings.PromptForFilename);
  HWND digits = GetDlgItem(dialog, IDC_NAMES_DIGITS);
  // The Default button runs this again on the same controls, so the list is emptied first;
  // otherwise 3 to 10 would be added a second time.
  SendMessageA(digits, CB_RESETCONTENT, 0, 0);
  for (int n = 3; n <= 10; ++n) SendMessageA(digits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(n).c_str()));
  // The list starts at 3, so the index is the digit count less 3: Digits 5 selects index 2, the
  // entry "5".
  SendMessageA(digits, CB_SETCURSEL, gFileNameSettings.Digits - 3, 0);
  SendDlgItemMessageA(dialog, IDC_NAMES_PREFIX, EM_LIMITTEXT, PREFIX_SIZE - 1, 0);
  SetDlgItemTextA(dialog, IDC_NAMES_PREFIX, gFileNameSettings.Prefix);
  ShowExample(dialog);
  gSettingOptions = false;
}

void OnOptionCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_NAMES_PREFIX:
      // A prefix that can't begin a file name is not taken (the loader would refuse it too).
      if (code == EN_CHANGE) {
        const std::string prefix = ItemText(dialog, IDC_NAMES_PREFIX).substr(0, PREFIX_SIZE - 1);
        if (prefix.find_first_of("\\/:*?\"<>|") == std::string::npos)
          CopyText(gFileNameSettings.Prefix, sizeof gFileNameSettings.Prefix, prefix.c_str());
      }
      break;
    case IDC_NAMES_DIGITS: {
      const LRESULT index = SendDlgItemMessageA(dialog, IDC_NAMES_DIGITS, CB_GETCURSEL, 0, 0);
      char text[16] = "";
      // CB_GETCURSEL gives -1 when nothing is selected, and text then stays empty. The entry's
      // text is itself the count, so no offset is needed here.
      if (index >= 0) SendDlgItemMessageA(dialog, IDC_NAMES_DIGITS, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
      int32_t digits;
      if (ParseIntegerText(text, &digits)) gFileNameSettings.Digits = digits;
      break;
    }
    case IDC_NAMES_TRACK:
      // At least one of track and date-time stays on, so unticking Track while the other is off
      // ticks the other. CheckDlgButton sends no click notification, so this doesn't come back
      // here as a command.
      if (!Ticked(dialog, IDC_NAMES_TRACK) && !Ticked(dialog, IDC_NAMES_DATE_TIME)) {
        Tick(dialog, IDC_NAMES_DATE_TIME, 1);
        gFileNameSettings.DateTime = 1;
      }
      gFileNameSettings.Track = Ticked(dialog, IDC_NAMES_TRACK);
      break;
    case IDC_NAMES_DATE_TIME:
      if (!Ticked(dialog, IDC_NAMES_DATE_TIME)) {
        Tick(dialog, IDC_NAMES_TRACK, 1);
        gFileNameSettings.Track = 1;
      }
      gFileNameSettings.DateTime = Ticked(dialog, IDC_NAMES_DATE_TIME);
      break;
    case IDC_NAMES_DEFAULT:
      ResetFileNameOptions();
      SetOptionControls(dialog);
      return;
    case IDC_HELP_BUTTON:
      OpenHelpContext(dialog, HELP_CONTEXT_FILE_NAME_OPTIONS);
      return;
    case IDOK:
      // The prompt tick is read only here, while the other options were stored as they changed;
      // Cancel does not put those back.
      gFileNameSettings.PromptForFilename = Ticked(dialog, IDC_NAMES_PROMPT);
      EndDialog(dialog, IDOK);
      return;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return;
    default:
      return;
  }
  ShowExample(dialog);
}

// --- the prompt -----------------------------------------------------------------------------

size_t PrefixLength() { return std::string(gFileNameSettings.Prefix).size(); }

// Name and folder are cut at the same offset, so the folder keeps its trailing separator and
// folder plus name gives the path again.
std::string PromptedName() { return gPrompted.Path.substr(GetFileNameOffset(gPrompted.Path.c_str())); }
std::string PromptedFolder() { return gPrompted.Path.substr(0, GetFileNameOffset(gPrompted.Path.c_str())); }

// The edit holds the prefix part of the name (the rest beside it) or the whole name.
void FillPromptName(HWND dialog) {
  const bool prefixOnly = Ticked(dialog, IDC_PROMPT_PREFIX_ONLY);
  const std::string name = PromptedName();
  // With the prefix "REC" and the name "REC00012.wav", n is 3: the edit shows "REC" and the text
  // beside it "00012.wav". The smaller length is taken because substr throws when its start lies
  // past the end.
  const size_t n = prefixOnly ? std::min(PrefixLength(), name.size()) : name.size();
  SetDlgItemTextA(dialog, IDC_PROMPT_NAME, name.substr(0, n).c_str());
  SetDlgItemTextA(dialog, IDC_PROMPT_REST, name.substr(n).c_str());
  ShowWindow(GetDlgItem(dialog, IDC_PROMPT_REST), prefixOnly ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(dialog, IDC_PROMPT_KEEP), prefixOnly);
}

void OnInitPrompt(HWND dialog) {
  Tick(dialog, IDC_PROMPT_PREFIX_ONLY, gFileNameSettings.PrefixOnly);
  Tick(dialog, IDC_PROMPT_KEEP, gFileNameSettings.Keep);
  Tick(dialog, IDC_PROMPT_DISABLE, 0);
  SetDlgItemTextA(dialog, IDC_PROMPT_FOLDER, PromptedFolder().c_str());
  SetDlgItemTextA(dialog, IDC_PROMPT_PATH, gPrompted.Path.c_str());
  SetDlgItemTextA(dialog, IDC_PROMPT_CHANNEL, std::to_string(gPrompted.Channel).c_str());
  FillPromptName(dialog);
}

void AnswerPrompt(HWND dialog) {
  const bool prefixOnly = Ticked(dialog, IDC_PROMPT_PREFIX_ONLY);
  const bool keep = Ticked(dialog, IDC_PROMPT_KEEP);
  // Stored before the rename is tried, so both choices last even if it fails.
  gFileNameSettings.PrefixOnly = prefixOnly;
  gFileNameSettings.Keep = keep;
  if (Ticked(dialog, IDC_PROMPT_DISABLE)) {
    // Turning the prompt off skips the rename: this recording keeps the name it has.
    gFileNameSettings.PromptForFilename = 0;
    EndDialog(dialog, IDOK);
    return;
  }
  const std::string typed = ItemText(dialog, IDC_PROMPT_NAME);
  const std::string name = PromptedName();
  std::string newName = typed;
  // The typed text replaces the prefix: "A" for "REC" turns "REC00012.wav" into "A00012.wav". The
  // cut uses the length of the prefix now in the settings, so a kept prefix may be stored only
  // after this.
  if (prefixOnly) newName += name.substr(std::min(PrefixLength(), name.size()));
  // A failed rename leaves the dialog open, so that another name can be tried.
  if (!RenameHeldRecording(&gPrompted, PromptedFolder() + newName)) {
    char text[256];
    if (LoadStringA(gInstance, IDS_CANNOT_CREATE_WAV, text, sizeof text) <= 0)
      CopyText(text, sizeof text, "Unable to create WAV file!");
    MessageBoxA(dialog, text, MESSAGE_CAPTION, MB_OK);
    return;
  }
  if (prefixOnly && keep && typed.find_first_of("\\/:*?\"<>|") == std::string::npos)
    CopyText(gFileNameSettings.Prefix, sizeof gFileNameSettings.Prefix, typed.c_str());
  EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK FileNameOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetOptionControls(dialog);
      return TRUE;
    case WM_COMMAND:
      if (!gSettingOptions) OnOptionCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

void ShowFileNameOptionsDialog(HWND owner, const Configuration* record) {
  gNamingRecord = record ? record : &gConfig;
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_FILE_NAME_OPTIONS), owner, FileNameOptionsDlgProc, 0);
  // The caller's record may not outlive the call, so the pointer goes back to gConfig.
  gNamingRecord = &gConfig;
}

INT_PTR CALLBACK FileNamePromptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitPrompt(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PROMPT_PREFIX_ONLY:
          // Fills the edit again from the recording's path, which drops whatever was typed.
          FillPromptName(dialog);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_FILE_NAME_PROMPT);
          return TRUE;
        case IDOK:
          AnswerPrompt(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void ShowFileNamePrompt(HWND window) {
  if (!TakeHeldRecording(&gPrompted)) return;
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_FILE_NAME_PROMPT), window, FileNamePromptDlgProc, 0);
  // Runs after Cancel too: the recording has been taken from the held ones and still has to be
  // finished.
  FinishHeldRecording(window, gPrompted);
}
