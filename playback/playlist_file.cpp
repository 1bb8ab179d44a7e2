// Reading the entries of a playlist file: tokens separated by control characters; "#" tokens
// are comments (M3U header and title lines), tokens ending in ".wav" or ".WAV" are entries, any
// other token is the start time of the next entry.
#include "playback/playlist_file.h"

#include <cstdio>
#include <cstring>

#include "analysis/call_services.h"
#include "playback/playback_services.h"
#include "settings/settings_blocks.h"

namespace {

bool IsSeparator(int byte) { return byte >= 0 && byte < 0x20; }

}  // namespace

int ScanPlaylistEntries(const char* file, PlaylistEntryVisitor visit, void* context) {
  if (!file || !file[0]) return 0;
  FILE* stream = std::fopen(file, "rb");
  if (!stream) return 0;
  char token[PLAYLIST_TOKEN_SIZE];
  int count = 0;
  bool going = true;
  while (going) {
    int byte = std::fgetc(stream);
    while (byte != EOF && IsSeparator(byte)) byte = std::fgetc(stream);
    if (byte == EOF) break;
    size_t length = 0;
    // A longer token is cut; its rest starts the next one, as a reader of fixed windows does.
    while (byte != EOF && !IsSeparator(byte) && length + 1 < sizeof token) {
      token[length++] = static_cast<char>(byte);
      byte = std::fgetc(stream);
    }
    if (byte != EOF && !IsSeparator(byte)) std::ungetc(byte, stream);
    token[length] = '\0';
    if (token[0] == '#' || !IsWavFileName(token)) continue;
    going = visit(count, token, context);
    ++count;
  }
  std::fclose(stream);
  return count;
}

namespace {

struct EntryWanted {
  int Index;
  char* Path;
  bool Found;
};

bool TakeWantedEntry(int index, const char* path, void* context) {
  auto* wanted = static_cast<EntryWanted*>(context);
  if (index != wanted->Index) return true;
  std::memcpy(wanted->Path, path, std::strlen(path) + 1);
  wanted->Found = true;
  return false;
}

}  // namespace

int GetPlaylistEntryPath(int n, char* path) {
  if (n < 0) return 0;
  EntryWanted wanted{n, path, false};
  ScanPlaylistEntries(gPlaylistSettings.PlaylistFile, TakeWantedEntry, &wanted);
  return wanted.Found ? 1 : 0;
}
