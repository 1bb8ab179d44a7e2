/*
 * Checks the small text helpers: trimming, replacing blanks, cleaning menu texts, finding a colon,
 * converting umlauts and accepting playlist lines. The editing helpers work in place, so the tests
 * copy their inputs into writable buffers first. The playlist check is the exception and must
 * leave its argument unchanged.
 */
#include "common/text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  abc  ", "abc"}, {"a b", "a b"}, {"", ""}, {"    ", ""}, {"\tx \t", "\tx \t"}, {" x\r\n", "x\r\n"},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    TrimBlanks(text);
    EXPECT_STREQ(text, c.out) << '"' << c.in << '"';
  }
}

TEST(BlanksToTabs, ReplacesEveryBlankAndReturnsTheEnd) {
  char text[] = " Monitoring_started 12/14/26 06:04:11 ";
  char* end = BlanksToTabs(text);
  EXPECT_STREQ(text, "\tMonitoring_started\t12/14/26\t06:04:11\t");
  // The returned pointer stands on the terminating zero, so a caller can append there. For an
  // empty text it equals the start.
  EXPECT_EQ(end, text + std::strlen(text));
  char under[] = "a b  c";
  EXPECT_EQ(*BlanksToUnderscores(under), 0);
  EXPECT_STREQ(under, "a_b__c");
  char empty[] = "";
  EXPECT_EQ(BlanksToTabs(empty), empty);
}

TEST(MenuTexts, CutAtTabAndCleanMenuText) {
  const struct {
    const char* in;
    const char* cut;
    // Cleaning drops the ampersands and cuts at a tab or a "|", whereas CutAtTab looks at tabs
    // alone.
    const char* clean;
  } cases[] = {
      {"&Start\tF5", "&Start", "Start"},
      {"Save &As...|x\ty", "Save &As...|x", "Save As..."},
      {"&&&", "&&&", ""},
      {"", "", ""},
      {"\tonly key", "", ""},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    CutAtTab(text);
    EXPECT_STREQ(text, c.cut);
    std::strcpy(text, c.in);
    CleanMenuText(text);
    EXPECT_STREQ(text, c.clean);
  }
}

TEST(ContainsColon, FindsAColonAnywhere) {
  EXPECT_EQ(ContainsColon("C:\\data"), 1);
  EXPECT_EQ(ContainsColon("data"), 0);
  EXPECT_EQ(ContainsColon(""), 0);
}

TEST(OemUmlautsToAnsi, ConvertsTheNineLettersOnly) {
  // The last three codes before the zero are not among the nine and must stay. 0xFC is also the
  // result for 0x81, so a converted letter is not converted again.
  const unsigned char oem[] = {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1, 0xE6, 0xF5, 'a', 0xFC, 0x80, 0};
  const unsigned char ansi[] = {0xFC, 0xE4, 0xC4, 0xF6, 0xD6, 0xDC, 0xDF, 0xB5, 0xA7, 'a', 0xFC, 0x80, 0};
  char text[sizeof oem];
  std::memcpy(text, oem, sizeof oem);
  OemUmlautsToAnsi(text);
  EXPECT_EQ(std::memcmp(text, ansi, sizeof ansi), 0);
}

// Every line is accepted; the check works on a copy, so the caller's line keeps its blanks,
// and lines longer than any path are taken whole.
TEST(IsPlaylistEntryText, AcceptsEveryLineAndLeavesItAlone) {
  const std::string lines[] = {
      "",
      "   ",
      "  a.wav  ",
      "\tC:\\play\\tabbed.wav\t",
      std::string(5000, ' ') + "far.wav" + std::string(3000, ' '),
  };
  for (const std::string& line : lines) {
    std::string text = line;
    EXPECT_EQ(IsPlaylistEntryText(text.data()), 1) << text.size();
    EXPECT_EQ(text, line) << "the caller's line is not trimmed";
  }
}
