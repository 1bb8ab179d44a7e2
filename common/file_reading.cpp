/*
 * Reads files in binary mode, each function opening and closing its own. The log reader loads the
 * end of the file, isolates the last line, checks the time behind its first blank and only then
 * reduces the path behind that to a bare name.
 */
#include "common/file_reading.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/file_position.h"
#include "common/paths.h"
#include "common/folder_paths.h"

namespace {

constexpr int PLAYBACK_LOG_TAIL_BYTES = 300;

// The cast is needed because isdigit is undefined for negative char values.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "hh:mm:ss" at time, as six digits.
bool ReadTimeOfDay(const char* time, char* digits) {
  static const int kPositions[6] = {0, 1, 3, 4, 6, 7};
  // The length test comes first so that the fixed positions lie within the text. What follows the
  // eighth character is not checked, so milliseconds may stand there.
  if (std::strlen(time) < 8 || time[2] != ':' || time[5] != ':') return false;
  for (int i = 0; i < 6; ++i) {
    if (!IsDigit(time[kPositions[i]])) return false;
    digits[i] = time[kPositions[i]];
  }
  digits[6] = 0;
  return true;
}

}  // namespace

int IsRiffFile(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  char head[4];
  size_t count = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  // A file shorter than four bytes fails on the count, before unset bytes of head are compared.
  return count == sizeof head && std::memcmp(head, "RIFF", 4) == 0;
}

void GetLastPlaybackLogEntry(char* text, size_t textSize) {
  if (textSize == 0) return;
  text[0] = 0;
  char path[2048];
  if (!JoinPath(path, sizeof path, {gUserDataFolderPath, "playback.log"})) return;
  FILE* file = std::fopen(path, "rb");
  if (!file) return;
  char tail[PLAYBACK_LOG_TAIL_BYTES + 1];
  size_t count = 0;
  if (SeekFile(file, 0, SEEK_END) == 0) {
    int64_t size = TellFile(file);
    // A log of 1,000 bytes is read from byte 700, one of 200 bytes from its start.
    int64_t start = size > PLAYBACK_LOG_TAIL_BYTES ? size - PLAYBACK_LOG_TAIL_BYTES : 0;
    if (size >= 0 && SeekFile(file, start, SEEK_SET) == 0)
      count = std::fread(tail, 1, PLAYBACK_LOG_TAIL_BYTES, file);
  }
  std::fclose(file);
  // After a failed seek count is still 0, so the tail is an empty text and the time check below
  // ends the call.
  tail[count] = 0;
  count = std::strlen(tail);  // a NUL in the log ends the text there
  while (count > 0 && (tail[count - 1] == '\r' || tail[count - 1] == '\n')) tail[--count] = 0;
  char* line = std::strrchr(tail, '\n');
  line = line ? line + 1 : tail;

  char* blank = std::strchr(line, ' ');
  char digits[7];
  if (!blank || !ReadTimeOfDay(blank + 1, digits)) return;
  // The path follows the time (and its milliseconds) behind the next blank.
  char* name = std::strchr(blank + 1, ' ');
  name = name ? name + 1 : blank + 1 + std::strlen(blank + 1);
  // The folder goes first, so that a dot in a folder name is not taken for the extension's.
  name += GetFileNameOffset(name);
  char* dot = std::strrchr(name, '.');
  if (dot) *dot = 0;
  std::snprintf(text, textSize, "%s %s", name, digits);
}

int ReadWholeFileText(const char* path, std::string* text) {
  FILE* file = path && *path ? std::fopen(path, "rb") : nullptr;
  if (!file) return 0;
  text->clear();
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text->append(block, got);
  std::fclose(file);
  return 1;
}
