/*
 * Lets the user rename a recording that was just closed, in a dialog that stays open beside the
 * main window. The dialog's controls carry its state: one keeps the old full path and one the
 * channel, and the commands read them back. OK renames the recording, then its sidecar, its entry
 * in the recordings log and its LOG text, and ends in FinishPrompt. Cancel goes to FinishPrompt
 * with the old path. A refused step returns early and leaves the prompt open.
 */
#include "ui/file_prompt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/file_edit.h"
#include "common/help_pages.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/channel_state.h"
#include "engine/log_file.h"
#include "engine/trigger.h"
#include "engine/wav_recording.h"
#include "field/dxml_records.h"
#include "field/field_windows.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/file_naming_dialog.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "ui/configuration_dialog.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"
#include "ui/text_modules.h"

HWND gFilePromptDialog;

namespace {

// Also the number of menu ids in a row from IDM_TEXT_MODULE_PROMPT_FIRST; the range test in
// OnCommand relies on it.
constexpr int MODULE_COUNT = 12;
// RenameInLogText gets only a pointer, so this has to match the size of the channel's LOG buffer.
constexpr int LOG_TEXT_SIZE = 4096;
constexpr int LOG_TEXT_KEPT = 20;
// The width stands a second time in the format string of PadDbfName; both must change together.
constexpr int DBF_NAME_WIDTH = 64;

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

void ReadFullPath(HWND dialog, char* path) { GetDlgItemTextA(dialog, IDC_FP_FULL_PATH, path, PATH_TEXT_SIZE); }
// Text that is no number reads as channel 0, because GetDlgItemInt returns 0 when it cannot
// translate.
int ReadChannel(HWND dialog) {
  const int channel = static_cast<int>(GetDlgItemInt(dialog, IDC_FP_CHANNEL, nullptr, FALSE));
  return channel < CHANNEL_COUNT ? channel : 0;
}

// The file name, cut to the prefix's length when only the prefix is edited.
void ShowEditedName(HWND dialog, int prefixOnly) {
  char path[PATH_TEXT_SIZE];
  // The name is taken from the old path each time, so switching the check box discards what was
  // typed.
  ReadFullPath(dialog, path);
  char name[PATH_TEXT_SIZE];
  std::snprintf(name, sizeof name, "%s", path + GetFileNameOffset(path));
  // The split goes by the prefix's length alone, without comparing the text. With prefix "Bat_",
  // "Bat_0001.wav" shows "Bat_" as the name and "0001.wav" as the number. A name no longer than
  // the prefix stays whole and the number is empty. The number is set first, since the cut then
  // ends the name at that place.
  if (prefixOnly) {
    const size_t prefixLength = std::strlen(gFileNameSettings.prefix);
    SetDlgItemTextA(dialog, IDC_FP_NUMBER, std::strlen(name) > prefixLength ? name + prefixLength : "");
    if (std::strlen(name) > prefixLength) name[prefixLength] = 0;
    // This runs again at each switch of the check box; the search over the whole list keeps the
    // prefix from being added twice.
    const LRESULT index = SendDlgItemMessageA(dialog, IDC_FP_NAME, CB_FINDSTRINGEXACT,
                                              static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    if (index == CB_ERR)
      SendDlgItemMessageA(dialog, IDC_FP_NAME, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  ShowWindow(GetDlgItem(dialog, IDC_FP_NUMBER), prefixOnly ? SW_SHOW : SW_HIDE);
  // Keeping applies to a prefix only: RenameOrStay stores the typed text only when both boxes are
  // checked.
  EnableWindow(GetDlgItem(dialog, IDC_FP_KEEP), prefixOnly);
  SetDlgItemTextA(dialog, IDC_FP_NAME, name);
}

// The text modules in the name list, in a menu of their own and on F1..F12.
void AddTextModules(HWND dialog) {
  HMENU menu = CreateMenu();
  for (int i = 0; i < MODULE_COUNT; ++i) {
    // The extra bytes leave room for the blank appended below.
    char text[TEXT_MODULE_SIZE + 2];
    GetTextModule(gMainWindow, text, i);
    CutAtTab(text);
    std::strcat(text, " ");
    SendDlgItemMessageA(dialog, IDC_FP_NAME, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    char item[TEXT_MODULE_SIZE + 16];
    // The tab separates the text from the key name in the menu. OnCommand cuts the item at that
    // tab to get the module text back.
    std::snprintf(item, sizeof item, "%s\tF%d", text, i + 1);
    AppendMenuA(menu, MF_STRING, IDM_TEXT_MODULE_PROMPT_FIRST + i, item);
  }
  // From here the menu belongs to the dialog, and Windows destroys it with the window.
  SetMenu(dialog, menu);
  // The menu bar takes its height from the client area laid out without it.
  RECT frame;
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left,
               frame.bottom - frame.top + GetSystemMetrics(SM_CYMENU), SWP_NOMOVE | SWP_NOZORDER);
  CreateDialogAccelerators();
}

void OnInitDialog(HWND dialog, int channel) {
  gFilePromptDialog = dialog;
  CheckDlgButton(dialog, IDC_FP_PREFIX_ONLY, gFileNameSettings.prefixonly ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FP_KEEP, gFileNameSettings.keep ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FP_DISABLE, BST_UNCHECKED);
  char folder[PATH_TEXT_SIZE];
  std::snprintf(folder, sizeof folder, "%s", gLastClosedFile);
  RemoveFileName(folder);
  SetDlgItemTextA(dialog, IDC_FP_PATH, folder);
  // The later steps work from this copy, so another recording closing meanwhile does not redirect
  // the rename. ShowEditedName reads it too and must therefore run after this line.
  SetDlgItemTextA(dialog, IDC_FP_FULL_PATH, gLastClosedFile);
  SetDlgItemInt(dialog, IDC_FP_CHANNEL, static_cast<UINT>(channel), FALSE);
  AddTextModules(dialog);
  ShowEditedName(dialog, gFileNameSettings.prefixonly);
  SetFocus(GetDlgItem(dialog, IDC_FP_NAME));
}

// The name of a recording in a shapefile's table: blank-padded to 64 characters.
void PadDbfName(const char* name, char* padded) {
  // Width and precision are both needed: a shorter name is filled with blanks, a longer one is
  // cut. Old and new text are thus equally long, and replacing one by the other does not shift the
  // table's records. The target needs 65 bytes.
  std::snprintf(padded, DBF_NAME_WIDTH + 1, "%-64.64s", name);
}

// The recordings log names the recording; with one log per recording that log follows the
// recording's new name. 0 with a message when that rename failed.
int RenameInRecordingsLog(HWND dialog, const char* oldPath, const char* newPath) {
  const uint32_t flags = static_cast<uint32_t>(gGpsSetupFlags);
  // Without GPS there is no log to change, which counts as success.
  if (!(flags & GpsSetupFlags::ENABLED)) return 1;
  const char* oldName = oldPath + GetFileNameOffset(oldPath);
  const char* newName = newPath + GetFileNameOffset(newPath);
  char log[PATH_TEXT_SIZE];
  std::snprintf(log, sizeof log, "%s", gGpsState.RecordingsLogPath);
  const uint8_t format = gGpsSettings.RecordingsLogFormat;
  if (format == GPX || format == KML) {
    ReplaceTextInFile(log, oldName, newName, -1);
  } else if (format == SHAPEFILE) {
    // A shapefile keeps its names in the table beside it, so "day.shp" leads to "day.dbf".
    char dbf[PATH_TEXT_SIZE];
    std::snprintf(dbf, sizeof dbf, "%s", log);
    CutBehindExtensionDot(dbf);
    if (std::strlen(dbf) + 3 < sizeof dbf) std::strcat(dbf, "dbf");
    char oldPadded[DBF_NAME_WIDTH + 1], newPadded[DBF_NAME_WIDTH + 1];
    PadDbfName(oldName, oldPadded);
    PadDbfName(newName, newPadded);
    ReplaceTextInFile(dbf, oldPadded, newPadded, -1);
  }
  // A log shared by several recordings keeps its own name. The text was replaced above while the
  // log still had its old path.
  if (!(flags & GpsSetupFlags::INDIVIDUAL_LOGS) || !log[0]) return 1;

  // The log takes the recording's new path with its own extension: "B2.wav" and the log "A1.gpx"
  // give "B2.gpx".
  char renamed[PATH_TEXT_SIZE];
  std::snprintf(renamed, sizeof renamed, "%s", newPath);
  CutBehindExtensionDot(renamed);
  char extension[PATH_TEXT_SIZE];
  std::snprintf(extension, sizeof extension, "%s", log);
  const char* logExtension = SplitExtension(extension);
  // When the new log path would not fit, the log keeps its old name and the rename still counts as
  // done.
  if (std::strlen(renamed) + std::strlen(logExtension) >= sizeof renamed) return 1;
  std::strcat(renamed, logExtension);
  // A shapefile consists of several files with one base name, which have to move together.
  const int done = format == SHAPEFILE ? RenameShapefileSet(log, renamed) : MoveFileA(log, renamed);
  if (!done) {
    char message[PATH_TEXT_SIZE];
    std::snprintf(message, sizeof message, "Unable to create %s file!", logExtension);
    MessageBoxA(dialog, message, MESSAGE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The stored path has to follow the file, or later use of it would look for the old log.
  std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s", renamed);
  return 1;
}

// Steps that end the prompt whatever the name: the channel's path, the hand-over to the
// analysis program, the recording's LOG line, then the prompt closes.
void FinishPrompt(HWND dialog, int channel, const char* path) {
  ChannelState& state = gChannelStates[channel];
  std::snprintf(state.FilePath, sizeof state.FilePath, "%s", path);
  // AutoTransfer counts channels from 1, the channel here from 0: the value 3 hands over channel
  // 2, and 0 matches none.
  if (gConfig.AutoTransfer == channel + 1 || gAutoTransferAllChannels) {
    OpenFileInQuibra(gMainWindow, path);
    if (gConfig.AutoTransferWait) gTriggeringDisabled = 1;
  }
  LogRecordingDuration(channel, 0);
  gFilePromptOpen = 0;
  // A modeless dialog ends with DestroyWindow, not EndDialog. OnDestroy runs inside this call.
  DestroyWindow(dialog);
}

void RenameOrStay(HWND dialog) {
  const int channel = ReadChannel(dialog);
  char oldPath[PATH_TEXT_SIZE];
  ReadFullPath(dialog, oldPath);
  if ((static_cast<uint32_t>(gDxml.Flags) & DxmlFlags::ENABLED)) {
    // A refused record stops the command before any file has been renamed.
    if (!CommitDxmlRecord(static_cast<HWND>(gDxml.RecordWindow))) return;
    SaveDxmlRecord(channel);
  }
  FileNameSettings& f = gFileNameSettings;
  // Both options are taken over before the name is checked, so they stay changed even if the name
  // is refused.
  f.prefixonly = IsChecked(dialog, IDC_FP_PREFIX_ONLY);
  f.keep = IsChecked(dialog, IDC_FP_KEEP);
  // Switching the prompt off wins over the typed name: the recording keeps its old one.
  if (IsChecked(dialog, IDC_FP_DISABLE)) {
    f.PromptForFilename = 0;
    FinishPrompt(dialog, channel, oldPath);
    return;
  }
  char typed[PATH_TEXT_SIZE];
  GetDlgItemTextA(dialog, IDC_FP_NAME, typed, sizeof typed);
  // The typed text names a file in the recording's folder, never another folder.
  if (!ValidateFileNameText(dialog, typed, 0)) return;
  char newPath[PATH_TEXT_SIZE];
  if (!BuildPromptedPath(oldPath, typed, f.prefixonly, newPath)) return;
  // An unchanged name needs no move. MoveFileA fails when the target exists, so another recording
  // is not overwritten.
  if (!IsSamePathText(oldPath, newPath) && !MoveFileA(oldPath, newPath)) {
    char text[128];
    if (LoadStringA(gInstance, IDS_CANNOT_CREATE_WAV, text, sizeof text) <= 0)
      std::snprintf(text, sizeof text, "Unable to create .wav file!");
    MessageBoxA(dialog, text, MESSAGE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!IsSamePathText(oldPath, newPath)) RenameDxmlSidecar(oldPath, newPath);
  if (!RenameInRecordingsLog(dialog, oldPath, newPath)) return;
  RenameInLogText(gChannelLogText[channel], oldPath + GetFileNameOffset(oldPath),
                  newPath + GetFileNameOffset(newPath));
  // Only in prefix mode is the typed text a prefix and not a whole name. It is stored after
  // BuildPromptedPath, which still needs the length of the prefix the old name was made with.
  if (f.keep && f.prefixonly) StorePrefixText(typed);
  FinishPrompt(dialog, channel, newPath);
}

void OnCommand(HWND dialog, int control) {
  if (control >= IDM_TEXT_MODULE_PROMPT_FIRST && control < IDM_TEXT_MODULE_PROMPT_FIRST + MODULE_COUNT) {
    char text[TEXT_MODULE_SIZE];
    if (GetMenuStringA(GetMenu(dialog), control, text, sizeof text, MF_BYCOMMAND) <= 0) return;
    // Cuts the item at the tab before its key name. The unsigned cast keeps letters above 127,
    // which a signed char holds as negative, from passing for control characters.
    for (char* p = text; *p; ++p)
      if (static_cast<unsigned char>(*p) < 32) {
        *p = 0;
        break;
      }
    SetDlgItemTextA(dialog, IDC_FP_NAME, text);
    return;
  }
  switch (control) {
    case IDC_FP_PREFIX_ONLY:
      ShowEditedName(dialog, IsChecked(dialog, IDC_FP_PREFIX_ONLY));
      return;
    case IDHELP:
      OpenHelpTopic(dialog, "filename_of_the_acquired_wav_file");
      return;
    case IDCANCEL: {
      char path[PATH_TEXT_SIZE];
      ReadFullPath(dialog, path);
      // The recording keeps its name, and its metadata record all the same.
      SaveDxmlRecord(ReadChannel(dialog));
      FinishPrompt(dialog, ReadChannel(dialog), path);
      return;
    }
    case IDOK:
      RenameOrStay(dialog);
      return;
  }
}

void OnDestroy() {
  gFilePromptDialog = nullptr;
  // An accelerator table made at run time does not go away with the window, so it is freed here.
  if (gDialogAccelerators) DestroyAcceleratorTable(gDialogAccelerators);
  gDialogAccelerators = nullptr;
}

}  // namespace

void RenameInLogText(char* logText, const char* oldName, const char* newName) {
  // strstr finds an empty text at the very start, which would replace the whole LOG text; an empty
  // old name therefore counts as not found.
  char* found = oldName[0] ? std::strstr(logText, oldName) : nullptr;
  if (!found) {
    // strnlen stops at the end of a shorter text: 12 characters are kept whole, 300 are cut to 20.
    found = logText + strnlen(logText, LOG_TEXT_KEPT);
  }
  const size_t kept = static_cast<size_t>(found - logText);
  std::snprintf(found, LOG_TEXT_SIZE - kept, "%s", newName);
}

// With prefix "Bat_", the old path "C:\rec\Bat_0001.wav" and "Pip_" typed in prefix mode give
// "C:\rec\Pip_0001.wav". The target is written only on success.
int BuildPromptedPath(const char* oldPath, const char* typed, int prefixOnly, char* newPath) {
  char path[PATH_TEXT_SIZE];
  std::snprintf(path, sizeof path, "%s", oldPath);
  RemoveFileName(path);
  size_t length = std::strlen(path);
  // snprintf returns the length the whole text needs. A result equal to the space left already
  // means that the terminator does not fit.
  if (std::snprintf(path + length, sizeof path - length, "%s", typed) >=
      static_cast<int>(sizeof path - length))
    return 0;
  if (prefixOnly) {
    const char* oldName = oldPath + GetFileNameOffset(oldPath);
    const size_t prefixLength = std::strlen(gFileNameSettings.prefix);
    const char* rest = std::strlen(oldName) > prefixLength ? oldName + prefixLength : "";
    if (gFileNameSettings.prefixwithspace) {
      TrimBlanks(path);
      std::strcat(path, " ");
    }
    length = std::strlen(path);
    if (std::snprintf(path + length, sizeof path - length, "%s", rest) >=
        static_cast<int>(sizeof path - length))
      return 0;
  }
  std::snprintf(newPath, PATH_TEXT_SIZE, "%s", path);
  return 1;
}

// The channel reaches OnInitDialog as the dialog's creation parameter.
HWND OpenFileNamePrompt(HWND owner, int channel) {
  return CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_FILE_NAME_PROMPT), owner,
                            FileNamePromptDlgProc, static_cast<LPARAM>(channel));
}

INT_PTR CALLBACK FileNamePromptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog, static_cast<int>(lParam));
      return FALSE;  // the focus was set
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
  }
  return FALSE;
}
