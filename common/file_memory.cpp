/*
 * Reads a file of unknown length by growing one movable block until a read returns no bytes. The
 * block is locked only around each read, because growing it may move it, and the caller's handle
 * receives it only once the whole file is in.
 */
#include "common/file_memory.h"

#include <cstdio>

namespace {

constexpr SIZE_T READ_STEP_BYTES = 2048;

}  // namespace

int ReadTextFileToMemory(const char* path, HGLOBAL* block) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  if (*block) GlobalFree(*block);
  *block = nullptr;
  SIZE_T capacity = READ_STEP_BYTES;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, capacity);
  SIZE_T used = 0;
  bool whole = memory != nullptr;
  while (whole) {
    // Room for a full piece and the closing NUL.
    if (capacity < used + READ_STEP_BYTES + 1) {
      // The first pass already grows the block, since 2,048 < 0 + 2,048 + 1. A failed
      // GlobalReAlloc leaves the old block valid, so its handle is kept for the release below.
      HGLOBAL larger = GlobalReAlloc(memory, capacity + READ_STEP_BYTES, GMEM_MOVEABLE);
      if (!larger) {
        whole = false;
        break;
      }
      memory = larger;
      capacity += READ_STEP_BYTES;
    }
    char* bytes = static_cast<char*>(GlobalLock(memory));
    size_t count = std::fread(bytes + used, 1, READ_STEP_BYTES, file);
    bool failed = std::ferror(file) != 0;
    if (count == 0 && !failed) bytes[used] = 0;
    GlobalUnlock(memory);
    used += count;
    if (failed) whole = false;
    if (count == 0) break;
  }
  std::fclose(file);
  if (!whole) {
    if (memory) GlobalFree(memory);
    return 0;
  }
  *block = memory;
  return 1;
}
