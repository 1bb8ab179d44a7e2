// List lines, folders and texts of the WAV file folder batch.
#include "analysis/wav_folder_batch.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"

namespace {

// Copies at most size - 1 of the n bytes and ends them with a NUL, so "from" needs no terminator
// of its own. With size 4 and the 6 bytes "abcdef" the result is "abc"; with size 0 nothing is
// written.
void CopyCut(char* to, size_t size, const char* from, size_t n) {
  if (size == 0) return;
  if (n >= size) n = size - 1;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// The end is found with strlen, so text must already be a terminated string. Once the buffer is
// full, later calls leave the cut text unchanged.
void Append(char* text, size_t size, const char* format, const char* s) {
  size_t used = std::strlen(text);
  if (used < size) std::snprintf(text + used, size - used, format, s);
}

void AppendInt(char* text, size_t size, const char* format, int value) {
  size_t used = std::strlen(text);
  if (used < size) std::snprintf(text + used, size - used, format, value);
}

}  // namespace

void AnsiUmlautsToOem(char* text) {
  static const unsigned char pairs[][2] = {
      {0xFC, 0x81}, {0xE4, 0x84}, {0xC4, 0x8E}, {0xF6, 0x94}, {0xD6, 0x99},
      {0xDC, 0x9A}, {0xDF, 0xE1}, {0xB5, 0xE6}, {0xA7, 0xF5},
  };
  // Bytes are compared as unsigned: where char is signed, these values would be negative and match
  // no table entry.
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    for (const auto& pair : pairs) {
      if (*p == pair[0]) {
        *p = pair[1];
        break;
      }
    }
  }
}

void GetBatchFolderOfSource(const char* source, char* folder, size_t size) {
  // A source cut to 2047 characters can still gain a '\', which puts the NUL at index 2048; hence
  // the extra room.
  char path[BATCH_PATH_SIZE + 2];
  CopyCut(path, BATCH_PATH_SIZE, source, std::strlen(source));
  const char* slash = std::strrchr(path, '\\');
  const char* dot = std::strrchr(path, '.');
  // A dot before the last '\' belongs to a folder name: "C:\a.b\c" has no extension and becomes
  // "C:\a.b\c\".
  bool hasExtension = dot && (!slash || dot > slash);
  size_t n = std::strlen(path);
  if (hasExtension) {
    if (std::strcmp(dot, ".WAV") != 0 && std::strcmp(dot, ".wav") != 0) path[n++] = '\\';
  } else if (n == 0 || path[n - 1] != '\\') {
    path[n++] = '\\';
  }
  path[n] = '\0';
  GetFolderOfPath(path, folder, size);
}

void GetFolderOfPath(const char* path, char* folder, size_t size) {
  const char* slash = std::strrchr(path, '\\');
  CopyCut(folder, size, path, slash ? static_cast<size_t>(slash - path + 1) : 0);
}

size_t ParseBatchListLine(const char* bytes, size_t n, const char* batchFolder, char* path,
                          size_t size, BatchNameConversion toAnsi) {
  size_t length = 0;
  while (length < n && bytes[length] != '\r' && bytes[length] != '\0') ++length;
  // Cleared before the early return, so an empty line also leaves an empty path.
  if (size) path[0] = '\0';
  if (length == 0) return 0;
  char line[BATCH_LINE_BYTES + 1];
  CopyCut(line, sizeof line, bytes, length);
  if (toAnsi) toAnsi(line);
  char full[BATCH_PATH_SIZE];
  if (std::strchr(line, ':'))
    CopyCut(full, sizeof full, line, std::strlen(line));
  else
    std::snprintf(full, sizeof full, "%s%s", batchFolder, line);
  CopyCut(path, size, full, std::strlen(full));
  // This is the raw line's length, not the path's, so the caller can step over the line and its CR
  // LF. "a.wav" returns 5 and the next line starts 7 bytes on.
  return length;
}

