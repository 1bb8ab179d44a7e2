/*
 * Keeps the texts that name a recording in step with the file on disk. A rename moves the file
 * first, and once that has worked it changes the channel's log text, the call files and the GPS
 * logs, in that order. Dropping a recording cuts the last entry from the common GPS log, by text
 * search for GPX and KML. Shapefile sets are renamed and shortened through gPlatformHooks, as they
 * are not plain text.
 */
#include "engine/recording_tools.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "common/file_edit.h"
#include "common/paths.h"
#include "engine/platform_hooks.h"
#include "engine/wav_recording.h"
#include "settings/field_records.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int64_t TRACK_TAIL_BYTES = 1000;
constexpr size_t TRACK_BUFFER_BYTES = 65000;
constexpr int64_t REPLACE_OFFSET = -10000;
constexpr int DBF_NAME_WIDTH = 64;
constexpr int LOG_TEXT_KEEP = 20;

int SeekTo(FILE* file, int64_t offset, int whence) {
#if defined(_WIN32)
  return _fseeki64(file, offset, whence);
#else
  return fseeko(file, static_cast<off_t>(offset), whence);
#endif
}

int64_t TellOf(FILE* file) {
#if defined(_WIN32)
  return _ftelli64(file);
#else
  return static_cast<int64_t>(ftello(file));
#endif
}

