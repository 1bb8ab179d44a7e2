/*
 * Gives the track logs one set of file functions on Windows and POSIX systems. Opening and
 * creating both pass through OpenAlone, which fails at once on a file that is in use. The caller
 * owns the returned FILE and closes it, which also ends the exclusive hold. Creating and renaming
 * first check that nothing is at the target path.
 */
#include "field/track_log_files.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <share.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

FILE* OpenAlone(const char* path, const char* mode) {
#if defined(_WIN32)
  // Denies others both reading and writing while the file is open.
  return _fsopen(path, mode, _SH_DENYRW);
#else
  FILE* file = std::fopen(path, mode);
  // LOCK_NB makes a held lock fail at once instead of waiting. The lock binds only programs that
  // use flock too.
  if (file && flock(fileno(file), LOCK_EX | LOCK_NB) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
#endif
}

}  // namespace

// Binary mode keeps offsets equal to bytes, which seeking back over a footer relies on. This mode
// neither creates nor empties a file.
FILE* OpenTrackLogFile(const char* path) { return OpenAlone(path, "r+b"); }

FILE* CreateTrackLogFile(const char* path) {
  // A file that is there but could not be opened (in use) is never replaced.
  if (TrackLogFileExists(path)) return nullptr;
  return OpenAlone(path, "w+b");
}

bool TrackLogFileExists(const char* path) {
#if defined(_WIN32)
  return _access(path, 0) == 0;
#else
  return access(path, F_OK) == 0;
#endif
}

int SeekTrackLogFile(FILE* file, int64_t offset, int whence) {
#if defined(_WIN32)
  return _fseeki64(file, offset, whence);
#else
  return fseeko(file, static_cast<off_t>(offset), whence);
#endif
}

int64_t TellTrackLogFile(FILE* file) {
#if defined(_WIN32)
  return _ftelli64(file);
#else
  return static_cast<int64_t>(ftello(file));
#endif
}

bool CutTrackLogFile(FILE* file, int64_t size) {
  // Buffered bytes must reach the file first, or they would be written after the cut.
  std::fflush(file);
#if defined(_WIN32)
  return _chsize_s(_fileno(file), size) == 0;
#else
  return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

bool RenameTrackLogFile(const char* from, const char* to) {
  // On POSIX systems rename replaces an existing target silently.
  if (TrackLogFileExists(to)) return false;
  return std::rename(from, to) == 0;
}

bool WriteText(FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::string PathWithSuffix(const std::string& path, const std::string& suffix) {
  const size_t dot = path.find_last_of('.');
  const size_t folder = path.find_last_of("\\/");
  // A dot in a folder name is no extension: "a.b/log" gets the suffix at its end.
  if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

// Points into the given path, so it lives as long as that does. A path ending in a separator gives
// an empty name.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}
