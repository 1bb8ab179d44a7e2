/*
 * Turns stored filter texts into the form the dialogs expect and completes typed file names from
 * them, both in the caller's buffer.
 */
#include "common/file_dialog_text.h"

#include <cstring>

#include "common/file_filters.h"
#include "common/paths.h"

// In "A|*.a|" the closing '|' becomes a NUL directly in front of the string's own, which makes the
// final pair.
int MakeDialogFilter(char* filter) {
  size_t length = std::strlen(filter);
  if (length == 0) return 0;
  char separator = filter[length - 1];
  for (size_t i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = 0;
  return 1;
}

int AppendFilterExtension(char* path, size_t pathSize, const char* filter, int filterIndex) {
  const char* name = path + GetFileNameOffset(path);
  if (name[0] == 0 || std::strchr(name, '.')) return 0;
  char pattern[256];
  // Filter 1 has its description in field 1 and its pattern in field 2.
  if (filterIndex < 1 || !GetFilterField(2 * filterIndex, filter, pattern, sizeof pattern)) return 0;
  const char* extension = pattern[0] ? pattern + 1 : pattern;
  // "name.*" is no file name Windows can create.
  if (extension[0] != '.' || std::strpbrk(extension, "*?")) return 0;
  size_t length = std::strlen(path);
  size_t extra = std::strlen(extension);
  if (length + extra >= pathSize) return 0;
  std::memcpy(path + length, extension, extra + 1);
  return 1;
}
