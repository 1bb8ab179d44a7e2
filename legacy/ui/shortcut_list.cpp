/*
 * Holds the shortcut logic that needs no window: each entry is one 32-bit value joining command,
 * key number and flags. Key numbers are positions in KEY_TEXTS, which supplies both the shown name
 * and the virtual-key code. Reading takes its source and its command check as functions, so the
 * caller decides where the values come from and which commands count.
 */
#include "legacy/ui/shortcut_list.h"

#include <cstdio>
#include <cstdlib>

ShortcutList gShortcuts;

namespace {

// The position in this table is the key number stored in saved entries, so reordering or inserting
// a key would change the meaning of existing lists. The part after "|" is hexadecimal.
constexpr const char* KEY_TEXTS[SHORTCUT_KEY_COUNT] = {
    "[none]|0", "A|41", "B|42", "C|43", "D|44", "E|45", "F|46", "G|47", "H|48", "I|49", "J|4A", "K|4B",
    "L|4C", "M|4D", "N|4E", "O|4F", "P|50", "Q|51", "R|52", "S|53", "T|54", "U|55", "V|56", "W|57",
    "X|58", "Y|59", "Z|5A", "0|30", "1|31", "2|32", "3|33", "4|34", "5|35", "6|36", "7|37", "8|38",
    "9|39", "Backspace|08", "Tab|09", "Esc|1B", "Spacebar|20", "Page Up|21", "Page Down|22", "End|23",
    "Home|24", "Left Arrow|25", "Up Arrow|26", "Right Arrow|27", "Down Arrow|28", "Print|2C",
    "Insert|2D", "Delete|2E", "Numpad 0|60", "Numpad 1|61", "Numpad 2|62", "Numpad 3|63",
    "Numpad 4|64", "Numpad 5|65", "Numpad 6|66", "Numpad 7|67", "Numpad 8|68", "Numpad 9|69",
    "Multiply|6A", "Add|6B", "Subtract|6D", "Divide|6F", "F1|70", "F2|71", "F3|72", "F4|73",
    "F5|74", "F6|75", "F7|76", "F8|77", "F9|78", "F10|79", "F11|7A", "F12|7B", "Enter|D"};

// These are positions in KEY_TEXTS, not virtual-key codes: KEY_0 is 27 because the entry for no
// key and the 26 letters come before it.
enum Key { KEY_C = 3, KEY_D = 4, KEY_F = 6, KEY_L = 12, KEY_O = 15, KEY_P = 16, KEY_S = 19, KEY_T = 20,
           KEY_0 = 27, KEY_1 = 28, KEY_SPACE = 40, KEY_LEFT = 45, KEY_UP = 46, KEY_RIGHT = 47,
           KEY_DOWN = 48, KEY_NUMPAD_1 = 53, KEY_ENTER = 78 };

}  // namespace

ShortcutList DefaultShortcuts() {
  // Command 102 with Ctrl+S packs to 102 + (19 << 16) + (1 << 25) = 34799718.
  ShortcutList list = {
      PackShortcut(102, KEY_S, SHORTCUT_CTRL),   PackShortcut(103, KEY_O, SHORTCUT_CTRL),
      PackShortcut(104, KEY_P, SHORTCUT_CTRL),   PackShortcut(148, KEY_ENTER),
      PackShortcut(131, KEY_L, SHORTCUT_CTRL),   PackShortcut(127, KEY_T, SHORTCUT_CTRL),
      PackShortcut(106, KEY_C, SHORTCUT_CTRL | SHORTCUT_POPUP),
      PackShortcut(136, KEY_UP),                 PackShortcut(137, KEY_DOWN),
      PackShortcut(151, KEY_RIGHT),              PackShortcut(152, KEY_LEFT),
      PackShortcut(218, KEY_UP, SHORTCUT_SHIFT), PackShortcut(217, KEY_DOWN, SHORTCUT_SHIFT),
      PackShortcut(141, KEY_SPACE, SHORTCUT_SHIFT), PackShortcut(144, KEY_O, SHORTCUT_SHIFT),
      PackShortcut(142, KEY_D, SHORTCUT_SHIFT),  PackShortcut(143, KEY_F, SHORTCUT_SHIFT)};
  // Commands 300 to 308 get the keys 1 to 9, 309 gets 0, and 310 to 315 get Numpad 1 to 6.
  for (int i = 0; i <= 8; ++i) list.push_back(PackShortcut(300 + i, KEY_1 + i));
  list.push_back(PackShortcut(309, KEY_0));
  for (int i = 0; i <= 5; ++i) list.push_back(PackShortcut(310 + i, KEY_NUMPAD_1 + i));
  return list;
}

uint32_t FindShortcut(const ShortcutList& list, int command) {
  for (uint32_t value : list)
    if (ShortcutCommand(value) == (command & 0xFFFF)) return value;
  return 0;
}

const char* ShortcutKeyText(int key) { return key >= 0 && key < SHORTCUT_KEY_COUNT ? KEY_TEXTS[key] : ""; }

std::string ShortcutKeyName(int key) {
  std::string text = ShortcutKeyText(key);
  return text.substr(0, text.find('|'));
}

// Reads the hex part of the key's text: "F5|74" gives 0x74, and the entry for no key gives 0.
int GetShortcutKeyCode(int key) {
  const std::string text = ShortcutKeyText(key & 0xFF);
  const size_t bar = text.find('|');
  // A text without "|" names no virtual key.
  if (bar == std::string::npos) return 0;
  return static_cast<int>(std::strtol(text.c_str() + bar + 1, nullptr, 16));
}

void CleanMenuText(std::string* text) {
  const size_t cut = text->find_first_of("\t|");
  if (cut != std::string::npos) text->erase(cut);
  std::string cleaned;
  for (char c : *text)
    if (c != '&') cleaned += c;
  *text = cleaned;
}

void CutAtTab(std::string* text) {
  const size_t tab = text->find('\t');
  if (tab != std::string::npos) text->erase(tab);
}

// The tab is added even without a key, so that a popup marker appended next still lands in the
// third column of the list box.
void AppendShortcutKeyText(std::string* text, uint32_t value) {
  *text += '\t';
  const int key = ShortcutKey(value);
  if (key == 0) return;
  if (value & SHORTCUT_CTRL) *text += "Ctrl+";
  if (value & SHORTCUT_SHIFT) *text += "Shift+";
  if (value & SHORTCUT_ALT) *text += "Alt+";
  *text += ShortcutKeyName(key);
}

void AppendPopupMarker(std::string* text, uint32_t value) {
  *text += '\t';
  if (value & SHORTCUT_POPUP) *text += '*';
}

bool ReadShortcutList(const std::function<bool(const std::string& key, std::string* value)>& get,
                      const std::function<bool(int command)>& hasCommand, ShortcutList* list) {
  std::string text;
  // Testing "e0" first keeps the current list when nothing was saved.
  if (!get("e0", &text)) return false;
  ShortcutList read;
  for (int i = 0; get("e" + std::to_string(i), &text); ++i) {
    const uint32_t value = static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
    // A dropped entry does not end the reading; the following numbers are still tried.
    if (ShortcutKey(value) >= SHORTCUT_KEY_COUNT || !hasCommand(ShortcutCommand(value))) continue;
    read.push_back(value);
  }
  *list = read;
  // The result is true even if every entry was dropped; the list is then empty.
  return true;
}

std::string ShortcutValueText(uint32_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%li", static_cast<long>(static_cast<int32_t>(value)));
  return text;
}
