/*
 * Splits a menu item's text into module text and shortcut key text, and prepares a module text for
 * storing in the settings.
 */
#include "ui/text_module_text.h"

#include <cstring>

namespace {

void CopyCut(const char* from, size_t length, char* to, size_t size) {
  if (!to || size == 0) return;
  // One byte stays free for the closing zero; the size check above keeps size - 1 from wrapping
  // round.
  if (length > size - 1) length = size - 1;
  std::memcpy(to, from, length);
  to[length] = 0;
}

}  // namespace

void SplitTextModuleItem(const char* item, char* text, size_t textSize, char* keys,
                         size_t keysSize) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(item);
  while (*p && *p >= 32) ++p;
  const size_t textLength = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(item));
  CopyCut(item, textLength, text, textSize);
  // At the end of the string there is nothing behind, and stepping on would pass the closing zero.
  const char* behind = *p ? item + textLength + 1 : "";
  const size_t keysLength = std::strlen(behind);
  CopyCut(behind, keysLength <= TEXT_MODULE_KEYS_LIMIT ? keysLength : 0, keys, keysSize);
}

std::string FormatTextModuleValue(const char* text) {
  std::string value(text);
  if (value.find_first_not_of(' ') == std::string::npos) return "";
  const bool blankEnds = value.front() == ' ' || value.back() == ' ';
  const bool quoted = value.size() > 1 && value.front() == '"' && value.back() == '"';
  return blankEnds || quoted ? "\"" + value + "\"" : value;
}
