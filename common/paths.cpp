/*
 * Cuts, shortens, joins and compares path texts without touching the disk. The cutting functions
 * change the caller's text in place, while joining and abbreviating write to a buffer of given
 * size. Only the backslash separates folders here, except in the comparison, which takes "/" as
 * equal to it. Help page paths begin with the shared program folder, so that must be set before
 * they are built.
 */
#include "common/paths.h"

#include <cstdio>
#include <cstring>

#include "common/folder_paths.h"

namespace {

// Appends at most what fits, keeping room for the NUL.
void AppendBounded(char* out, size_t outSize, size_t* used, const char* text, size_t length) {
  // Adding on the left, instead of subtracting on the right, keeps an outSize of 0 from wrapping
  // around.
  if (*used + 1 >= outSize) return;
  size_t room = outSize - 1 - *used;
  if (length > room) length = room;
  std::memcpy(out + *used, text, length);
  *used += length;
  out[*used] = 0;
}

// Folds by character code, so the result does not depend on the C locale.
unsigned char FoldPathChar(unsigned char c) {
  if (c == '/') return '\\';
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Windows-1252 capitals with a small letter 32 codes above (not the multiplication sign).
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

}  // namespace

int GetFileNameOffset(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? static_cast<int>(slash - path) + 1 : 0;
}

int FindLastBackslash(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  // 0 stands both for a backslash in first place and for none.
  return slash ? static_cast<int>(slash - path) : 0;
}

void RemoveFileName(char* path) { path[GetFileNameOffset(path)] = 0; }

void CutBehindExtensionDot(char* name) {
  char* dot = std::strrchr(name, '.');
  // The dot stays, so that a new extension can be appended: "song.wav" becomes "song.".
  if (dot) dot[1] = 0;
}

char* SplitExtension(char* name) {
  char* dot = std::strrchr(name, '.');
  // Without a dot the result is name itself, not an empty text, which a caller can tell by
  // comparing the pointers.
  if (!dot) return name;
  *dot = 0;
  return dot + 1;
}

void TrimBeforeExtension(char* name, int count) {
  char* dot = std::strrchr(name, '.');
  if (!dot || count <= 0) return;
  // Never into the folder part.
  char* start = dot;
  while (start > name && start[-1] != '\\') --start;
  int before = static_cast<int>(dot - start);
  // "C:\a\take.wav" with count 2 becomes "C:\a\ta.wav"; with 9 the count drops to 4 and
  // "C:\a\.wav" is left.
  if (count > before) count = before;
  std::memmove(dot - count, dot, std::strlen(dot) + 1);
}

void AbbreviatePath(const char* path, char* out, size_t outSize, int maxLength) {
  if (outSize == 0) return;
  out[0] = 0;
  size_t used = 0;
  size_t length = std::strlen(path);
  if (maxLength < 0) maxLength = 0;
  size_t max = static_cast<size_t>(maxLength);
  if (length <= max) {
    AppendBounded(out, outSize, &used, path, length);
    return;
  }
  const char* first = std::strchr(path, '\\');
  size_t begin = first ? static_cast<size_t>(first - path) + 1 : 0;
  size_t lead = begin + 3;  // the beginning and "..."
  // Tries each later backslash from the left, so the longest tail that fits wins. For
  // "C:\music\old\a.wav" and a limit of 15, the tail from "\old" needs 6 + 10 = 16 and fails; the
  // one from "\a.wav" needs 6 + 6 = 12, giving "C:\...\a.wav".
  for (size_t i = begin; i < length; ++i) {
    if (path[i] == '\\' && lead + (length - i) <= max) {
      AppendBounded(out, outSize, &used, path, begin);
      AppendBounded(out, outSize, &used, "...", 3);
      AppendBounded(out, outSize, &used, path + i, length - i);
      return;
    }
  }
  // Nothing fits: cut the last component and show its extension behind a "~".
  const char* last = std::strrchr(path, '\\');
  if (!last) last = path;
  const char* extension = std::strrchr(last, '.');
  // This limit holds for the front part alone; the "~" and the extension come on top, bounded only
  // by outSize. The calls pass cut + 1 because AppendBounded keeps one byte for the NUL.
  size_t cut = outSize - 1 < max ? outSize - 1 : max;
  AppendBounded(out, cut + 1, &used, path, begin);
  AppendBounded(out, cut + 1, &used, "...", 3);
  AppendBounded(out, cut + 1, &used, last, std::strlen(last));
  AppendBounded(out, outSize, &used, "~", 1);
  if (extension) AppendBounded(out, outSize, &used, extension, std::strlen(extension));
}

int KeepTextTail(char* text, int n) {
  if (n < 3) return 0;
  size_t length = std::strlen(text);
  // The result has exactly n characters and so never outgrows the text. "recording01" with n = 8
  // keeps its last 5 and becomes "...ing01"; a text of exactly n characters is changed too.
  if (length < static_cast<size_t>(n)) return 0;
  size_t tail = static_cast<size_t>(n) - 3;
  std::memmove(text + 3, text + length - tail, tail);
  std::memcpy(text, "...", 3);
  text[n] = 0;
  return 1;
}

int JoinPath(char* out, size_t outSize, std::initializer_list<const char*> parts) {
  if (outSize == 0) return 0;
  size_t used = 0;
  for (const char* part : parts) {
    size_t length = part ? std::strlen(part) : 0;
    // used stays below outSize, so the difference can't wrap, and a part that passes leaves room
    // for the NUL. With outSize 8 and 5 used, 2 more characters fit but 3 do not. A null part
    // counts as empty.
    if (length >= outSize - used) {
      out[0] = 0;
      return 0;
    }
    if (length) std::memcpy(out + used, part, length);
    used += length;
  }
  out[used] = 0;
  return 1;
}

int IsSamePathText(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (; *p && *q; ++p, ++q)
    if (FoldPathChar(*p) != FoldPathChar(*q)) return 0;
  // The loop stops at the end of the shorter text, so this is true only when both have ended.
  return *p == *q;
}

int BuildHelpPagePath(const char* topic, char* out, size_t outSize) {
  return JoinPath(out, outSize, {gProgramFolderPath, "help\\TOLVANE\\", topic, ".htm"});
}

void DescribeUnusableFolder(const char* path, char* text, size_t size) {
  if (size == 0) return;
  text[0] = 0;
  const size_t length = std::strlen(path);
  // Length is tested first, so a path that is too long and also holds a "?" is reported for its
  // length. A path that passes both tests leaves the text empty.
  if (length > static_cast<size_t>(MAX_FOLDER_PATH_LENGTH)) {
    std::snprintf(text, size,
                  "The path %s is too long: %zu characters, Windows takes at most %d for a "
                  "folder. Choose a shorter base directory.",
                  path, length, MAX_FOLDER_PATH_LENGTH);
  } else if (std::strchr(path, '?')) {
    std::snprintf(text, size,
                  "The path %s holds a letter that the ANSI code page of this Windows can't "
                  "represent (shown as ?). Choose a folder whose name has none.",
                  path);
  }
}
