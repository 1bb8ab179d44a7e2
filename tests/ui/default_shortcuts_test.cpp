#include "ui/default_shortcuts.h"

#include <gtest/gtest.h>

TEST(DefaultShortcuts, PackedValuesOfSelectedEntries) {
  // Values as the configuration file's [SHORTCUTS] keys hold them.
  const struct {
    int Entry;
    uint32_t Value;
  } cases[] = {
      {0, 228 + 1 * 65536 + (1u << 25)},            // Ctrl+A
      {5, 98 + 19 * 65536 + (1u << 25)},            // Ctrl+S
      {9, 148 + 78 * 65536},                        // Enter
      {10, 149 + 39 * 65536},                       // Esc
      {14, 103 + 3 * 65536 + (1u << 25) + (1u << 27)},  // Ctrl+C, in the popup menu
      {15, 136 + 46 * 65536},                       // Up Arrow
      {19, 218 + 46 * 65536 + (1u << 24)},          // Shift+Up Arrow
      {22, 172 + 19 * 65536 + (1u << 25)},          // Ctrl+S again
      {23, 141 + 40 * 65536 + (1u << 24)},          // Shift+Spacebar
      {29, 188 + 41 * 65536 + (1u << 25)},          // Ctrl+Page Up
      {31, 300 + 28 * 65536},                       // "1"
      {39, 308 + 36 * 65536},                       // "9"
      {40, 309 + 27 * 65536},                       // "0"
      {41, 1621 + 66 * 65536 + (1u << 24)},         // Shift+F1
      {52, 1632 + 77 * 65536 + (1u << 24)},         // Shift+F12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entry);
    EXPECT_EQ(kDefaultShortcuts[c.Entry], c.Value);
  }
}

TEST(DefaultShortcuts, OnlyConfigurationIsInThePopupAndKeysAreInTheTable) {
  int popups = 0;
  for (uint32_t value : kDefaultShortcuts) {
    if (value & SHORTCUT_POPUP) {
      ++popups;
      EXPECT_EQ(GetShortcutCommand(value), 103);
    }
    EXPECT_GT(GetShortcutKey(value), 0);
    EXPECT_LT(GetShortcutKey(value), SHORTCUT_KEY_COUNT);
    EXPECT_EQ(value >> 28, 0u);
  }
  EXPECT_EQ(popups, 1);
  // The first entry for a command wins: Ctrl+S belongs to Start, not GPS settings.
  int firstCtrlS = -1;
  for (int i = 0; i < DEFAULT_SHORTCUT_COUNT && firstCtrlS < 0; ++i)
    if ((kDefaultShortcuts[i] & 0xFFFF0000u) == (19u << 16 | SHORTCUT_CTRL)) firstCtrlS = i;
  EXPECT_EQ(GetShortcutCommand(kDefaultShortcuts[firstCtrlS]), 98);
}
