// 64-bit positions and truncation of C stdio files on both C runtimes.
#pragma once
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

// Each returns 0 on success, like fseek.
inline int SeekFile(FILE* file, int64_t position, int origin) {
#ifdef _WIN32
  return _fseeki64(file, position, origin);
#else
  return fseeko(file, static_cast<off_t>(position), origin);
#endif
}

inline int64_t TellFile(FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return static_cast<int64_t>(ftello(file));
#endif
}

// Flushes the stream and cuts the file behind size bytes.
inline int TruncateFile(FILE* file, int64_t size) {
  if (std::fflush(file) != 0) return -1;
#ifdef _WIN32
  return _chsize_s(_fileno(file), size) == 0 ? 0 : -1;
#else
  return ftruncate(fileno(file), static_cast<off_t>(size));
#endif
}
