/*
 * Edits paths and short texts in place or into a caller's buffer. CopyText does the bounded
 * copying; AppendText finds the end of the text and hands it the room that is left. AbbreviatePath
 * builds its result from these two.
 */
#include "legacy/common/text_utils.h"

#include <cstring>

void CopyText(char* destination, size_t size, const char* source) {
  if (size == 0) return;
  size_t length = std::strlen(source);
  if (length >= size) length = size - 1;
  // memmove, so source and destination may overlap.
  std::memmove(destination, source, length);
  destination[length] = 0;
}

void AppendText(char* destination, size_t size, const char* source) {
  const size_t used = strnlen(destination, size);
  // Without a terminator inside size there is no end to append to, and the buffer stays as it is.
  if (used >= size) return;
  CopyText(destination + used, size - used, source);
}

void RemoveFileName(char* path) { path[GetFileNameOffset(path)] = 0; }

int GetFileNameOffset(const char* path) {
  const char* last = std::strrchr(path, '\\');
  return last ? static_cast<int>(last - path) + 1 : 0;
}

void AbbreviatePath(const char* path, char* out, size_t outSize, size_t max) {
  const size_t length = std::strlen(path);
  if (length <= max) {
    CopyText(out, outSize, path);
    return;
  }
  const char* first = std::strchr(path, '\\');
  const size_t head = first ? static_cast<size_t>(first - path) + 1 : length;
  char result[4096];
  CopyText(result, sizeof result, path);
  result[head < sizeof result ? head : sizeof result - 1] = 0;
  AppendText(result, sizeof result, "...");
  const size_t used = std::strlen(result);
  if (used <= max) {
    // The shortest tail that fits, from the next folder boundary on.
    const size_t room = max - used;
    // k is the earliest start whose tail still fits. "C:\Users\Music\Sets\a.wav" has 25
    // characters; with max 18 and "C:\..." using 6, k is 13, the next backslash is at 14, and the
    // result is "C:\...\Sets\a.wav".
    size_t k = length > room ? length - room : 0;
    if (k < used) k = used;
    const char* boundary = k < length ? std::strchr(path + k, '\\') : nullptr;
    if (boundary) {
      AppendText(result, sizeof result, boundary);
      CopyText(out, outSize, result);
      return;
    }
  }
  const char* last = std::strrchr(path, '\\');
  AppendText(result, sizeof result, last ? last : "");
  // A name without folders ends up here too: "longfilename.wav" with max 8 becomes
  // "longfile~.wav".
  if (std::strlen(result) > max) result[max] = 0;
  AppendText(result, sizeof result, "~");
  const char* extension = std::strrchr(path, '.');
  if (extension) AppendText(result, sizeof result, extension);
  CopyText(out, outSize, result);
}

bool KeepTextTail(char* text, size_t n) {
  const size_t length = std::strlen(text);
  if (length < n) return false;
  // The n + 1 bytes include the terminator. A text of exactly n characters gets the dots too:
  // "abcdef" with n = 6 becomes "...def".
  std::memmove(text, text + length - n, n + 1);
  for (size_t i = 0; i < 3 && i < n; ++i) text[i] = '.';
  return true;
}

void TrimTrailingZeros(char* text) {
  size_t length = std::strlen(text);
  // Without this test "100" would shrink to "1".
  if (std::strchr(text, '.')) {
    while (length > 0 && text[length - 1] == '0') text[--length] = 0;
  }
  if (length > 0 && text[length - 1] == '.') text[length - 1] = 0;
}

int PadToTwoDigits(char* text) {
  const size_t length = std::strlen(text);
  if (length > 1) return 0;
  // Shifts the terminator along with the text, so "7" needs three bytes.
  std::memmove(text + 1, text, length + 1);
  text[0] = '0';
  return static_cast<int>(length + 1) + 1;
}

void StripLeadingZero(char* text) {
  if (text[0] == '0' && text[1] != 0) std::memmove(text, text + 1, std::strlen(text));
}

bool GetFilterField(int n, const char* filter, char* out, size_t outSize) {
  const char* start = filter;
  for (int field = 1; field < n; ++field) {
    start = std::strchr(start, '|');
    if (!start) return false;
    ++start;
  }
  const char* end = std::strchr(start, '|');
  if (!end || outSize == 0) return false;
  size_t length = static_cast<size_t>(end - start);
  if (length >= outSize) length = outSize - 1;
  std::memcpy(out, start, length);
  out[length] = 0;
  // "Wave|*.wav;*.mp3|" with n = 2 leaves "*.wav", a terminator and "*.mp3", so plain text
  // functions see just the first pattern.
  for (size_t i = 0; i < length; ++i)
    if (out[i] == ';') out[i] = 0;
  return true;
}
