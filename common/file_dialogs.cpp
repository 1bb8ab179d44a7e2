/*
 * Wraps the modal Windows file dialogs. Apart from the folder chooser, each browse function has a
 * prepare function fill a set-up structure and then runs the dialog on it. The open dialog for
 * fixed kinds works directly in the caller's buffer and restores it on cancel; the others use a
 * buffer of their own and copy the path back after confirmation. The dialog structure points into
 * its own set-up, so a set-up must not be copied or moved before the dialog has returned.
 */
#include "common/file_dialogs.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/file_dialog_text.h"
#include "common/paths.h"
#include "common/folder_paths.h"

namespace {

// Strings of at most 254 characters.
constexpr int FILTER_STRING_SIZE = 255;

// The fixed "%s" format keeps percent signs in a path from being read as conversions.
void CopyBounded(char* out, size_t size, const char* text) {
  if (size > 0) std::snprintf(out, size, "%s", text);
}

// LoadStringA returns 0 for a missing string; the callers then give up before a dialog appears.
int LoadFilterString(UINT stringId, char* text) {
  return LoadStringA(GetModuleHandleA(nullptr), stringId, text, FILTER_STRING_SIZE) > 0;
}

}  // namespace

void PrepareOpenFileDialog(OpenFileDialogSetup* setup, HWND owner, char* path, int kind,
                           int multiSelect, int bufferSize) {
  std::memset(setup, 0, sizeof *setup);
  const char* filter;
  const char* pattern;
  if (kind <= OPEN_WAV_FILE) {
    // The literal's own terminator supplies the second of the two closing NULs.
    filter = "Windows RIFF (*.WAV)\0*.wav\0";
    pattern = "*.wav";
  } else if (kind == OPEN_LOG_FILE) {
    filter = "log file (*.*)\0*.*\0";
    pattern = "*.*";
  } else {
    filter = "command line program (*.exe)\0*.exe\0";
    pattern = "*.exe";
  }
  // The folder must be taken from path here, because the pattern overwrites path further down.
  CopyBounded(setup->InitialFolder, sizeof setup->InitialFolder, path);
  RemoveFileName(setup->InitialFolder);
  // A path without a folder falls back by kind. If the program files folder cannot be found, the
  // field stays empty and the dialog gets null, which leaves the starting folder to Windows.
  if (!setup->InitialFolder[0]) {
    if (kind <= OPEN_WAV_FILE)
      CopyBounded(setup->InitialFolder, sizeof setup->InitialFolder, gUserDataFolderPath);
    else if (!SHGetSpecialFolderPathA(owner, setup->InitialFolder, CSIDL_PROGRAM_FILES, FALSE))
      setup->InitialFolder[0] = 0;
  }
  if (bufferSize > 0) CopyBounded(path, static_cast<size_t>(bufferSize), pattern);

  OPENFILENAMEA& dialog = setup->Dialog;
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = bufferSize > 0 ? static_cast<DWORD>(bufferSize) : 0;
  dialog.lpstrFileTitle = setup->FileTitle;
  dialog.nMaxFileTitle = sizeof setup->FileTitle;
  dialog.lpstrInitialDir = setup->InitialFolder[0] ? setup->InitialFolder : nullptr;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Without OFN_EXPLORER a multiple selection would come back in the old style, separated by
  // blanks instead of NULs.
  if (multiSelect) dialog.Flags |= OFN_EXPLORER | OFN_ALLOWMULTISELECT;
}

int BrowseForOpenFile(HWND owner, char* path, int kind, int multiSelect, int bufferSize) {
  if (bufferSize < 2) return 0;
  // The buffer is preset to the pattern for the dialog; a cancel must not leave it so.
  size_t keep = strnlen(path, static_cast<size_t>(bufferSize) - 1);
  // At most bufferSize - 1 characters are kept, so copying them back with the NUL fits the
  // caller's buffer.
  char* before = static_cast<char*>(std::malloc(keep + 1));
  if (!before) return 0;
  std::memcpy(before, path, keep);
  before[keep] = 0;
  OpenFileDialogSetup setup;
  PrepareOpenFileDialog(&setup, owner, path, kind, multiSelect, bufferSize);
  int chosen = GetOpenFileNameA(&setup.Dialog) ? 1 : 0;
  if (!chosen) std::memcpy(path, before, keep + 1);
  std::free(before);
  return chosen;
}

