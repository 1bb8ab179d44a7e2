// The [SHORTCUTS] section of a configuration file: e0, e1, ... the packed values in list order
// (platform-free).
#pragma once
#include <cstdint>
#include <vector>

#include "settings/ini_file.h"

// False, values untouched, when "e0" is missing or empty: the current list stays. Otherwise
// the values of e0, e1, ... up to the first missing or empty key; a value that holds no number
// is left out.
bool ReadShortcutSection(const IniDocument& document, std::vector<uint32_t>* values);
// Replaces every [SHORTCUTS] section by one with the values as signed decimals, in the place of
// the first; an empty list leaves no section.
void WriteShortcutSection(IniDocument& document, const std::vector<uint32_t>& values);
