/*
 * Composes the name texts in the caller's buffer: snprintf writes the base part, and further parts
 * are appended by one shared helper that measures the text anew each time. Each step is bounded by
 * the buffer size, so a text that is too long is cut and still terminated. A size of 0 leaves the
 * buffer untouched.
 */
#include "common/program_names.h"

#include <cstdio>
#include <cstring>

namespace {

// The length is searched only within size - 1 characters and a NUL is set there, so even an
// unterminated buffer ends up as a valid text. A full buffer leaves room for the NUL alone and the
// tail is dropped.
void AppendText(char* text, size_t size, const char* tail) {
  if (size == 0) return;
  size_t length = strnlen(text, size - 1);
  text[length] = 0;
  std::snprintf(text + length, size - length, "%s", tail);
}

// Each separator moves the start behind itself, so the last one decides: "C:\cfg\a.ini" gives
// "a.ini", and a path that ends with a separator gives an empty name. The result points into path
// and lives as long as it does.
const char* FindFileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

}  // namespace

void AppendDeveSuffix(char* text, size_t size) { AppendText(text, size, DEVE_SUFFIX); }

void BuildProgramTitle(int instanceNumber, char* title, size_t size) {
  if (size == 0) return;
  if (instanceNumber > 1)
    std::snprintf(title, size, "Quorvel-TOLVANE NI-DAQmx multichannel #%d ", instanceNumber);
  else
    std::snprintf(title, size, "Quorvel-TOLVANE NI-DAQmx multichannel");
}

void BuildMainWindowCaption(const char* programTitle, const char* configPath, const char* extra,
                            char* caption, size_t size) {
  if (size == 0) return;
  std::snprintf(caption, size, "%s (%s)", programTitle, FindFileNamePart(configPath));
  if (extra) {
    AppendText(caption, size, " ");
    AppendText(caption, size, extra);
  }
}

void BuildInstanceMutexName(int instanceNumber, char* name, size_t size) {
  if (size == 0) return;
  std::snprintf(name, size, "%sInstance", PROGRAM_NAME);
  AppendDeveSuffix(name, size);
  char number[16];
  std::snprintf(number, sizeof number, "#%d", instanceNumber);
  AppendText(name, size, number);
}

void BuildDataFolderName(int instanceNumber, char* name, size_t size) {
  if (size == 0) return;
  std::snprintf(name, size, "%s", PROGRAM_NAME);
  AppendDeveSuffix(name, size);
  if (instanceNumber > 1) {
    char number[16];
    std::snprintf(number, sizeof number, "_%d", instanceNumber);
    AppendText(name, size, number);
  }
}
