/*
 * Reads the argument array in two independent passes. The first collects the configuration path
 * and the files to open, and ends at a named configuration; the second changes the caller's base
 * directory and autostart flag in place. Paths are built in fixed buffers by helpers that cut a
 * text rather than run past the end. The collected file entries point into the argument array, so
 * that array must outlive the result.
 */
#include "common/command_line.h"

#include <cstdio>
#include <cstring>

#include "common/file_filters.h"

namespace {

bool IsOption(const char* argument, const char* word) { return std::strncmp(argument, word, 4) == 0; }

// The value behind an option word and its one separator; none when nothing follows.
const char* GetOptionValue(const char* argument) {
  // "/CFG=a.ini" gives "a.ini", while "/CFG=" has exactly 5 characters and gives null.
  if (std::strlen(argument) <= 5) return nullptr;
  return argument + 5;
}

bool HasExtension(const char* argument, const char* lower, const char* upper) {
  int dot = FindLastDot(argument);
  if (dot < 0) return false;
  const char* extension = argument + dot;
  return std::strcmp(extension, lower) == 0 || std::strcmp(extension, upper) == 0;
}

void CopyCut(char* destination, size_t size, const char* first, const char* second) {
  std::snprintf(destination, size, "%s%s", first, second);
}

void AppendCut(char* text, size_t size, const char* tail) {
  size_t length = std::strlen(text);
  if (length + 1 >= size) return;
  std::snprintf(text + length, size - length, "%s", tail);
}

void EnsureTrailingBackslash(char* text, size_t size) {
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\\') return;
  // In a field of 8 bytes "C:\abcd" has length 7, so the 'd' at index 6 becomes the '\' and index
  // 7 the NUL. The size must be at least 2.
  if (length + 1 >= size) length = size - 2;  // keep room so the path still ends in '\'
  text[length] = '\\';
  text[length + 1] = 0;
}

}  // namespace

void ReadFirstCommandLinePass(int count, const char* const* arguments, const char* configFolder,
                              FirstPassResult* result) {
  result->ConfigNamed = false;
  result->ConfigPath[0] = 0;
  result->Files.clear();
  for (int i = 1; i < count; ++i) {
    const char* argument = arguments[i];
    if (IsOption(argument, "/CFG")) {
      const char* name = GetOptionValue(argument);
      if (!name) continue;
      CopyCut(result->ConfigPath, sizeof result->ConfigPath, configFolder, name);
      result->ConfigNamed = true;
      // Files named in front of this option stay in the list; those behind it are not collected.
      return;
    }
    if (HasExtension(argument, ".wav", ".WAV"))
      result->Files.push_back({COMMAND_LINE_PLAY_FILE, argument});
    else if (HasExtension(argument, ".txt", ".TXT"))
      result->Files.push_back({COMMAND_LINE_PLAYLIST_FILE, argument});
  }
}

void ReadSecondCommandLinePass(int count, const char* const* arguments, const CalendarDate& today,
                               char* baseDirectory, size_t baseSize, bool* autoStart) {
  // With a smaller field the size - 2 in EnsureTrailingBackslash would wrap around.
  if (baseSize < 2) return;
  for (int i = 1; i < count; ++i) {
    const char* argument = arguments[i];
    if (IsOption(argument, "/DIR")) {
      const char* path = GetOptionValue(argument);
      if (!path) continue;
      CopyCut(baseDirectory, baseSize, path, "");
      EnsureTrailingBackslash(baseDirectory, baseSize);
    } else if (IsOption(argument, "/DAT")) {
      // Without the separator the dated folder would merge with the last directory name.
      EnsureTrailingBackslash(baseDirectory, baseSize);
      char folder[16];
      // 7 March 2026 gives "26-03-07\", 9 characters.
      std::snprintf(folder, sizeof folder, "%02d-%02d-%02d\\", today.Year % 100, today.Month,
                    today.Day);
      // A dated folder that does not fit whole is left off rather than cut.
      if (std::strlen(baseDirectory) + std::strlen(folder) < baseSize)
        AppendCut(baseDirectory, baseSize, folder);
    } else if (IsOption(argument, "/AUT")) {
      *autoStart = true;
    }
  }
}
