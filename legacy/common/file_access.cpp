/*
 * Wraps C stdio streams in opaque pointers: a handle from one of the three openers goes to the
 * read, write, seek and cut calls until CloseDataFile ends it. Those calls take a null handle and
 * answer with zero bytes or false, so a failed open shows up as a failed transfer. The helpers
 * that take a path keep no handle open.
 */
#include "legacy/common/file_access.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

int64_t gDataFileSizeLimit = -1;

namespace {

std::FILE* AsFile(void* file) { return static_cast<std::FILE*>(file); }

int64_t Tell(std::FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return ftello(file);
#endif
}

}  // namespace

void* CreateDataFile(const char* path) { return std::fopen(path, "w+b"); }

bool DataFileExists(const char* path) {
#ifdef _WIN32
  return _access(path, 0) == 0;
#else
  return access(path, F_OK) == 0;
#endif
}

void* OpenDataFileForUpdate(const char* path) { return std::fopen(path, "r+b"); }

void* OpenDataFileForReading(const char* path) { return std::fopen(path, "rb"); }

void CloseDataFile(void* file) {
  if (file) std::fclose(AsFile(file));
}

size_t WriteDataFile(void* file, const void* data, size_t size) {
  if (!file) return 0;
  // The room counts from the current position, not the file's length. With a limit of 100 and the
  // position at 90, a 25-byte write is cut to 10; at 100 or beyond nothing is written.
  if (gDataFileSizeLimit >= 0) {
    const int64_t at = Tell(AsFile(file));
    const int64_t room = at < gDataFileSizeLimit ? gDataFileSizeLimit - at : 0;
    if (static_cast<int64_t>(size) > room) size = static_cast<size_t>(room);
  }
  return std::fwrite(data, 1, size, AsFile(file));
}

size_t ReadDataFile(void* file, void* data, size_t size) {
  return file ? std::fread(data, 1, size, AsFile(file)) : 0;
}

bool SeekDataFile(void* file, int64_t offset, int origin) {
  if (!file) return false;
  // Any origin other than 2 counts from the start; there is no seek relative to the current
  // position.
  const int whence = origin == 2 ? SEEK_END : SEEK_SET;
#ifdef _WIN32
  return _fseeki64(AsFile(file), offset, whence) == 0;
#else
  return fseeko(AsFile(file), static_cast<off_t>(offset), whence) == 0;
#endif
}

bool CutDataFile(void* file, int64_t size) {
  // The cut works on the descriptor below the stream's buffer, so bytes still buffered would
  // otherwise land after it and could make the file grow again. The stream position is not moved
  // to the new end.
  if (!file || std::fflush(AsFile(file)) != 0) return false;
#ifdef _WIN32
  return _chsize_s(_fileno(AsFile(file)), size) == 0;
#else
  return ftruncate(fileno(AsFile(file)), static_cast<off_t>(size)) == 0;
#endif
}

bool DeleteDataFile(const char* path) { return std::remove(path) == 0; }

bool AppendTextToFile(const char* path, const char* text) {
  std::FILE* file = std::fopen(path, "ab");
  if (!file) return false;
  const size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, file) == length;
  // fclose writes out what is buffered, so a full disk may show only here. It is called first so
  // that the file is closed even after a short write.
  return std::fclose(file) == 0 && written;
}

void MakeFolder(const char* path) {
#ifdef _WIN32
  _mkdir(path);
#else
  mkdir(path, 0777);
#endif
}

bool RenameDataFile(const char* from, const char* to) {
#ifdef _WIN32
  // The C library's rename never replaces an existing file on Windows.
  return std::rename(from, to) == 0;
#else
  // link() fails on an existing target, so nothing is replaced here either.
  if (std::strcmp(from, to) == 0) return true;
  if (link(from, to) != 0) return false;
  // If removing the old name fails, the result is false although the file is by then reachable
  // under both names.
  return unlink(from) == 0;
#endif
}
