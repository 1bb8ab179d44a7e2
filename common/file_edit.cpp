/*
 * Copies files and replaces text inside them through C streams and heap blocks. A replacement is
 * put together in memory before the file is written, so a missing search text or an oversized
 * result leaves the file as it was. A copy, in contrast, truncates its target on opening, and a
 * failure after that leaves it incomplete. Written data counts as stored only when closing the
 * stream has succeeded too.
 */
#include "common/file_edit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/file_position.h"
#include "common/paths.h"

namespace {

// Opening the target for writing would truncate the source, so other spellings of the same
// file (".\", short names, another case) must be caught as well as equal texts.
bool IsSameFile(const char* a, const char* b) {
  if (IsSamePathText(a, b)) return true;
  std::error_code error;
  // A comparison that fails, for instance because the target does not exist yet, counts as two
  // different files.
  return std::filesystem::equivalent(a, b, error) && !error;
}

bool CanRead(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Offset of the first match of needle in the bytes, or -1.
long FindBytes(const char* bytes, size_t count, size_t from, const char* needle, size_t length) {
  for (size_t i = from; i + length <= count; ++i)
    if (std::memcmp(bytes + i, needle, length) == 0) return static_cast<long>(i);
  return -1;
}

}  // namespace

int CopyFileContents(const char* sourcePath, const char* targetPath) {
  // A file copied onto itself already has the right contents, so being readable is enough for
  // success.
  if (IsSameFile(sourcePath, targetPath)) return CanRead(sourcePath) ? 1 : 0;
  char* buffer = static_cast<char*>(std::malloc(FILE_EDIT_BLOCK_BYTES));
  if (!buffer) return 0;
  // The source is opened first so that a missing one leaves the target untouched.
  FILE* source = std::fopen(sourcePath, "rb");
  if (!source) {
    std::free(buffer);
    return 0;
  }
  FILE* target = std::fopen(targetPath, "wb");
  if (!target) {
    std::fclose(source);
    std::free(buffer);
    return 0;
  }
  int copied = 1;
  for (;;) {
    size_t count = std::fread(buffer, 1, FILE_EDIT_BLOCK_BYTES, source);
    // Zero bytes mean the end or a read error; ferror behind the loop tells them apart.
    if (count == 0) break;
    if (std::fwrite(buffer, 1, count, target) != count) {
      copied = 0;
      break;
    }
  }
  if (std::ferror(source)) copied = 0;
  // A short write may only show when the last buffered bytes go out.
  if (std::fclose(target) != 0) copied = 0;
  std::fclose(source);
  std::free(buffer);
  return copied;
}

int ReplaceTextInFile(const char* path, const char* oldText, const char* newText, int64_t offset) {
  size_t oldLength = std::strlen(oldText);
  size_t newLength = std::strlen(newText);
  // An empty search text would match at the same place again and again without moving on.
  if (oldLength == 0) return 0;
  char* part = static_cast<char*>(std::malloc(2 * FILE_EDIT_BLOCK_BYTES));
  if (!part) return 0;
  char* result = part + FILE_EDIT_BLOCK_BYTES;
  FILE* file = std::fopen(path, "r+b");
  if (!file) {
    std::free(part);
    return 0;
  }
  int64_t base = 0;
  // A negative offset searches from the front and stops after one replacement; zero or more
  // replaces each hit from there on.
  if (offset > 0 && SeekFile(file, offset, SEEK_SET) == 0) base = offset;
  size_t count = std::fread(part, 1, FILE_EDIT_BLOCK_BYTES, file);
  // An offset at or behind the end reads nothing, so the search starts over at the front.
  if (count == 0 && base != 0) {
    base = 0;
    SeekFile(file, 0, SEEK_SET);
    count = std::fread(part, 1, FILE_EDIT_BLOCK_BYTES, file);
  }
  int replaced = 0;
  long first = -1;
  size_t used = 0;
  size_t from = 0;
  // A full block may have more of the file behind it, which the final truncation would cut off, so
  // only a shorter read is edited.
  bool fits = count < static_cast<size_t>(FILE_EDIT_BLOCK_BYTES) && !std::ferror(file);
  while (fits) {
    long hit = FindBytes(part, count, from, oldText, oldLength);
    if (hit < 0) break;
    size_t keep = static_cast<size_t>(hit) - from;
    if (used + keep + newLength > static_cast<size_t>(FILE_EDIT_BLOCK_BYTES)) {
      fits = false;
      break;
    }
    // Replacing "1" by "22" in "a=1;b=1" sets first to 2 and ends with used at 9. The 7 bytes from
    // index 2 are then written and the file ends at base + 9.
    if (first < 0) first = static_cast<long>(used + keep);
    std::memcpy(result + used, part + from, keep);
    used += keep;
    std::memcpy(result + used, newText, newLength);
    used += newLength;
    from = static_cast<size_t>(hit) + oldLength;
    if (offset < 0) break;
  }
  if (fits && first >= 0) {
    size_t rest = count - from;
    if (used + rest > static_cast<size_t>(FILE_EDIT_BLOCK_BYTES)) fits = false;
    if (fits) {
      std::memcpy(result + used, part + from, rest);
      used += rest;
      size_t changed = used - static_cast<size_t>(first);
      // C requires a reposition between reading and writing on one stream, which this seek also
      // provides. Bytes in front of the first hit are unchanged and not written again.
      replaced = SeekFile(file, base + first, SEEK_SET) == 0 &&
                 std::fwrite(result + first, 1, changed, file) == changed &&
                 TruncateFile(file, base + static_cast<int64_t>(used)) == 0;
    }
  }
  if (std::fclose(file) != 0) replaced = 0;
  std::free(part);
  return replaced;
}
