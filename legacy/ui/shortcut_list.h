// The keyboard shortcut list of tolvane_ines in its packed form: command id in bits 0..15, key
// number in bits 16..23, Shift, Ctrl, Alt in bits 24..26 and the popup-menu entry in bit 27.
// Platform-free.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t SHORTCUT_SHIFT = 1u << 24;
constexpr uint32_t SHORTCUT_CTRL = 1u << 25;
constexpr uint32_t SHORTCUT_ALT = 1u << 26;
constexpr uint32_t SHORTCUT_POPUP = 1u << 27;
constexpr int SHORTCUT_KEY_COUNT = 79;  // key numbers 0..78, 0 = no key
constexpr int FIRST_KEY_STRING = 11197;

using ShortcutList = std::vector<uint32_t>;
extern ShortcutList gShortcuts;

constexpr uint32_t PackShortcut(int command, int key, uint32_t flags = 0) {
  return static_cast<uint32_t>(command & 0xFFFF) | static_cast<uint32_t>(key & 0xFF) << 16 | flags;
}
inline int ShortcutCommand(uint32_t value) { return static_cast<int>(value & 0xFFFF); }
inline int ShortcutKey(uint32_t value) { return static_cast<int>(value >> 16 & 0xFF); }

// The 33 built-in entries.
ShortcutList DefaultShortcuts();
// The first entry of the command, or 0.
uint32_t FindShortcut(const ShortcutList& list, int command);
// Key n's text "name|hex" (the string-table text 11197 + n).
const char* ShortcutKeyText(int key);
// The key's name (its text cut at "|"), and its virtual-key code (the hex behind it).
std::string ShortcutKeyName(int key);
int GetShortcutKeyCode(int key);
// Cuts a menu text at its first tab or "|" and removes every "&"; cuts at the first tab.
void CleanMenuText(std::string* text);
void CutAtTab(std::string* text);
// A tab, then "Ctrl+", "Shift+", "Alt+" as set and the key's name, when it has a key.
void AppendShortcutKeyText(std::string* text, uint32_t value);
// A tab, and "*" for a popup entry.
void AppendPopupMarker(std::string* text, uint32_t value);

// The list as the file holds it: "e0", "e1", ... read until the first missing key (get gives
// false); a text that is no number gives 0. Entries whose key number is beyond the key table or
// whose command the menu does not hold (hasCommand false) are dropped, the rest kept. False when
// "e0" is missing: the list is then left as it was.
bool ReadShortcutList(const std::function<bool(const std::string& key, std::string* value)>& get,
                      const std::function<bool(int command)>& hasCommand, ShortcutList* list);
// The value written for an entry ("%li" of the signed value).
std::string ShortcutValueText(uint32_t value);
