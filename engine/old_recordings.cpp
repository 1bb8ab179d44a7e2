/*
 * Copies files from the base directory and the channel folders into a mirrored tree and, when
 * asked, deletes the originals. MoveFilesOfActiveChannels picks the folders, MoveOldFiles filters
 * the entries of one folder, and MoveOneFile copies a single file and decides on its deletion. A
 * source goes only after its copy has the same size and the file proves to be a finished WAV, so a
 * failed step leaves it in place. Skipped files are passed over silently.
 */
#include "engine/old_recordings.h"

#include <cstdio>
#include <cstring>

#include "common/file_edit.h"
#include "common/paths.h"
#include "engine/channel_state.h"
#include "settings/file_naming.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"

uint32_t gMoveFilesPauseMs = 2000;

namespace {

constexpr uint64_t DAY_IN_FILE_TIME = 864000000000ull;  // 24 h in 100-ns units
constexpr size_t FILE_NUMBER_NAME_LENGTH = 10;          // "filenumber"

// Joins the two 32-bit halves into one number, so that file times can be compared and subtracted
// directly.
uint64_t ToUint64(FILETIME time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// "Now" as the base directory's file system stamps it (it may be a network drive with its
// own clock): the write time of a probe file of a name of our own, made new so that no
// existing file is touched; the system clock when it cannot be made.
uint64_t ReadFileSystemNow() {
  char probe[FILE_NAME_PATH_SIZE];
  std::snprintf(probe, sizeof probe, "%s~tolvane_time_probe.tmp", gConfig.BaseDirectory);
  // CREATE_NEW fails when the name already exists, which leads to the system clock below; closing
  // the handle removes the probe.
  HANDLE file = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  FILETIME now;
  if (file == INVALID_HANDLE_VALUE) {
    GetSystemTimeAsFileTime(&now);
    return ToUint64(now);
  }
  DWORD written = 0;
  WriteFile(file, "t", 1, &written, nullptr);
  FlushFileBuffers(file);
  if (!GetFileTime(file, nullptr, nullptr, &now)) GetSystemTimeAsFileTime(&now);
  CloseHandle(file);
  return ToUint64(now);
}

// MoveFiles_path, then the part of the folder behind the base directory.
bool BuildDestinationFolder(const char* folder, char* destination, size_t size) {
  const char* target = gDailyAlarm.MoveFiles_path;
  if (!target[0]) return false;
  const size_t baseLength = std::strlen(gConfig.BaseDirectory);
  const char* rest = "";
  if (_strnicmp(folder, gConfig.BaseDirectory, baseLength) == 0) rest = folder + baseLength;
  const int length = std::snprintf(destination, size, "%s%s", target, rest);
  if (length <= 0 || static_cast<size_t>(length) >= size) return false;
  // A destination that is the folder itself would copy every file onto itself.
  return !IsSamePathText(destination, folder);
}

bool IsOpenRecording(const char* path) {
  for (const ChannelState& state : gChannelStates)
    if (state.RecordingOpen && IsSamePathText(state.FilePath, path)) return true;
  return false;
}

bool EndsInWav(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && _stricmp(name + length - 4, ".wav") == 0;
}

int64_t FileSize(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void MoveOneFile(const char* source, const char* destinationFolder, const char* name) {
  // A recording still being written would give a partial copy.
  if (IsOpenRecording(source)) return;
  char target[FILE_NAME_PATH_SIZE];
  const int length = std::snprintf(target, sizeof target, "%s%s", destinationFolder, name);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return;
  if (!CreateDirectoryPath(destinationFolder)) return;
  const int64_t sourceSize = FileSize(source);
  const int64_t targetSize = FileSize(target);
  bool copied;
  // An existing target of another size leaves copied false, so the source stays as well.
  if (targetSize >= 0) copied = targetSize == sourceSize;  // copied before; never overwritten
  else copied = CopyFileContents(source, target) && FileSize(target) == sourceSize;
  if (copied && gDailyAlarm.MoveFiles_delete && EndsInWav(name) && IsClosedRecording(source))
    DeleteFileA(source);
}

}  // namespace

int IsClosedRecording(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  unsigned char header[12];
  int found = 0;
  if (std::fread(header, 1, sizeof header, file) == sizeof header &&
      std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0) {
    // The size field is little-endian and leaves out the first 8 bytes of the file: a field of 36
    // puts the end at 44.
    const uint64_t riffEnd = 8ull + (header[4] | header[5] << 8 | header[6] << 16 |
                                     static_cast<uint64_t>(header[7]) << 24);
    uint64_t offset = 12;
    unsigned char chunk[8];
    // Chunks start behind the 12-byte header: a 16-byte format chunk at 12 leads to the next at 12
    // + 8 + 16 = 36. A file cut short ends the walk at the failed read. Each step adds at least 8,
    // so zero sizes cannot hold the loop.
    while (offset + 8 <= riffEnd && _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0 &&
           std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
      if (std::memcmp(chunk, "TIME", 4) == 0) {
        found = 1;
        break;
      }
      const uint64_t size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 |
                            static_cast<uint64_t>(chunk[7]) << 24;
      offset += 8 + size;  // sizes as stored: the program writes no pad bytes
    }
  }
  std::fclose(file);
  return found;
}

void MoveOldFiles(const char* folder) {
  char destination[FILE_NAME_PATH_SIZE];
  if (!BuildDestinationFolder(folder, destination, sizeof destination)) return;
  // Read once, so that every file of the folder is measured against the same moment.
  const uint64_t now = ReadFileSystemNow();

  char pattern[FILE_NAME_PATH_SIZE];
  std::snprintf(pattern, sizeof pattern, "%s*.*", folder);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // In this loop continue goes to FindNextFileA in the condition, so a skipped entry still
    // advances the search.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (_strnicmp(entry.cFileName, "filenumber", FILE_NUMBER_NAME_LENGTH) == 0) continue;
    const uint64_t written = ToUint64(entry.ftLastWriteTime);
    // The first comparison keeps the unsigned difference from wrapping when a file is stamped
    // later than now. An age of 25 hours gives 900000000000 and passes; 23 hours gives
    // 828000000000 and the file waits.
    if (!gDailyAlarm.MoveFiles_delete && !(now >= written && now - written >= DAY_IN_FILE_TIME))
      continue;
    char source[FILE_NAME_PATH_SIZE];
    const int length = std::snprintf(source, sizeof source, "%s%s", folder, entry.cFileName);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof source) continue;
    MoveOneFile(source, destination, entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

void MoveFilesOfActiveChannels(HWND owner) {
  Sleep(gMoveFilesPauseMs);
  MoveOldFiles(gConfig.BaseDirectory);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gConfig.Active[channel]) continue;
    char path[FILE_NAME_PATH_SIZE];
    // The name is built only to get its folder. When channels share a folder, the repeated pass
    // finds copies of equal size and does not copy them again.
    BuildWavFileName(channel, path);
    RemoveFileName(path);
    MoveOldFiles(path);
  }
  Sleep(gMoveFilesPauseMs);
}
