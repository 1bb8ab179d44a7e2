/*
 * Works out the program, user data and configuration folders and creates folder levels on disk.
 * FindProgramFolders fills the global paths and needs gInstanceNumber set before it runs. The user
 * data base comes from "path.txt", a shell folder or the program folder, in that order; the
 * maker's folder and the instance's folder are then appended below it.
 */
#include "settings/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <direct.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/program_names.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "common/folder_paths.h"
#include "common/main_window_handle.h"
#include "settings/config_paths.h"
#include "settings/file_naming.h"

namespace {

void AppendText(char* text, size_t size, const char* tail) {
  // Needs a size of at least 1, since size - 1 would wrap around at 0; GetUserDataFolder returns
  // early for that reason.
  size_t length = strnlen(text, size - 1);
  std::snprintf(text + length, size - length, "%s", tail);
}

void AppendFolder(char* text, size_t size, const char* name) {
  AppendText(text, size, name);
  AppendText(text, size, "\\");
}

// The folder named in "path.txt" beside the program, without the line break an editor leaves
// behind it; false when there is none, it is empty, or it neither exists nor can be made.
bool ReadPathFile(char* buffer, size_t size) {
  char path[PATH_TEXT_SIZE];
  GetProgramFolder(path, sizeof path);
  AppendText(path, sizeof path, "path.txt");
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  const size_t limit = size - 1 < 2047 ? size - 1 : 2047;
  const size_t read = std::fread(buffer, 1, limit, file);
  std::fclose(file);
  buffer[read] = 0;
  TrimPathFileText(buffer);
  if (!buffer[0]) return false;
  // CreateDirectoryPath makes only levels that end in '\', so without this one the last folder
  // would not be made.
  AppendText(buffer, size, "\\");
  // CreateDirectoryPath passes over failures such as a missing drive or denied access, so the
  // folder is looked up as well.
  return CreateDirectoryPath(buffer) && GetFileAttributesA(buffer) != INVALID_FILE_ATTRIBUTES;
}

// The "path.txt" folder, or a shell folder, or the program folder; with its '\'.
void GetUserDataBase(char* buffer, size_t size) {
  if (ReadPathFile(buffer, size)) return;
  const int folders[] = {CSIDL_PERSONAL, CSIDL_APPDATA, CSIDL_DESKTOP};
  char shellPath[MAX_PATH];
  for (int folder : folders) {
    // TRUE asks Windows to create the folder when it is missing; the first one that works is
    // taken.
    if (SHGetSpecialFolderPathA(nullptr, shellPath, folder, TRUE)) {
      std::snprintf(buffer, size, "%s\\", shellPath);
      return;
    }
  }
  GetProgramFolder(buffer, size);
}

void GetMakerFolderName(char* name, size_t size) {
  if (LoadStringA(gInstance, IDS_MAKER_FOLDER, name, static_cast<int>(size)) <= 0)
    std::snprintf(name, size, "Quorvel Bioacoustics");
}

}  // namespace

// Line breaks go first because they hide the '\' in front of them: "D:\Data\" plus a line break
// becomes "D:\Data".
void TrimPathFileText(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
  while (length > 0 && text[length - 1] == '\\') --length;
  text[length] = 0;
}

void GetProgramFolder(char* buffer, size_t size) {
  if (size == 0) return;
  char path[PATH_TEXT_SIZE];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A returned length equal to the buffer size means the path was cut, so it is treated like a
  // failure and gives an empty text.
  if (length == 0 || length >= sizeof path) path[0] = 0;
  char* slash = std::strrchr(path, '\\');
  if (slash) slash[1] = 0;
  std::snprintf(buffer, size, "%s", path);
}

void GetUserDataFolder(char* buffer, size_t size, int makerOnly) {
  if (size == 0) return;
  GetUserDataBase(buffer, size);
  char maker[32];
  GetMakerFolderName(maker, sizeof maker);
  AppendFolder(buffer, size, maker);
  if (makerOnly) return;
  char dataName[64];
  BuildDataFolderName(gInstanceNumber, dataName, sizeof dataName);
  AppendFolder(buffer, size, dataName);
}

void GetConfigurationFolder(char* buffer, int enable, int instanceNumber) {
  if (!enable) return;
  GetUserDataFolder(buffer, PATH_TEXT_SIZE, 1);
  // CreateDirectoryA makes a single level, so each parent is made before the next name is
  // appended. A level that exists already just makes the call fail, which is ignored.
  CreateDirectoryA(buffer, nullptr);
  AppendFolder(buffer, PATH_TEXT_SIZE, "Configurations");
  CreateDirectoryA(buffer, nullptr);
  char dataName[64];
  BuildDataFolderName(instanceNumber, dataName, sizeof dataName);
  AppendFolder(buffer, PATH_TEXT_SIZE, dataName);
  CreateDirectoryA(buffer, nullptr);
}

void FindProgramFolders() {
  GetProgramFolder(gProgramFolderPath, sizeof gProgramFolderPath);
  GetConfigurationFolder(gConfigFolderPath, 1, gInstanceNumber);
  GetUserDataFolder(gUserDataFolderPath, sizeof gUserDataFolderPath, 0);
}

namespace {

// Index of the first '\' that ends a level which can be made: behind a drive ("C:\") or
// the server and share of a network path ("\\server\share\").
size_t FirstLevelEnd(const char* path) {
  // For "\\s\d\x\" the second separator behind the server name is at index 5, so the result is 6
  // and neither server nor share is created. Without a second separator the whole length comes
  // back and nothing is made.
  if (path[0] == '\\' && path[1] == '\\') {
    int separators = 0;
    for (size_t i = 2; path[i]; ++i)
      if (path[i] == '\\' && ++separators == 2) return i + 1;
    return std::strlen(path);
  }
  if (path[0] && path[1] == ':') return 3;
  return 1;
}

}  // namespace

int MakeFolderLevel(const char* folder) {
  if (_mkdir(folder) == 0) return 1;
  return errno == ENOENT ? 0 : 1;
}

int CreateDirectoryPath(const char* path) {
  char level[FILE_NAME_PATH_SIZE];
  const size_t length = strnlen(path, sizeof level - 1);
  // "C:\a\b\" starts at index 3 and makes "C:\a", then "C:\a\b". Text behind the last '\' is not
  // made, so a full file path can be passed too.
  for (size_t i = FirstLevelEnd(path); i < length; ++i) {
    if (path[i] != '\\') continue;
    std::memcpy(level, path, i);
    level[i] = 0;
    if (!MakeFolderLevel(level)) return 0;
  }
  return 1;
}
