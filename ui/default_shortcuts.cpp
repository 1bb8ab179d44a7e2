/*
 * Lists the built-in keyboard shortcuts as packed 32-bit values, each joining a command id, a key
 * number and modifier flags. Position carries meaning beyond the first-match rule: the ten
 * playlist entries are values 32 to 41, so DEFAULT_SHORTCUTS_BEFORE_PLAYLIST_CLEAR (41) falls
 * directly behind them. Adding or removing an entry therefore means adjusting
 * DEFAULT_SHORTCUT_COUNT, and that constant too when the change lies before the LOG comment
 * entries.
 */
#include "ui/default_shortcuts.h"

namespace {

// The letter must be a capital, because KeyForLetter counts from 'A': 'S' gives key 19, while 's'
// would give 51, the number of another key. Ctrl(98, 'S') packs to 98 | 19 << 16 | 1 << 25, which
// is 0x02130062.
constexpr uint32_t Ctrl(uint16_t command, char letter) {
  return PackShortcut(command, KeyForLetter(letter), SHORTCUT_CTRL);
}

}  // namespace

// Order matters: searches take the first match, so 98 keeps Ctrl+S although 172 repeats it.
const uint32_t kDefaultShortcuts[DEFAULT_SHORTCUT_COUNT] = {
    Ctrl(228, 'A'),
    Ctrl(172, 'G'),
    Ctrl(235, 'W'),
    Ctrl(216, 'B'),
    Ctrl(169, 'U'),
    Ctrl(98, 'S'),
    Ctrl(99, 'O'),
    Ctrl(101, 'P'),
    Ctrl(266, 'I'),
    PackShortcut(148, KEY_ENTER, 0),
    PackShortcut(149, KEY_ESC, 0),
    Ctrl(131, 'L'),
    Ctrl(127, 'T'),
    Ctrl(163, 'E'),
    Ctrl(103, 'C') | SHORTCUT_POPUP,
    PackShortcut(136, KEY_UP, 0),
    PackShortcut(137, KEY_DOWN, 0),
    PackShortcut(151, KEY_RIGHT, 0),
    PackShortcut(152, KEY_LEFT, 0),
    PackShortcut(218, KEY_UP, SHORTCUT_SHIFT),
    PackShortcut(217, KEY_DOWN, SHORTCUT_SHIFT),
    Ctrl(223, 'M'),
    Ctrl(172, 'S'),
    PackShortcut(141, KEY_SPACEBAR, SHORTCUT_SHIFT),
    PackShortcut(144, KeyForLetter('O'), SHORTCUT_SHIFT),
    PackShortcut(142, KeyForLetter('D'), SHORTCUT_SHIFT),
    PackShortcut(143, KeyForLetter('F'), SHORTCUT_SHIFT),
    PackShortcut(186, KEY_UP, SHORTCUT_CTRL),
    PackShortcut(191, KEY_DOWN, SHORTCUT_CTRL),
    PackShortcut(188, KEY_PAGE_UP, SHORTCUT_CTRL),
    PackShortcut(192, KEY_PAGE_DOWN, SHORTCUT_CTRL),
    // Playlist entries 1..10 on the digit keys 1..9, 0.
    PackShortcut(300, KeyForDigit(1), 0),
    PackShortcut(301, KeyForDigit(2), 0),
    PackShortcut(302, KeyForDigit(3), 0),
    PackShortcut(303, KeyForDigit(4), 0),
    PackShortcut(304, KeyForDigit(5), 0),
    PackShortcut(305, KeyForDigit(6), 0),
    PackShortcut(306, KeyForDigit(7), 0),
    PackShortcut(307, KeyForDigit(8), 0),
    PackShortcut(308, KeyForDigit(9), 0),
    PackShortcut(309, KeyForDigit(0), 0),
    // LOG comment text modules 1..12 on Shift+F1..F12.
    PackShortcut(1621, KeyForFunction(1), SHORTCUT_SHIFT),
    PackShortcut(1622, KeyForFunction(2), SHORTCUT_SHIFT),
    PackShortcut(1623, KeyForFunction(3), SHORTCUT_SHIFT),
    PackShortcut(1624, KeyForFunction(4), SHORTCUT_SHIFT),
    PackShortcut(1625, KeyForFunction(5), SHORTCUT_SHIFT),
    PackShortcut(1626, KeyForFunction(6), SHORTCUT_SHIFT),
    PackShortcut(1627, KeyForFunction(7), SHORTCUT_SHIFT),
    PackShortcut(1628, KeyForFunction(8), SHORTCUT_SHIFT),
    PackShortcut(1629, KeyForFunction(9), SHORTCUT_SHIFT),
    PackShortcut(1630, KeyForFunction(10), SHORTCUT_SHIFT),
    PackShortcut(1631, KeyForFunction(11), SHORTCUT_SHIFT),
    PackShortcut(1632, KeyForFunction(12), SHORTCUT_SHIFT),
};
