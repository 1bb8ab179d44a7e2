/*
 * Runs the Windows open and save dialogs on a local FileDialog, so the caller's buffer stays
 * untouched while the user is choosing. PrepareFileDialog fills the texts and the OPENFILENAMEA
 * that points at them; each function then adjusts what differs, shows the dialog and copies the
 * result out after a confirmation.
 */
#include "legacy/common/file_dialogs.h"

#include <commdlg.h>

#include <cstring>

#include "legacy/common/text_utils.h"

namespace {

// Handed over as the capacity of File, which holds PATH_SIZE characters, so PATH_SIZE must not be
// smaller than this.
constexpr int DIALOG_FILE_BUFFER = 256;

// Fields points into File and Folder of the same object, so a prepared dialog must not be copied
// or moved.
struct FileDialog {
  char File[PATH_SIZE];
  char Folder[PATH_SIZE];
  OPENFILENAMEA Fields;
};

// A dialog whose file name field holds name, starting in the folder of start.
void PrepareFileDialog(FileDialog* dialog, HWND owner, const char* filter, const char* name,
                       const char* start, DWORD bufferSize) {
  std::memset(dialog, 0, sizeof *dialog);
  CopyText(dialog->File, sizeof dialog->File, name);
  CopyText(dialog->Folder, sizeof dialog->Folder, start);
  if (std::strchr(dialog->Folder, '\\')) RemoveFileName(dialog->Folder);
  OPENFILENAMEA& f = dialog->Fields;
  f.lStructSize = sizeof f;
  f.hwndOwner = owner;
  f.lpstrFilter = filter;
  f.nFilterIndex = 1;
  f.lpstrFile = dialog->File;
  f.nMaxFile = bufferSize;
  // Null instead of an empty text leaves the choice of the starting folder to Windows.
  f.lpstrInitialDir = dialog->Folder[0] ? dialog->Folder : nullptr;
  f.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
}

}  // namespace

void BrowseForFolder(HWND owner, char* folder, size_t size) {
  FileDialog dialog;
  // The save dialog needs some file name before it can be confirmed, so "-" stands in for one. The
  // name is cut off again afterwards: "C:\Data\-" gives "C:\Data".
  PrepareFileDialog(&dialog, owner, nullptr, "-", "", sizeof dialog.File);
  // The start is the folder itself, not the folder it lies in.
  CopyText(dialog.Folder, sizeof dialog.Folder, folder);
  dialog.Fields.lpstrInitialDir = dialog.Folder[0] ? dialog.Folder : nullptr;
  dialog.Fields.lpstrTitle = "Select Directory";
  if (!GetSaveFileNameA(&dialog.Fields)) return;
  char* last = std::strrchr(dialog.File, '\\');
  if (!last || last == dialog.File) return;
  *last = 0;
  CopyText(folder, size, dialog.File);
}

bool BrowseForOpenFile(HWND owner, char* path, size_t size) {
  FileDialog dialog;
  PrepareFileDialog(&dialog, owner, "Windows RIFF (*.WAV)\0*.wav\0", "*.wav", path,
                    DIALOG_FILE_BUFFER);
  if (!GetOpenFileNameA(&dialog.Fields)) return false;
  CopyText(path, size, dialog.File);
  return true;
}

bool BrowseForPlaylistSave(HWND owner, char* path, size_t size) {
  FileDialog dialog;
  PrepareFileDialog(&dialog, owner, "Playlist (*.TXT)\0*.txt\0", "*.txt", path,
                    DIALOG_FILE_BUFFER);
  if (!GetSaveFileNameA(&dialog.Fields)) return false;
  CopyText(path, size, dialog.File);
  return true;
}

bool BrowseForFileWithFilter(HWND owner, HINSTANCE instance, char* path, size_t size, UINT stringId) {
  char filter[256] = "";
  const int length = LoadStringA(instance, stringId, filter, sizeof filter - 1);
  // This also keeps the index length - 1 below from reaching in front of the array.
  if (length <= 0) return false;
  // With "|" as the last character, "Text|*.txt|" becomes the two NUL-terminated strings "Text"
  // and "*.txt". One byte of filter is withheld from LoadStringA, so the extra NUL still fits.
  const char separator = filter[length - 1];
  for (int i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = 0;
  filter[length] = 0;  // the list ends with two NULs
  FileDialog dialog;
  // A bare file name is passed as an empty start; otherwise it would be taken for the initial
  // folder.
  PrepareFileDialog(&dialog, owner, filter, path + GetFileNameOffset(path), std::strchr(path, '\\') ? path : "",
                    sizeof dialog.File);
  // Replaces the prepared flags to add OFN_FILEMUSTEXIST, which makes the dialog refuse a typed
  // name that doesn't exist.
  dialog.Fields.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&dialog.Fields)) return false;
  CopyText(path, size, dialog.File);
  return true;
}
