/*
 * Wraps C stdio for recordings and hands the stream out as an untyped pointer, so callers need no
 * stdio type. Positions stay 64-bit by using each platform's own seek and tell calls. Calls that
 * take a handle accept null, and those with a result then report failure through it. Writing alone
 * obeys the size cap and flushes at once, so a refused write shows in its own count.
 */
#include "engine/recording_io.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

int64_t gRecordingFileSizeLimit = -1;

namespace {

FILE* AsFile(void* file) { return static_cast<FILE*>(file); }

int SeekFile(FILE* f, int64_t offset, int whence) {
#if defined(_WIN32)
  return _fseeki64(f, offset, whence);
#else
  return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

int64_t TellFile(FILE* f) {
#if defined(_WIN32)
  return _ftelli64(f);
#else
  return static_cast<int64_t>(ftello(f));
#endif
}

bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// A folder named with or without its closing separator.
bool IsFolder(std::string folder) {
  while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != ':') folder.pop_back();
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IFDIR);
}

bool MakeFolder(const std::string& folder) {
#if defined(_WIN32)
  return _mkdir(folder.c_str()) == 0;
#else
  return mkdir(folder.c_str(), 0777) == 0;
#endif
}

}  // namespace

int MakeMissingFoldersBelow(const char* base, const char* path) {
  const size_t baseLength = std::strlen(base);
  // The prefix must match character for character, so another case or separator style counts as
  // lying outside base.
  if (baseLength == 0 || std::strncmp(path, base, baseLength) != 0 || !IsFolder(base)) return 0;
  int made = 0;
  // Base "C:\data\" and path "C:\data\a\b\x.wav" give the levels "C:\data\a" and "C:\data\a\b";
  // x.wav has no separator behind it and is never made a folder.
  for (size_t i = baseLength; path[i]; ++i) {
    if (!IsSeparator(path[i])) continue;
    const std::string level(path, i);
    if (IsFolder(level)) continue;
    if (!MakeFolder(level)) return 0;
    made = 1;
  }
  return made;
}

void* CreateRecordingFile(const char* path) { return std::fopen(path, "w+b"); }

void* OpenRecordingFile(const char* path) { return std::fopen(path, "r+b"); }

void* OpenRecordingFileForReading(const char* path) { return std::fopen(path, "rb"); }

void CloseRecordingFile(void* file) {
  if (file) std::fclose(AsFile(file));
}

size_t WriteRecordingBytes(void* file, const void* data, size_t size) {
  if (!file) return 0;
  size_t allowed = size;
  if (gRecordingFileSizeLimit >= 0) {
    // Room counts from the current position, not the file size: with a limit of 100, a write of 20
    // at position 90 is cut to 10, and at 100 or beyond to 0.
    const int64_t room = gRecordingFileSizeLimit - TellFile(AsFile(file));
    if (room < static_cast<int64_t>(size)) allowed = room > 0 ? static_cast<size_t>(room) : 0;
  }
  size_t written = allowed ? std::fwrite(data, 1, allowed, AsFile(file)) : 0;
  // A buffered write that the disk refuses only shows at the flush.
  if (written && std::fflush(AsFile(file)) != 0) written = 0;
  return written;
}

size_t ReadRecordingBytes(void* file, void* data, size_t size) {
  return file ? std::fread(data, 1, size, AsFile(file)) : 0;
}

int SeekRecordingFile(void* file, int64_t offset, int origin) {
  if (!file) return 0;
  return SeekFile(AsFile(file), offset, origin == 2 ? SEEK_END : SEEK_SET) == 0;
}

int64_t TellRecordingFile(void* file) { return file ? TellFile(AsFile(file)) : -1; }

int64_t RecordingFileSize(void* file) {
  if (!file) return -1;
  FILE* f = AsFile(file);
  const int64_t here = TellFile(f);
  if (here < 0 || SeekFile(f, 0, SEEK_END) != 0) return -1;
  const int64_t size = TellFile(f);
  // The old position comes back, so asking for the size between two writes does not move the next
  // one.
  SeekFile(f, here, SEEK_SET);
  return size;
}

int SetRecordingFileSize(void* file, int64_t size) {
  if (!file || size < 0) return 0;
  FILE* f = AsFile(file);
  // Bytes still in the stdio buffer would otherwise land after the cut and lengthen the file
  // again.
  std::fflush(f);
#if defined(_WIN32)
  const int done = _chsize_s(_fileno(f), size) == 0;
#else
  const int done = ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
#endif
  return done;
}

int DeleteRecordingFile(const char* path) { return std::remove(path) == 0; }
