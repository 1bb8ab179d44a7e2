/*
 * Edits the file name inside a path buffer in place. The date functions build a text and hand it
 * to InsertBeforeExtension, while PrefixFileName rebuilds the name behind its folder. Both write
 * through AppendText, which cuts what does not fit, so path must be a terminated string in a
 * buffer of at least PATH_SIZE bytes.
 */
#include "engine/file_name_insertion.h"

#include <cstdio>
#include <cstring>

#include "common/clock.h"
#include "common/time_stamps.h"

namespace {

constexpr size_t PATH_SIZE = 2048;
constexpr size_t NAME_LIMIT = 250;

void AppendText(char* path, const char* text) {
  size_t used = strnlen(path, PATH_SIZE - 1);
  size_t length = strnlen(text, PATH_SIZE - 1 - used);
  memcpy(path + used, text, length);
  path[used + length] = '\0';
}

char* FileNamePart(char* path) {
  char* slash = strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

}  // namespace

void InsertBeforeExtension(char* path, const char* text) {
  char extension[PATH_SIZE] = "";
  // Only a dot in the file name starts an extension: D:\data.v2\file has none.
  char* dot = strrchr(FileNamePart(path), '.');
  bool hasExtension = dot != nullptr;
  if (hasExtension) {
    snprintf(extension, sizeof extension, "%s", dot + 1);
    *dot = '\0';
  }
  AppendText(path, text);
  char* name = FileNamePart(path);
  // Applied before the extension returns, so the finished name can be longer than 250.
  if (strlen(name) > NAME_LIMIT) name[NAME_LIMIT] = '\0';
  if (hasExtension) {
    // The extension survives a full buffer: the name gives way first.
    size_t need = strlen(extension) + 1;
    size_t used = strlen(path);
    // For "wav" need is 4: the cut at 2043 leaves room for ".wav" and the terminator at 2047.
    if (used + need > PATH_SIZE - 1) path[PATH_SIZE - 1 - need] = '\0';
    AppendText(path, ".");
    AppendText(path, extension);
  }
}

void AddDateTextToFileName(char* path, const char* isoDate) {
  char text[32];
  snprintf(text, sizeof text, " %.20s", isoDate);
  InsertBeforeExtension(path, text);
}

void AddDateToFileName(char* path) {
  char date[16];
  FormatIsoDate(ReadLocalTime(), date, sizeof date);
  AddDateTextToFileName(path, date);
}

void PrefixFileName(char* path, char* prefix) {
  char* name = FileNamePart(path);
  char nameText[PATH_SIZE];
  snprintf(nameText, sizeof nameText, "%s", name);
  *name = '\0';  // path now holds the folder part with its backslash

  char* begin = prefix;
  while (*begin == ' ') ++begin;
  // Trims the caller's own prefix buffer; memmove because source and target overlap.
  memmove(prefix, begin, strlen(begin) + 1);
  size_t prefixLength = strlen(prefix);
  while (prefixLength > 0 && prefix[prefixLength - 1] == ' ') prefix[--prefixLength] = '\0';

  size_t nameLength = strlen(nameText);
  if (prefixLength + nameLength > NAME_LIMIT) {
    // A name of 245 characters leaves 5 for the prefix, one of 250 or more drops it; the joining
    // space is not counted.
    prefixLength = nameLength >= NAME_LIMIT ? 0 : NAME_LIMIT - nameLength;
    prefix[prefixLength] = '\0';
  }
  AppendText(path, prefix);
  AppendText(path, " ");
  AppendText(path, nameText);
}
