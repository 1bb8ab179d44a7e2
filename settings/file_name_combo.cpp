/*
 * Walks a Windows wildcard search and sends the matching file names to a combo box; a null prefix
 * empties the list first, while a prefix, even an empty one, adds to it.
 */
#include "settings/file_name_combo.h"

#include <string>

int FillComboWithFileNames(HWND dialog, int control, const char* pattern, const char* prefix) {
  if (!prefix) SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string entry = std::string(prefix ? prefix : "") + found.cFileName;
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 1;
}
