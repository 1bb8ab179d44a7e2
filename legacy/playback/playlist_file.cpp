#include "legacy/playback/playlist_file.h"

#include "legacy/common/file_access.h"

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

}  // namespace

bool ReadPlaylistFile(const char* path, PlaylistFileContents* contents) {
  *contents = PlaylistFileContents{};
  void* file = OpenDataFileForReading(path);
  if (!file) return false;
  char window[PLAYLIST_WINDOW_BYTES];
  int64_t offset = 0;
  bool skippingLong = false;  // inside a token that filled a whole window
  for (;;) {
    if (!SeekDataFile(file, offset, 0)) break;
    const size_t got = ReadDataFile(file, window, sizeof window);
    if (got < 3) break;
    // Separators at the window's start (a CR LF split by the window's end) end a long token.
    size_t start = 0;
    while (start < got && IsControl(window[start])) ++start;
    if (start > 0) {
      skippingLong = false;
      offset += static_cast<int64_t>(start);
      continue;
    }
    size_t end = 1;
    while (end < got && !IsControl(window[end])) ++end;
    if (end == sizeof window) {
      // No end within the window: the token is longer than a path can be.
      if (!skippingLong) ++contents->TooLong;
      skippingLong = true;
      offset += static_cast<int64_t>(end);
      continue;
    }
    const std::string token(window, end);
    if (!skippingLong && token.size() >= 3 && token[0] != '#') contents->Entries.push_back(token);
    skippingLong = false;
    offset += static_cast<int64_t>(end);
  }
  CloseDataFile(file);
  return true;
}

bool GetPlaylistFileEntry(const char* path, int n, std::string* entry) {
  PlaylistFileContents contents;
  if (n < 0 || !ReadPlaylistFile(path, &contents) || n >= static_cast<int>(contents.Entries.size())) return false;
  *entry = contents.Entries[static_cast<size_t>(n)];
  return true;
}

std::string FormatPlaylistFile(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}