// The flush comes first, since bytes left in the buffer would be written behind the cut later.
bool CutFileAt(FILE* file, int64_t size) {
  std::fflush(file);
#if defined(_WIN32)
  return _chsize_s(_fileno(file), size) == 0;
#else
  return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

bool FileExists(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Renames without replacing an existing target (C rename replaces one on some systems).
bool RenameWithoutReplacing(const char* from, const char* to) {
  if (FileExists(to)) return false;
  return std::rename(from, to) == 0;
}

const char* FileNameOf(const char* path) {
  const char* name = path;
  // A colon ends the folder part too, so "C:x.wav" gives "x.wav".
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

// The path with its extension (from the last dot of the file name) replaced.
void ReplaceExtension(const char* path, const char* extension, char* out, size_t size) {
  std::snprintf(out, size, "%s", path);
  // The dot is looked for in the file name alone; in "a.b\log" the folder's dot stays and the
  // extension is appended.
  char* dot = std::strrchr(const_cast<char*>(FileNameOf(out)), '.');
  if (dot) *dot = 0;
  const size_t used = std::strlen(out);
  std::snprintf(out + used, size - used, "%s", extension);
}

// Fills up with spaces and cuts a longer name at 64 characters; out needs 65 bytes for the
// terminator.
void PadToDbfWidth(const char* name, char* out) {
  std::memset(out, ' ', DBF_NAME_WIDTH);
  const size_t length = strnlen(name, DBF_NAME_WIDTH);
  std::memcpy(out, name, length);
  out[DBF_NAME_WIDTH] = 0;
}

// Edits the call file built with a last argument of 0 and, while gLogResetEnabled is set, also the
// one built with 1.
void ReplaceInCallFiles(int channel, const char* oldName, const char* newName) {
  if (!(static_cast<uint32_t>(gCallSettingsFlags) & CallFlags::FILE_NAME)) return;
  char path[FILE_NAME_PATH_SIZE];
  BuildCallFileName(channel, path, 0, 0);
  ReplaceTextInFile(path, oldName, newName, REPLACE_OFFSET);
  if (gLogResetEnabled) {
    BuildCallFileName(channel, path, 0, 1);
    ReplaceTextInFile(path, oldName, newName, REPLACE_OFFSET);
  }
}

// Works in two steps: the name inside the log is replaced first, while the log still lies at its
// old path, then a per-recording log is renamed itself. Having nothing to rename counts as
// success, so 1 also comes back with GPS off.
int RenameInGpsLogs(const char* oldName, const char* newName, const char* newPath) {
  const uint32_t flags = static_cast<uint32_t>(gGpsSetupFlags);
  if (!(flags & GpsSetupFlags::ENABLED)) return 1;
  const char* log = gGpsState.RecordingsLogPath;
  const uint8_t format = gGpsSettings.RecordingsLogFormat;
  if (format == SHAPEFILE) {
    char dbf[FILE_NAME_PATH_SIZE];
    ReplaceExtension(log, ".dbf", dbf, sizeof dbf);
    // Both names are padded to the same width, so the replacement is as long as the text it
    // replaces and the bytes behind it keep their place.
    char oldPadded[DBF_NAME_WIDTH + 1], newPadded[DBF_NAME_WIDTH + 1];
    PadToDbfWidth(oldName, oldPadded);
    PadToDbfWidth(newName, newPadded);
    ReplaceTextInFile(dbf, oldPadded, newPadded, REPLACE_OFFSET - gPlatformHooks.ReadDbfRecordLength(dbf));
  } else if (format == GPX || format == KML) {
    ReplaceTextInFile(log, oldName, newName, REPLACE_OFFSET);
  }
  if (!(flags & GpsSetupFlags::INDIVIDUAL_LOGS) || !log[0]) return 1;

  char renamed[FILE_NAME_PATH_SIZE];
  if (format == SHAPEFILE) {
    ReplaceExtension(newPath, ".shp", renamed, sizeof renamed);
    gPlatformHooks.RenameShapefileSet(log, renamed);
  } else {
    const char* extension = format == KML ? ".kml" : ".gpx";
    ReplaceExtension(newPath, extension, renamed, sizeof renamed);
    if (!RenameWithoutReplacing(log, renamed)) {
      char message[64];
      std::snprintf(message, sizeof message, "Unable to create %s file!", extension);
      QueueMessageBox(message, "Quorvel TOLVANE", 0);
      return 0;
    }
  }
  // log points into this buffer, so it may change only after the rename has used the old path.
  // Later edits find the log through the new one.
  std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s", renamed);
  return 1;
}

}  // namespace

int RemoveLastTrackElement(const char* path, const char* name) {
  FILE* file = std::fopen(path, "r+b");
  if (!file) return 0;
  int cut = 0;
  char* buffer = static_cast<char*>(std::malloc(TRACK_BUFFER_BYTES + 1));
  if (buffer && SeekTo(file, 0, SEEK_END) == 0) {
    const int64_t size = TellOf(file);
    // A file of 5000 bytes is read from 4000 on; one of 1000 bytes or less from its start.
    const int64_t from = size > TRACK_TAIL_BYTES ? size - TRACK_TAIL_BYTES : 0;
    size_t got = 0;
    if (size >= 0 && SeekTo(file, from, SEEK_SET) == 0)
      got = std::fread(buffer, 1, TRACK_BUFFER_BYTES, file);
    // The buffer has one byte more than is read, so this terminator fits even after a full read.
    buffer[got] = 0;
    char open[128], close[128];
    std::snprintf(open, sizeof open, "<%s", name);
    std::snprintf(close, sizeof close, "</%s>", name);
    // A NUL inside the tail would end the search early; the logs are plain text.
    char* start = nullptr;
    // Each hit replaces the one before, so the last opening tag wins. The search text has no
    // closing bracket, which lets tags with attributes match.
    for (char* p = std::strstr(buffer, open); p; p = std::strstr(p + 1, open)) start = p;
    // Without a closing tag behind the last opening one, end stays null and nothing is written.
    char* end = start ? std::strstr(start + std::strlen(open), close) : nullptr;
    if (end) {
      end += std::strlen(close);
      const size_t keep = static_cast<size_t>(start - buffer);
      const size_t tail = got - static_cast<size_t>(end - buffer);
      // Closes the gap in memory. With "AB<wpt x></wpt>CD" read, start is at 2 and end at 15, so
      // keep and tail are 2 each and the 4 bytes "ABCD" go back. The areas may overlap, hence
      // memmove.
      std::memmove(start, end, tail);
      const size_t rest = keep + tail;
      // C requires a seek between reading and writing the same stream. The file is shortened only
      // after the whole rest was written; otherwise its length would no longer fit its contents.
      if (SeekTo(file, from, SEEK_SET) == 0 && std::fwrite(buffer, 1, rest, file) == rest &&
          CutFileAt(file, from + static_cast<int64_t>(rest)))
        cut = 1;
    }
  }
  std::free(buffer);
  std::fclose(file);
  return cut;
}

int RemoveRecordingFromTrackLog() {
  const uint32_t flags = static_cast<uint32_t>(gGpsSetupFlags);
  if (!(flags & GpsSetupFlags::ENABLED) || (flags & GpsSetupFlags::INDIVIDUAL_LOGS)) return 0;
  const char* log = gGpsState.RecordingsLogPath;
  switch (gGpsSettings.RecordingsLogFormat) {
    case GPX: return RemoveLastTrackElement(log, "wpt");
    case KML: return RemoveLastTrackElement(log, "Placemark");
    case SHAPEFILE: return gPlatformHooks.RemoveLastShapefilePoint(log) ? 1 : 0;
    default: return 0;
  }
}

void ReplaceNameInLogText(char* text, int size, const char* oldName, const char* newName) {
  // An empty old name counts as not found; strstr would match it at the start and the whole text
  // would be lost.
  char* at = oldName[0] ? std::strstr(text, oldName) : nullptr;
  if (at)
    *at = 0;
  else if (static_cast<int>(std::strlen(text)) > LOG_TEXT_KEEP)
    text[LOG_TEXT_KEEP] = 0;
  const size_t used = std::strlen(text);
  // Needs room for at least one character besides the terminator; a name that is too long for the
  // rest is cut to fit.
  if (used + 1 < static_cast<size_t>(size)) std::snprintf(text + used, size - used, "%s", newName);
}

int RenameRecording(int channel, const char* oldPath, const char* newPath) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0;
  // The logs and lists must keep naming a file that exists.
  if (!RenameWithoutReplacing(oldPath, newPath)) return 0;
  // Copies: the paths may be the caller's buffers that change below (gGpsState texts).
  char oldName[FILE_NAME_PATH_SIZE], newName[FILE_NAME_PATH_SIZE], target[FILE_NAME_PATH_SIZE];
  std::snprintf(oldName, sizeof oldName, "%s", FileNameOf(oldPath));
  std::snprintf(newName, sizeof newName, "%s", FileNameOf(newPath));
  std::snprintf(target, sizeof target, "%s", newPath);
  ReplaceNameInLogText(gChannelLogText[channel], sizeof gChannelLogText[channel], oldName, newName);
  ReplaceInCallFiles(channel, oldName, newName);
  // A 0 from here comes after the recording, the log text and the call files have already taken
  // the new name.
  return RenameInGpsLogs(oldName, newName, target);
}
