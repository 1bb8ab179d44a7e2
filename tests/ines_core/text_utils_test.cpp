// Path and text helpers: shortened paths for menus, number texts, filter fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "legacy/common/text_utils.h"

namespace {

// The tests feed tables of literal texts to the path, number and filter helpers and compare the
// buffer afterwards. AbbreviatePath and GetFilterField write into a separate buffer whose size is
// passed along; the other helpers that change a text rewrite it in place, so table texts are first
// copied into a fresh local array. No state is shared between the tests.
TEST(TextUtils, AbbreviatePathKeepsTheDriveAndTheLastFoldersThatFit) {
  const struct {
    const char* Path;
    size_t Max;
    const char* Expected;
  } cases[] = {
      // 40 characters into 32: the drive, "..." and the tail from the next folder boundary.
      {"C:\\Data\\Recordings\\2024\\Night\\file01.wav", 32, "C:\\...\\2024\\Night\\file01.wav"},
      {"C:\\Data\\Recordings\\2024\\Night\\file01.wav", 40, "C:\\Data\\Recordings\\2024\\Night\\file01.wav"},
      {"C:\\Data\\Recordings\\2024\\Night\\file01.wav", 20, "C:\\...\\file01.wav"},
      // A last component too long for the room: cut, then "~" and the extension.
      {"C:\\x\\averyveryverylongfilenamethatdoesnotfit.wav", 20, "C:\\...\\averyveryvery~.wav"},
      {"averyveryverylongname.txt", 10, "averyveryv~.txt"},
      {"short.wav", 32, "short.wav"},
  };
  for (const auto& c : cases) {
    char out[128];
    // The limit counts characters without the terminator, so the 40-character path passes
    // unchanged at 40. At 32 the result has 7 + 21 = 28 characters; "Recordings\" would add 11 and
    // make 39. A cut name fills the limit before "~" and the extension are appended, so a limit of
    // 10 gives 15 characters.
    AbbreviatePath(c.Path, out, sizeof out, c.Max);
    EXPECT_STREQ(out, c.Expected) << c.Path << " into " << c.Max;
  }
  // The caller's buffer bounds the result.
  char small[8];
  // Eight bytes leave room for seven characters and the terminator, although the limit of 32 would
  // allow more.
  AbbreviatePath("C:\\Data\\Recordings\\2024\\Night\\file01.wav", small, sizeof small, 32);
  EXPECT_STREQ(small, "C:\\...\\");
}

TEST(TextUtils, KeepTextTail) {
  char text[64] = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24 characters
  // A text exactly as long as the limit is already shortened: three dots plus the last 21
  // characters make 24 again. The result tells whether the text was changed.
  EXPECT_TRUE(KeepTextTail(text, 24));
  EXPECT_STREQ(text, "...DEFGHIJKLMNOPQRSTUVWX");
  std::strcpy(text, "0123456789ABCDEFGHIJKLMNOPQ");
  EXPECT_TRUE(KeepTextTail(text, 24));
  EXPECT_STREQ(text, "...6789ABCDEFGHIJKLMNOPQ");
  std::strcpy(text, "short device");
  EXPECT_FALSE(KeepTextTail(text, 24));
  EXPECT_STREQ(text, "short device");
}

TEST(TextUtils, NumberTexts) {
  const struct {
    const char* Text;
    const char* Trimmed;
  } zeros[] = {{"10.500000", "10.5"}, {"10.000000", "10"}, {"100", "100"},
               {"0.000000", "0"},     {".000", ""},        {"12.0100", "12.01"}};
  for (const auto& c : zeros) {
    char text[32];
    std::strcpy(text, c.Text);
    // Zeros go only behind a decimal point, which is why "100" stays whole. A point left bare goes
    // too.
    TrimTrailingZeros(text);
    EXPECT_STREQ(text, c.Trimmed) << c.Text;
  }
  const struct {
    const char* Text;
    const char* Padded;
    int Result;
  } pads[] = {{"", "0", 2}, {"7", "07", 3}, {"12", "12", 0}, {"123", "123", 0}};
  for (const auto& c : pads) {
    char text[8];
    std::strcpy(text, c.Text);
    // A nonzero result equals the bytes of the new text with its terminator: "07" gives 3. Zero
    // means nothing was changed.
    EXPECT_EQ(PadToTwoDigits(text), c.Result) << c.Text;
    EXPECT_STREQ(text, c.Padded);
  }
  const struct {
    const char* Text;
    const char* Stripped;
  } strips[] = {{"07", "7"}, {"007", "07"}, {"0", "0"}, {"70", "70"}, {"", ""}};
  for (const auto& c : strips) {
    char text[8];
    std::strcpy(text, c.Text);
    // One call removes one zero at most, and a lone "0" stays.
    StripLeadingZero(text);
    EXPECT_STREQ(text, c.Stripped) << c.Text;
  }
}

TEST(TextUtils, FilterFields) {
  char out[64];
  EXPECT_TRUE(GetFilterField(2, "Configuration (*.INI)|*.ini|", out, sizeof out));
  EXPECT_STREQ(out, "*.ini");
  EXPECT_TRUE(GetFilterField(1, "Configuration (*.INI)|*.ini|", out, sizeof out));
  EXPECT_STREQ(out, "Configuration (*.INI)");
  // Fields count from 1, and the empty rest behind the last bar is no field.
  EXPECT_FALSE(GetFilterField(3, "Configuration (*.INI)|*.ini|", out, sizeof out));
  // ";" separates patterns: each ends there.
  EXPECT_TRUE(GetFilterField(2, "Pictures|*.bmp;*.png|", out, sizeof out));
  // The semicolon has become a terminator, so a plain string comparison would stop after "*.bmp".
  // The 11 bytes cover 5 + 1 + 5.
  EXPECT_EQ(std::string(out, 11), std::string("*.bmp\0*.png", 11));
  char small[4];
  // A field cut to fit the buffer still counts as found.
  EXPECT_TRUE(GetFilterField(2, "Configuration (*.INI)|*.ini|", small, sizeof small));
  EXPECT_STREQ(small, "*.i");
}

TEST(TextUtils, FileNameParts) {
  char path[64] = "C:\\Data\\T0000042.WAV";
  // The offset is that of the first character after the last backslash, and RemoveFileName cuts
  // there, keeping the backslash.
  EXPECT_EQ(GetFileNameOffset(path), 8);
  RemoveFileName(path);
  EXPECT_STREQ(path, "C:\\Data\\");
  char bare[16] = "T0000042.WAV";
  EXPECT_EQ(GetFileNameOffset(bare), 0);
  RemoveFileName(bare);
  EXPECT_STREQ(bare, "");
}

}  // namespace
