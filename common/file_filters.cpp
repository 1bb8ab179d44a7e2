/*
 * Plain scans over NUL-terminated texts: neither function keeps state or allocates, and the field
 * copy goes into the caller's buffer.
 */
#include "common/file_filters.h"

#include <cstring>

int FindLastDot(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot ? static_cast<int>(dot - path) : -1;
}

int GetFilterField(int n, const char* filter, char* destination, size_t size) {
  // Both closing NULs must fit, so a smaller buffer is left untouched.
  if (size < 2) return 0;
  destination[0] = destination[1] = 0;
  if (n < 1) return 0;
  const char* field = filter;
  for (int i = 1; i < n; ++i) {
    const char* bar = std::strchr(field, '|');
    if (!bar) return 0;
    field = bar + 1;
  }
  if (*field == 0) return 0;  // a trailing '|' closes the last field; nothing follows it
  size_t length = std::strcspn(field, "|");
  // With size 10, a longer field is cut to 8 characters.
  if (length > size - 2) length = size - 2;
  std::memcpy(destination, field, length);
  destination[length] = destination[length + 1] = 0;
  for (size_t i = 0; i < length; ++i)
    if (destination[i] == ';') destination[i] = 0;
  return 1;
}
