/*
 * Provides the Windows versions of the free-space query and the subfolder number writer, which
 * InstallFileServices puts into the hooks.
 */
#include "settings/file_services_windows.h"

#include <windows.h>
#include <direct.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "settings/disk_space.h"
#include "settings/file_naming.h"
#include "settings/ini_file.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

namespace {

void WriteSubfolderNumber(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", number);
  WriteIniFileValue(gConfigPath, "FileNameMode", "subfoldernumber", text);
}

}  // namespace

double QueryWindowsFreeDiskBytes(const char* folder) {
  char level[PATH_TEXT_SIZE];
  std::snprintf(level, sizeof level, "%s", folder);
  size_t length = std::strlen(level);
  while (length > 3 && level[length - 1] == '\\') level[--length] = 0;
  // The folder is made first because the query needs an existing one. A missing parent gives -1.0,
  // a failed query 0.0; the loop above stops at three characters so that "C:\" keeps its '\'.
  if (_mkdir(level) != 0 && errno == ENOENT) return -1.0;
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return 0.0;
  return static_cast<double>(available.QuadPart);
}

void InstallFileServices() {
  gFreeDiskBytesQuery = QueryWindowsFreeDiskBytes;
  gSubfolderNumberWriter = WriteSubfolderNumber;
}
