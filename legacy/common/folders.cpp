/*
 * Builds folder paths: the executable's own folder, and a folder named by a string resource below
 * the user's application data or documents. When Windows can't supply the special folder, the
 * named one is placed below the program's folder instead. A flag of 0 leaves the caller's buffer
 * as it was.
 */
#include "legacy/common/folders.h"

#include <windows.h>
#include <shlobj.h>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "resources/ines/resource.h"

namespace {

constexpr int MAKER_FOLDER_NAME_SIZE = 32;

void GetMakerFolder(char* buffer, size_t size, int specialFolder, bool createMakerFolder) {
  char folder[MAX_PATH] = "";
  char maker[MAKER_FOLDER_NAME_SIZE];
  GetMakerFolderName(maker, sizeof maker);
  if (SHGetSpecialFolderPathA(gMainWindow, folder, specialFolder, TRUE)) {
    CopyText(buffer, size, folder);
    AppendText(buffer, size, "\\");
  } else {
    // No backslash is appended in this branch, so the program folder has to arrive with its own.
    GetProgramFolder(buffer, size);
  }
  AppendText(buffer, size, maker);
  // Done before the closing backslash is added; the result is ignored because the folder usually
  // exists already.
  if (createMakerFolder) CreateDirectoryA(buffer, nullptr);
  AppendText(buffer, size, "\\");
}

}  // namespace

void GetMakerFolderName(char* name, size_t size) {
  char text[MAKER_FOLDER_NAME_SIZE] = "";
  LoadStringA(gInstance, IDS_MAKER_FOLDER, text, sizeof text);
  CopyText(name, size, text);
}

void GetAppDataFolder(char* buffer, size_t size, int flag) {
  if (flag) GetMakerFolder(buffer, size, CSIDL_APPDATA, true);
}

void GetDocumentsFolder(char* buffer, size_t size, int flag) {
  if (flag) GetMakerFolder(buffer, size, CSIDL_PERSONAL, false);
}

void GetProgramFolder(char* buffer, size_t size) {
  char path[PATH_SIZE] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  RemoveFileName(path);
  CopyText(buffer, size, path);
}
