// The text of a LOG comment text-module menu item: the module text, a control character (the
// tab) and its shortcut key text (platform-free).
#pragma once
#include <cstddef>
#include <string>

constexpr size_t TEXT_MODULE_KEYS_LIMIT = 10;  // longer key texts are not taken as key texts

// text = the part before the first control character (code below 32, letters above 127 are
// text); keys (when given) = the part behind it when it has at most 10 characters, else "".
// Both are cut to their buffer sizes.
void SplitTextModuleItem(const char* item, char* text, size_t textSize, char* keys,
                         size_t keysSize);
// The value of a [TextModules] key: blank-only texts are empty; texts with blanks at their ends
// (or enclosing quotes) are quoted so that the next load reads them as they were.
std::string FormatTextModuleValue(const char* text);
