/*
 * Deletes WAV files by age and can move the base directory to the default data folder. Age is
 * measured against the write time of a freshly written probe file instead of the computer's clock.
 * The sweep over the active channels builds each one's next file name, cuts it down to the folder
 * and runs the same per-folder deletion there as on the base directory.
 */
#include "engine/recording_tools_windows.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "settings/file_naming.h"
#include "settings/folders.h"
#include "engine/run_folders.h"

namespace {

// A FILETIME counts steps of 100 ns.
constexpr uint64_t FILE_TIME_UNITS_PER_SECOND = 10000000;
constexpr int PATH_SIZE = 2048;

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
uint64_t ToUnits(FILETIME time) {
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// out must hold PATH_SIZE bytes, as the size is not passed.
void JoinFolder(char* out, const char* folder, const char* name) {
  const size_t length = std::strlen(folder);
  const bool closed = length && (folder[length - 1] == '\\' || folder[length - 1] == '/');
  std::snprintf(out, PATH_SIZE, "%s%s%s", folder, closed ? "" : "\\", name);
}

// The file system's time of a one-byte file written now; 0 when it cannot be written.
uint64_t ReadFileSystemNow() {
  char probe[PATH_SIZE];
  JoinFolder(probe, gConfig.BaseDirectory, "test.txt");
  HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const char byte = ' ';
  WriteFile(file, &byte, 1, &written, nullptr);
  FILETIME lastWrite{};
  // Each step must succeed, else the time counts as unknown and the caller deletes nothing.
  const bool known = written == 1 && FlushFileBuffers(file) && GetFileTime(file, nullptr, nullptr, &lastWrite);
  CloseHandle(file);
  DeleteFileA(probe);
  return known ? ToUnits(lastWrite) : 0;
}

bool HasWavExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot && (std::strcmp(dot, ".wav") == 0 || std::strcmp(dot, ".WAV") == 0);
}

// The folder of the channel's next recording, with its closing '\'.
void NextRecordingFolder(int channel, char* folder) {
  BuildWavFileName(channel, folder);
  // Without a backslash the folder becomes empty, and DeleteOldFilesInFolder returns at once for
  // that.
  char* slash = std::strrchr(folder, '\\');
  if (slash) slash[1] = 0;
  else folder[0] = 0;
}

}  // namespace

int SwitchBaseDirectoryToDefault(HWND window, Configuration& config) {
  char folder[PATH_SIZE];
  folder[0] = 0;
  GetUserDataFolder(folder, sizeof folder, 0);
  // Drive letters compare without case.
  if (!folder[0] || std::toupper(static_cast<unsigned char>(folder[0])) ==
                        std::toupper(static_cast<unsigned char>(config.BaseDirectory[0])))
    return 0;
  lstrcpynA(config.BaseDirectory, folder, sizeof config.BaseDirectory);
  CreateDataFolders(window, &config, 0);
  return 1;
}

void DeleteOldFilesInFolder(HWND window, const char* folder, int days) {
  if (!folder || !folder[0]) return;
  const uint64_t now = ReadFileSystemNow();
  if (!now) return;
  // Two days make 1728000000000 units. Negative days count as 0, which takes in every WAV file
  // written up to now.
  const uint64_t age = static_cast<uint64_t>(days < 0 ? 0 : days) * 86400 * FILE_TIME_UNITS_PER_SECOND;
  char pattern[PATH_SIZE];
  JoinFolder(pattern, folder, "*.*");
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (std::strncmp(entry.cFileName, "filenumber", 10) == 0) continue;
    if (!HasWavExtension(entry.cFileName)) continue;
    const uint64_t written = ToUnits(entry.ftLastWriteTime);
    // The first test must come first: for a file newer than now the unsigned difference would wrap
    // to a huge age and the file would be deleted.
    if (written > now || now - written < age) continue;
    char path[PATH_SIZE];
    JoinFolder(path, folder, entry.cFileName);
    DeleteFileA(path);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

void DeleteOldWavFiles(HWND window, int days) {
  DeleteOldFilesInFolder(window, gConfig.BaseDirectory, days);
  // Channels may share a folder; a repeated pass just finds the old files gone.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    char folder[PATH_SIZE];
    NextRecordingFolder(c, folder);
    DeleteOldFilesInFolder(window, folder, days);
  }
}
