// Whole-file copy and in-place text replacement with the C runtime.
#pragma once
#include <cstdint>

constexpr int FILE_EDIT_BLOCK_BYTES = 65000;

// Copies the source into a new or truncated target in 65,000-byte blocks. A target that is
// the source itself (path texts equal as Windows compares them, or the same file on disk)
// is left alone: 1 when the source can be read, else 0. Otherwise 0 when the buffer cannot
// be had, a file cannot be opened, a read fails or a write falls short (the target may then
// be partly written); 1 when all was copied.
int CopyFileContents(const char* sourcePath, const char* targetPath);

// Replaces oldText by newText in the up to 65,000 bytes read from offset (offset > 0; the
// start when nothing is there) or from the start. offset >= 0 replaces every occurrence,
// a negative offset only the first. Nothing changes, and 0 is returned, when the file cannot
// be opened, the part fills 65,000 bytes, the result would outgrow them or oldText is not
// found (or empty). Otherwise the file is rewritten from the first change, cut behind the
// new end, and 1 is returned.
int ReplaceTextInFile(const char* path, const char* oldText, const char* newText, int64_t offset);
