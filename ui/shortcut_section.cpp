/*
 * Converts the packed shortcut values between a vector and the numbered lines of an INI document
 * in memory; reading and writing the file itself is left to the caller. Writing builds the section
 * anew, so other lines of an old one are lost.
 */
#include "ui/shortcut_section.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "settings/config_file.h"

namespace {

const char SECTION[] = "SHORTCUTS";
constexpr size_t VALUE_TEXT_SIZE = 128;  // the value is read as at most 127 characters

// Section names compare as the profile functions compare them.
bool IsShortcutSection(const IniSection& section) { return SameIniName(section.Name, SECTION); }

}  // namespace

bool ReadShortcutSection(const IniDocument& document, std::vector<uint32_t>* values) {
  char text[VALUE_TEXT_SIZE];
  if (!ReadIniValue(document, SECTION, "e0", text, sizeof text)) return false;
  values->clear();
  for (int i = 0;; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "e%d", i);
    if (!ReadIniValue(document, SECTION, key, text, sizeof text)) break;
    int64_t value = 0;
    // A skipped text closes the gap: e0=5, e1=x, e2=7 gives the two values 5 and 7.
    if (ParseIniInteger(text, &value)) values->push_back(static_cast<uint32_t>(value));
  }
  return true;
}

void WriteShortcutSection(IniDocument& document, const std::vector<uint32_t>& values) {
  auto& sections = document.Sections;
  size_t at = sections.size();
  // Going backwards keeps the indexes still to visit valid after an erase, and at ends on the
  // first match: with sections 1 and 4 it ends as 1.
  for (size_t i = sections.size(); i-- > 0;)
    if (IsShortcutSection(sections[i])) {
      sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i));
      at = i;
    }
  if (values.empty()) return;
  IniSection section{SECTION, {}};
  for (size_t i = 0; i < values.size(); ++i) {
    char key[24];
    char value[16];
    std::snprintf(key, sizeof key, "e%d", static_cast<int>(i));
    // A value with the top bit set is written negative, 0x80000001 as -2147483647; the cast in
    // ReadShortcutSection restores the same bits.
    std::snprintf(value, sizeof value, "%ld", static_cast<long>(static_cast<int32_t>(values[i])));
    section.Lines.push_back(IniLine{key, value, true});
  }
  sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(at), std::move(section));
}
