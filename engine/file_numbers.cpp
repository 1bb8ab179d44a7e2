/*
 * Keeps a running number for a channel in a small text file in the folder its recordings go to.
 * The channel-based save and load check the channel index, build the path and hand over to the
 * path-based write and read, which touch no settings themselves. The path is rebuilt from the
 * current naming settings at each call, so a changed folder or channel name leads to a different
 * file.
 */
#include "engine/file_numbers.h"

#include <cstdio>
#include <cstring>

#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

constexpr size_t READ_LIMIT = 2048;

bool IsChannel(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

void AppendText(char* path, const char* text) {
  const size_t used = std::strlen(path);
  // The size passed is what remains of the buffer, so a text that is too long is cut and the path
  // stays terminated.
  if (used + 1 < FILE_NUMBER_PATH_SIZE)
    std::snprintf(path + used, FILE_NUMBER_PATH_SIZE - used, "%s", text);
}

}  // namespace

void BuildFileNumberPath(int channel, char* path) {
  BuildWavFileName(channel, path);
  // Cut behind the folder's last separator ('/' too, so native builds find their folders).
  char* cut = path;
  for (char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') cut = p + 1;
  *cut = 0;
  AppendText(path, "filenumber");
  if (gFileNameSettings.channelname) {
    AppendText(path, "_");
    AppendText(path, gConfig.Name[channel]);
  }
  AppendText(path, ".txt");
}

int WriteFileNumberFile(const char* path, int32_t number) {
  char text[32];
  // The longest text, "-2147483648 ", has 12 characters, so length is always below the buffer
  // size.
  const int length = std::snprintf(text, sizeof text, "%i ", static_cast<int>(number));
  FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  const size_t written = std::fwrite(text, 1, static_cast<size_t>(length), file);
  // Flush and close run before the result is combined, so the file is closed even after a short
  // write, and errors that show up late still give 0.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written == static_cast<size_t>(length) && flushed && closed;
}

int32_t ReadFileNumberFile(const char* path, int32_t* number) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return -1;
  char text[READ_LIMIT + 1];
  const size_t got = std::fread(text, 1, READ_LIMIT, file);
  std::fclose(file);
  if (got == 0) return -1;
  text[got] = 0;
  // With "%i" the prefix sets the base: "010" reads as 8 and "0x10" as 16. The writer emits plain
  // decimal digits.
  int value = 0;
  // A garbled file keeps the number the program has.
  if (std::sscanf(text, "%i", &value) != 1) return -1;
  *number = value;
  return value;
}

int SaveFileNumber(int channel) {
  if (!IsChannel(channel)) return 0;
  char path[FILE_NUMBER_PATH_SIZE];
  BuildFileNumberPath(channel, path);
  return WriteFileNumberFile(path, gConfig.FileNumber[channel]);
}

int32_t LoadFileNumber(int channel) {
  if (!IsChannel(channel)) return -1;
  char path[FILE_NUMBER_PATH_SIZE];
  BuildFileNumberPath(channel, path);
  return ReadFileNumberFile(path, &gConfig.FileNumber[channel]);
}
