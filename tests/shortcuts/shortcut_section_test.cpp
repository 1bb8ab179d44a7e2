// The [SHORTCUTS] section as a configuration file holds it, and the text of a text-module menu
// item with the value it is saved as.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "ui/default_shortcuts.h"
#include "ui/shortcut_section.h"
#include "ui/text_module_text.h"

namespace {

// The result of the parse and its error text are dropped, so a text the parser refuses shows up in
// the expectations of the calling test and not here.
IniDocument Parse(const std::string& text) {
  IniDocument document;
  std::string error;
  ParseIniText(text.data(), text.size(), &document, &error);
  return document;
}

// Keys are looked up as e0, e1, e2 and so on until one is missing or empty. A value that is no
// number is skipped without ending the walk, so e0=5, e1=Ctrl+S, e2=7 gives the two values 5 and
// 7.
TEST(ShortcutSection, ReadsUpToTheFirstMissingOrEmptyKey) {
  const struct {
    const char* Name;
    const char* Text;
    bool Replaces;  // false: the current list stays
    std::vector<uint32_t> Values;
  } cases[] = {
      {"no section", "[Info]\r\ntype=TOLVANE\r\n", false, {}},
      {"empty section", "[SHORTCUTS]\r\n[Info]\r\n", false, {}},
      {"e0 empty", "[SHORTCUTS]\r\ne0=\r\ne1=5\r\n", false, {}},
      {"e0 missing", "[SHORTCUTS]\r\ne1=5\r\n", false, {}},
      {"gap ends it", "[SHORTCUTS]\r\ne0=34799714\r\ne1=0x20\r\ne3=7\r\n", true, {34799714, 32}},
      {"empty value ends it", "[SHORTCUTS]\r\ne0=1\r\ne1= \r\ne2=7\r\n", true, {1}},
      {"not a number is left out", "[SHORTCUTS]\r\ne0=5\r\ne1=Ctrl+S\r\ne2=7\r\n", true, {5, 7}},
      {"negative", "[SHORTCUTS]\r\ne0=-1\r\n", true, {0xFFFFFFFFu}},
      {"case of the name", "[shortcuts]\r\nE0=98\r\n", true, {98}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Two values that occur in no case fill the list beforehand, so a read that returns false must
    // also prove that it left the caller's list alone.
    std::vector<uint32_t> values{111, 222};
    EXPECT_EQ(ReadShortcutSection(Parse(c.Text), &values), c.Replaces);
    EXPECT_EQ(values, c.Replaces ? c.Values : (std::vector<uint32_t>{111, 222}));
  }
}

// The new section takes the place of the first old one. Stale keys such as e7 go with it, and so
// does the second section, whose name differs in case alone.
TEST(ShortcutSection, WritesOneSectionInThePlaceOfTheOldOnes) {
  IniDocument document = Parse(
      "[Info]\r\ntype=TOLVANE\r\n[SHORTCUTS]\r\ne0=1\r\ne7=9\r\n[Configuration]\r\nname1=Hedge\r\n"
      "[shortcuts]\r\ne0=2\r\n");
  // The last value has its top bit set. It is written as the signed number -2147483647 and must
  // come back as 0x80000001.
  const std::vector<uint32_t> values = {kDefaultShortcuts[5], kDefaultShortcuts[14], 0x80000001u};
  WriteShortcutSection(document, values);
  EXPECT_EQ(FormatIniText(document),
            "[Info]\r\ntype=TOLVANE\r\n[SHORTCUTS]\r\ne0=34799714\r\ne1=167968871\r\n"
            "e2=-2147483647\r\n[Configuration]\r\nname1=Hedge\r\n");
  std::vector<uint32_t> read;
  ASSERT_TRUE(ReadShortcutSection(document, &read));
  EXPECT_EQ(read, values);
  // An empty list leaves no section, so that the next load keeps the defaults.
  WriteShortcutSection(document, {});
  EXPECT_EQ(FormatIniText(document), "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nname1=Hedge\r\n");
}

// The key number sits in bits 16 to 23 of a value and the table ends at 78, Enter. 79 and 255
// therefore give KEY_NONE, and so does 0xFFFFFFFF, whose key bits are 255.
TEST(ShortcutSection, KeysBeyondTheTableAreNoKeys) {
  const struct {
    uint32_t Value;
    uint8_t Key;
  } cases[] = {
      {kDefaultShortcuts[9], KEY_ENTER},
      {PackShortcut(98, 78, SHORTCUT_CTRL), 78},
      {PackShortcut(98, 79, SHORTCUT_CTRL), KEY_NONE},
      {PackShortcut(98, 255, 0), KEY_NONE},
      {0xFFFFFFFFu, KEY_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(GetShortcutTableKey(c.Value), c.Key) << c.Value;
}

TEST(TextModuleText, SplitsAtTheFirstControlCharacter) {
  // The literal with \x01 is written in two pieces because a hex escape takes every hex digit that
  // follows, and the b would become part of it. Its tab stays in the key text, since the split
  // comes at the first control character.
  const struct {
    const char* Item;
    const char* Text;
    const char* Keys;
  } cases[] = {
      {"Rain\tShift+F1", "Rain", "Shift+F1"},
      {"Gr\xFCne Wiese \xC4\tShift+F2", "Gr\xFCne Wiese \xC4", "Shift+F2"},  // above 127 is text
      {"Owl\tCtrl+Shift+F10", "Owl", ""},  // 14 characters are no key text
      {"Owl\tAlt+Enter1", "Owl", "Alt+Enter1"},  // 10 are
      {"Bat", "Bat", ""},
      {" \tShift+F3", " ", "Shift+F3"},
      {"a\x01" "b\tc", "a", "b\tc"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item);
    // Both buffers start as "x", so an empty result has to be written by the call. The 11 bytes
    // for keys hold 10 characters and the terminator.
    char text[256] = "x";
    char keys[11] = "x";
    SplitTextModuleItem(c.Item, text, sizeof text, keys, sizeof keys);
    EXPECT_STREQ(text, c.Text);
    EXPECT_STREQ(keys, c.Keys);
  }
  // Cut to the buffers; no key buffer at all.
  char small[4];
  SplitTextModuleItem("Nightjar\tF1", small, sizeof small, nullptr, 0);
  EXPECT_STREQ(small, "Nig");
}

// What the saver writes is read back by the loader as the menu held it.
TEST(TextModuleText, SavedValuesReadBackAsTheyWere) {
  // The reader trims blanks and takes off one pair of quotes. Text with a blank at either end is
  // therefore quoted, and text already in quotes gets a second pair. A lone blank is saved as an
  // empty value, which reads as missing.
  const struct {
    const char* Text;
    const char* Value;
    const char* ReadBack;  // nullptr: the key counts as missing
  } cases[] = {
      {"Rain", "Rain", "Rain"},
      {" Wind ", "\" Wind \"", " Wind "},
      {"Owl ", "\"Owl \"", "Owl "},
      {"\"Owl\"", "\"\"Owl\"\"", "\"Owl\""},
      {"Gr\xFCn", "Gr\xFCn", "Gr\xFCn"},
      {" ", "", nullptr},
      {"", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string value = FormatTextModuleValue(c.Text);
    EXPECT_EQ(value, c.Value);
    std::string read;
    const bool found = ReadIniString(Parse("[TextModules]\r\nm0=" + value + "\r\n"), "TextModules", "m0", &read);
    EXPECT_EQ(found, c.ReadBack != nullptr);
    if (c.ReadBack) {
      EXPECT_EQ(read, c.ReadBack);
    }
  }
}

}  // namespace