void PrepareFilterFileDialog(FilterFileDialogSetup* setup, HWND owner, const char* path,
                             const char* filterText) {
  std::memset(setup, 0, sizeof *setup);
  CopyBounded(setup->FilterText, sizeof setup->FilterText, filterText);
  // FilterText keeps its separators because AppendFilterExtension later reads the fields from it;
  // only this copy is split by NULs.
  std::memcpy(setup->Filter, setup->FilterText, sizeof setup->Filter);
  MakeDialogFilter(setup->Filter);
  CopyBounded(setup->InitialFolder, sizeof setup->InitialFolder, path);
  RemoveFileName(setup->InitialFolder);
  // Only the name is proposed in the edit field; the folder reaches the dialog through
  // lpstrInitialDir.
  CopyBounded(setup->File, sizeof setup->File, path + GetFileNameOffset(path));

  // Flags and filter index stay 0 here, since the callers set what differs between opening and
  // saving.
  OPENFILENAMEA& dialog = setup->Dialog;
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = setup->Filter;
  dialog.lpstrFile = setup->File;
  dialog.nMaxFile = sizeof setup->File;
  dialog.lpstrInitialDir = setup->InitialFolder[0] ? setup->InitialFolder : nullptr;
}

int BrowseForFileWithFilter(HWND owner, char* path, UINT stringId) {
  char filterText[FILTER_STRING_SIZE];
  if (!LoadFilterString(stringId, filterText)) return 0;
  FilterFileDialogSetup setup;
  PrepareFilterFileDialog(&setup, owner, path, filterText);
  setup.Dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameA(&setup.Dialog)) return 0;
  CopyBounded(path, FILE_DIALOG_PATH_SIZE, setup.File);
  return 1;
}

int BrowseForSaveFile(HWND owner, char* path, UINT stringId, int* filterIndex) {
  char filterText[FILTER_STRING_SIZE];
  if (!LoadFilterString(stringId, filterText)) return 0;
  FilterFileDialogSetup setup;
  PrepareFilterFileDialog(&setup, owner, path, filterText);
  setup.Dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  setup.Dialog.nFilterIndex = filterIndex ? static_cast<DWORD>(*filterIndex) : 0;
  if (!GetSaveFileNameA(&setup.Dialog)) return 0;
  // By now the dialog has stored the filter the user picked in nFilterIndex, so the extension
  // follows that choice and not the initial one.
  AppendFilterExtension(setup.File, sizeof setup.File, setup.FilterText,
                        static_cast<int>(setup.Dialog.nFilterIndex));
  CopyBounded(path, FILE_DIALOG_PATH_SIZE, setup.File);
  if (filterIndex) *filterIndex = static_cast<int>(setup.Dialog.nFilterIndex);
  return 1;
}

int BrowseForFolder(HWND owner, char* folder) {
  // A save dialog needs a file name before it can be confirmed, hence the preset "-". Confirming
  // it inside D:\rec gives "D:\rec\-", and cutting at the last '\' leaves "D:\rec".
  char file[FILE_DIALOG_PATH_SIZE] = "-";
  OPENFILENAMEA dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrInitialDir = folder[0] ? folder : nullptr;
  dialog.lpstrTitle = "Select Directory";
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&dialog)) return 0;
  char* slash = std::strrchr(file, '\\');
  if (!slash) return 0;
  *slash = 0;
  CopyBounded(folder, FILE_DIALOG_PATH_SIZE, file);
  return 1;
}
