// The shortcut list: its packed defaults, the key table, the menu texts and the file's entries.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "legacy/ui/shortcut_list.h"

namespace {

constexpr uint32_t S = SHORTCUT_SHIFT, C = SHORTCUT_CTRL, P = SHORTCUT_POPUP;

TEST(Shortcuts, DefaultsArePackedAsListed) {
  // Command, key number and flags in the order of the built-in list.
  const struct {
    int Command, Key;
    uint32_t Flags;
  } expected[] = {{102, 19, C}, {103, 15, C}, {104, 16, C},  {148, 78, 0},     {131, 12, C},  {127, 20, C},
                  {106, 3, C | P}, {136, 46, 0}, {137, 48, 0}, {151, 47, 0},   {152, 45, 0},  {218, 46, S},
                  {217, 48, S}, {141, 40, S}, {144, 15, S},  {142, 4, S},      {143, 6, S},   {300, 28, 0},
                  {301, 29, 0}, {302, 30, 0}, {303, 31, 0},  {304, 32, 0},     {305, 33, 0},  {306, 34, 0},
                  {307, 35, 0}, {308, 36, 0}, {309, 27, 0},  {310, 53, 0},     {311, 54, 0},  {312, 55, 0},
                  {313, 56, 0}, {314, 57, 0}, {315, 58, 0}};
  const ShortcutList list = DefaultShortcuts();
  ASSERT_EQ(list.size(), 33u);
  for (size_t i = 0; i < list.size(); ++i) {
    const uint32_t want = static_cast<uint32_t>(expected[i].Command) | static_cast<uint32_t>(expected[i].Key) << 16 |
                          expected[i].Flags;
    EXPECT_EQ(list[i], want) << "entry " << i;
  }
  // As the file stores them: Ctrl+S for Start, and Ctrl+C with the popup bit for Configuration.
  EXPECT_EQ(ShortcutValueText(list[0]), "34799718");
  EXPECT_EQ(ShortcutValueText(list[6]), "167968874");
}

TEST(Shortcuts, KeyTable) {
  const struct {
    int Key;
    const char* Name;
    int Code;
  } keys[] = {{0, "[none]", 0},      {1, "A", 0x41},        {26, "Z", 0x5A},          {27, "0", 0x30},
              {36, "9", 0x39},       {37, "Backspace", 8},  {40, "Spacebar", 0x20},   {46, "Up Arrow", 0x26},
              {51, "Delete", 0x2E},  {52, "Numpad 0", 0x60}, {64, "Subtract", 0x6D},  {65, "Divide", 0x6F},
              {66, "F1", 0x70},      {77, "F12", 0x7B},     {78, "Enter", 0x0D}};
  for (const auto& k : keys) {
    EXPECT_EQ(ShortcutKeyName(k.Key), k.Name) << k.Key;
    EXPECT_EQ(GetShortcutKeyCode(k.Key), k.Code) << k.Key;
  }
  EXPECT_EQ(GetShortcutKeyCode(0x100 + 19), 0x53) << "only the low 8 bits count";
  EXPECT_EQ(GetShortcutKeyCode(200), 0) << "beyond the table: no key";
}

TEST(Shortcuts, MenuTexts) {
  const struct {
    uint32_t Value;
    const char* Text;
  } cases[] = {{PackShortcut(102, 19, C), "\tCtrl+S"},
               {PackShortcut(102, 77, C | S | SHORTCUT_ALT), "\tCtrl+Shift+Alt+F12"},
               {PackShortcut(102, 0, C | S), "\t"},  // modifiers without a key show nothing
               {PackShortcut(218, 46, S), "\tShift+Up Arrow"}};
  for (const auto& c : cases) {
    std::string text;
    AppendShortcutKeyText(&text, c.Value);
    EXPECT_EQ(text, c.Text);
  }
  std::string marker;
  AppendPopupMarker(&marker, PackShortcut(106, 3, C | P));
  EXPECT_EQ(marker, "\t*");

  const struct {
    const char* In;
    const char* Clean;
    const char* Cut;
  } texts[] = {{"&Start\tCtrl+S", "Start", "&Start"}, {"Save &As...", "Save As...", "Save &As..."},
               {"A|B\tC", "A", "A|B"}};
  for (const auto& t : texts) {
    std::string clean = t.In, cut = t.In;
    CleanMenuText(&clean);
    CutAtTab(&cut);
    EXPECT_EQ(clean, t.Clean);
    EXPECT_EQ(cut, t.Cut);
  }
  const ShortcutList twice = {PackShortcut(102, 1), PackShortcut(102, 2)};
  EXPECT_EQ(FindShortcut(twice, 102), PackShortcut(102, 1)) << "the first entry counts";
  EXPECT_EQ(FindShortcut(twice, 103), 0u);
}

TEST(Shortcuts, FileEntriesUpToTheFirstGap) {
  const auto knownCommand = [](int command) { return command == 102 || command == 103 || command == 106; };
  const auto read = [&](const std::map<std::string, std::string>& file, ShortcutList* list) {
    return ReadShortcutList(
        [&](const std::string& key, std::string* value) {
          const auto found = file.find(key);
          if (found == file.end()) return false;
          *value = found->second;
          return true;
        },
        knownCommand, list);
  };
  const std::string ctrlS = ShortcutValueText(PackShortcut(102, 19, C));
  const std::string ctrlO = ShortcutValueText(PackShortcut(103, 15, C));
  const std::string popup = ShortcutValueText(PackShortcut(106, 0, P));

  ShortcutList list = {1, 2};
  ASSERT_TRUE(read({{"e0", ctrlS}, {"e1", ctrlO}, {"e2", popup}, {"e4", ctrlS}}, &list));
  EXPECT_EQ(list, (ShortcutList{PackShortcut(102, 19, C), PackShortcut(103, 15, C), PackShortcut(106, 0, P)}));

  // No e0: the list stays.
  list = {1, 2};
  EXPECT_FALSE(read({{"e1", ctrlS}}, &list));
  EXPECT_EQ(list, (ShortcutList{1, 2}));

  // A key number beyond the table, a command the menu lacks and a text that is no number go;
  // the entries around them stay.
  const std::string badKey = ShortcutValueText(PackShortcut(102, 79));
  const std::string badCommand = ShortcutValueText(PackShortcut(555, 1));
  ASSERT_TRUE(read({{"e0", badKey}, {"e1", ctrlS}, {"e2", badCommand}, {"e3", "x"}, {"e4", ctrlO}}, &list));
  EXPECT_EQ(list, (ShortcutList{PackShortcut(102, 19, C), PackShortcut(103, 15, C)}));
  // An empty section after e0 is there but empty of valid entries: an empty list.
  ASSERT_TRUE(read({{"e0", badKey}}, &list));
  EXPECT_TRUE(list.empty());
}

}  // namespace
