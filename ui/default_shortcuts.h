// Packed shortcut values and the default shortcut list (platform-free).
#pragma once
#include <cstdint>

// Bits 0-15 command id, 16-23 key number (0 none), 24 Shift, 25 Ctrl, 26 Alt, 27 popup menu.
constexpr uint32_t SHORTCUT_SHIFT = 1u << 24;
constexpr uint32_t SHORTCUT_CTRL = 1u << 25;
constexpr uint32_t SHORTCUT_ALT = 1u << 26;
constexpr uint32_t SHORTCUT_POPUP = 1u << 27;

constexpr uint32_t PackShortcut(uint16_t command, uint8_t key, uint32_t flags) {
  return command | (static_cast<uint32_t>(key) << 16) | flags;
}
constexpr uint16_t GetShortcutCommand(uint32_t value) { return value & 0xFFFF; }
constexpr uint8_t GetShortcutKey(uint32_t value) { return (value >> 16) & 0xFF; }

// Key numbers of the key table (string 11197 + n).
constexpr uint8_t KEY_NONE = 0;
constexpr uint8_t KeyForLetter(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }
constexpr uint8_t KeyForDigit(int digit) { return static_cast<uint8_t>(27 + digit); }
constexpr uint8_t KeyForFunction(int n) { return static_cast<uint8_t>(65 + n); }  // F1 = 66
constexpr uint8_t KEY_ESC = 39;
constexpr uint8_t KEY_SPACEBAR = 40;
constexpr uint8_t KEY_PAGE_UP = 41;
constexpr uint8_t KEY_PAGE_DOWN = 42;
constexpr uint8_t KEY_LEFT = 45;
constexpr uint8_t KEY_UP = 46;
constexpr uint8_t KEY_RIGHT = 47;
constexpr uint8_t KEY_DOWN = 48;
constexpr uint8_t KEY_ENTER = 78;
constexpr uint8_t SHORTCUT_KEY_COUNT = 79;
// The key number of a value, 0 (no key) when it lies beyond the key table: a hand-edited
// configuration file may hold any number there.
constexpr uint8_t GetShortcutTableKey(uint32_t value) {
  return GetShortcutKey(value) < SHORTCUT_KEY_COUNT ? GetShortcutKey(value) : KEY_NONE;
}

constexpr int DEFAULT_SHORTCUT_COUNT = 53;
// The playlist entries of the Play menu are cleared after this many default values.
constexpr int DEFAULT_SHORTCUTS_BEFORE_PLAYLIST_CLEAR = 41;

extern const uint32_t kDefaultShortcuts[DEFAULT_SHORTCUT_COUNT];
