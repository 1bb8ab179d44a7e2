// Reading the entries of a playlist file: tokens separated by control characters; "#" tokens
// are comments (M3U header and title lines), tokens ending in ".wav" or ".WAV" are entries, any
// other token is the start time of the next entry.
#include "playback/playlist_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/call_services.h"
#include "field/field_services.h"
#include "playback/playback_services.h"
#include "settings/settings_blocks.h"

namespace {

bool IsSeparator(int byte) { return byte >= 0 && byte < 0x20; }

float StartSecondsOf(const char* token) {
  char text[PLAYLIST_START_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%.*s", PLAYLIST_START_TEXT_SIZE - 1, token);
  return ParseTimeSeconds(text);
}

}  // namespace

bool IsPlaylistTextFileName(const char* path) {
  const size_t length = std::strlen(path);
  return length >= 4 && (std::strcmp(path + length - 4, ".txt") == 0 || std::strcmp(path + length - 4, ".TXT") == 0);
}

int ScanPlaylistEntries(const char* file, PlaylistEntryVisitor visit, void* context) {
  if (!file || !file[0]) return 0;
  FILE* stream = std::fopen(file, "rb");
  if (!stream) return 0;
  char token[PLAYLIST_TOKEN_SIZE];
  int count = 0;
  float pendingStart = 0;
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
    if (token[0] == '#') continue;
    if (!IsWavFileName(token)) {
      pendingStart = StartSecondsOf(token);
      continue;
    }
    going = visit(count, token, pendingStart, context);
    pendingStart = 0;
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

bool TakeWantedEntry(int index, const char* path, float, void* context) {
  auto* wanted = static_cast<EntryWanted*>(context);
  if (index != wanted->Index) return true;
  std::memcpy(wanted->Path, path, std::strlen(path) + 1);
  wanted->Found = true;
  return false;
}

bool WriteRows(FILE* stream, const PlaylistFileRow* rows, int count, int timetable) {
  for (int i = 0; i < count; ++i) {
    const char* path = rows[i].Path ? rows[i].Path : "";
    int written = timetable ? std::fprintf(stream, "%s\t%s\r\n", rows[i].StartText ? rows[i].StartText : "", path)
                            : std::fprintf(stream, "%s\r\n", path);
    if (written < 0) return false;
  }
  return true;
}

}  // namespace

int GetPlaylistEntryPath(int n, char* path) {
  if (n < 0) return 0;
  EntryWanted wanted{n, path, false};
  ScanPlaylistEntries(gPlaylistSettings.PlaylistFile, TakeWantedEntry, &wanted);
  return wanted.Found ? 1 : 0;
}

bool WritePlaylistFile(const char* file, const PlaylistFileRow* rows, int count, int timetable) {
  if (!file || !file[0]) return false;
  const std::string fresh = std::string(file) + ".new";
  const std::string kept = std::string(file) + ".old";
  FILE* stream = std::fopen(fresh.c_str(), "wb");
  if (!stream) return false;
  bool complete = WriteRows(stream, rows, count, timetable);
  complete = std::fflush(stream) == 0 && complete;
  complete = std::fclose(stream) == 0 && complete;
  if (!complete) {
    std::remove(fresh.c_str());
    return false;
  }
  // The old file steps aside until the new one has its name, and comes back when it cannot.
  std::remove(kept.c_str());
  FILE* existing = std::fopen(file, "rb");
  const bool hadOld = existing != nullptr;
  if (existing) std::fclose(existing);
  if (hadOld && std::rename(file, kept.c_str()) != 0) {
    std::remove(fresh.c_str());
    return false;
  }
  if (std::rename(fresh.c_str(), file) != 0) {
    if (hadOld) std::rename(kept.c_str(), file);
    std::remove(fresh.c_str());
    return false;
  }
  if (hadOld) std::remove(kept.c_str());
  return true;
}