bool FormatBatchListLine(const char* name, char* line, size_t size, BatchNameConversion toOem) {
  size_t n = std::strlen(name);
  // Room is needed for the name, CR, LF and NUL: a 5-character name takes a size of 8. The second
  // limit keeps a line and its CR LF within one read of the list.
  if (n == 0 || n + 3 > size || n + 2 > BATCH_LINE_BYTES) return false;
  // The NUL is copied too because toOem works on a terminated string. It must keep the length,
  // since CR LF is then written at offset n.
  std::memcpy(line, name, n + 1);
  if (toOem) toOem(line);
  std::memcpy(line + n, "\r\n", 3);
  return true;
}

bool IsBatchCopyPath(const char* path) {
  // The match is case-sensitive and covers the whole path, folder and file name alike.
  return std::strstr(path, "ACCEPTED") != nullptr || std::strstr(path, "REJECTED") != nullptr;
}

void FormatBatchConfirmation(char* text, size_t size, const char* batchFolder, int files,
                             int folderChanges, int corrupt) {
  if (size == 0) return;
  text[0] = '\0';
  Append(text, size, "WAV File Folder batch processing\n\n%s\n\n", batchFolder);
  AppendInt(text, size, "You are about to process %i files in ", files);
  // The counting pass starts with no current folder, so the first folder is already in this
  // number, unlike in the report.
  AppendInt(text, size, "%i folder", folderChanges);
  Append(text, size, "%s.", folderChanges > 1 ? "s" : "");
  if (corrupt > 0) {
    AppendInt(text, size, "\n\n%i", corrupt);
    Append(text, size, "%s",
           corrupt == 1 ? " file is corrupted and will be skipped."
                        : " files have been identified as corrupted and will be skipped.");
  }
  Append(text, size, "%s",
         "\n\nThe process can be canceled prematurely by clicking at the stop button (command "
         "Monitoring > Stop).");
}

void FormatBatchReport(char* text, size_t size, const char* batchFolder, int filesRead,
                       int folderChanges, int endedEarly, int copyFiles, int filesAccepted,
                       int filesSkipped, const std::vector<std::string>& unreadable) {
  if (size == 0) return;
  text[0] = '\0';
  // Skipped files were taken from the list but never analysed.
  const int processed = filesRead - filesSkipped;
  Append(text, size, "WAV File Folder processing report:\n\n%s\n\n", batchFolder);
  AppendInt(text, size, "%i files in ", processed);
  // During the run the first folder is set without counting a change, so one change means two
  // folders.
  AppendInt(text, size, "%i folder", folderChanges + 1);
  Append(text, size, "%s successfully processed.", folderChanges > 0 ? "s" : "");
  if (filesSkipped == 1)
    Append(text, size, "%s", "\n\n1 file could not be read and was skipped.");
  else if (filesSkipped > 1)
    AppendInt(text, size, "\n\n%i files could not be read and were skipped.", filesSkipped);
  // Tested apart from filesSkipped, because files dropped while the list was prepared are named
  // here but not counted there.
  if (!unreadable.empty()) {
    Append(text, size, "%s", "\n\nFiles not read:");
    for (size_t i = 0; i < unreadable.size() && i < BATCH_NAMED_UNREADABLE; ++i)
      Append(text, size, "\n%s", unreadable[i].c_str());
    // With 7 names, five are listed and "and 2 more" follows.
    if (unreadable.size() > BATCH_NAMED_UNREADABLE)
      AppendInt(text, size, "\nand %i more", static_cast<int>(unreadable.size() - BATCH_NAMED_UNREADABLE));
  }
  if (endedEarly) Append(text, size, "%s", "\n\nThe batch process has ended prematurely!");
  if (copyFiles) {
    AppendInt(text, size, "\n\n%i files accepted\n", filesAccepted);
    // With 10 files read, 2 skipped and 3 accepted, 5 are rejected.
    AppendInt(text, size, "%i files rejected\n", processed - filesAccepted);
  }
}
