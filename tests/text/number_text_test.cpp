/*
 * Checks the functions that edit or judge numbers held as text: separators, trailing zeros, cut
 * decimals, padding and signs, and also how many decimals a step needs. Most tests are tables of
 * input and expected output, and the editing functions get a fresh copy of the input because they
 * change it in place. The separator test changes the global gDecimalSeparator and restores it at
 * its end.
 */
#include "common/number_text.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(DecimalSeparator, AppliedToEveryPointAndReversedByCommasToPoints) {
  const char saved = gDecimalSeparator;
  char text[] = "12.5\t0.25.";
  gDecimalSeparator = ',';
  ApplyDecimalSeparator(text);
  EXPECT_STREQ(text, "12,5\t0,25,");
  // The result is the length of the text, 10, and not the number of commas replaced, 3.
  EXPECT_EQ(CommasToPoints(text), 10);
  EXPECT_STREQ(text, "12.5\t0.25.");
  gDecimalSeparator = '.';
  ApplyDecimalSeparator(text);
  EXPECT_STREQ(text, "12.5\t0.25.");
  char empty[] = "";
  EXPECT_EQ(CommasToPoints(empty), 0);
  gDecimalSeparator = saved;
}

TEST(TrimTrailingZeros, KeepsZerosOfWholeNumbersAndTrailingCommas) {
  const struct {
    const char* in;
    const char* out;
    // Index of the last character left, or -1 for an empty text: "12.500" becomes "12.5" with
    // index 3. A point without decimals goes too, while a comma stays.
    int last;
  } cases[] = {
      {"12.500", "12.5", 3}, {"3.000", "3", 0},   {"100", "100", 2}, {"1,000", "1,", 1},
      {"0.0", "0", 0},       {".000", "", -1},    {"", "", -1},      {"100.", "100", 2},
      {"2,50", "2,5", 2},    {"7.05", "7.05", 3},
  };
  for (const auto& c : cases) {
    char text[16];
    std::strcpy(text, c.in);
    EXPECT_EQ(TrimTrailingZeros(text), c.last) << c.in;
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(TruncateDecimals, CutsBehindThePointOrZeroesIntegerDigits) {
  const struct {
    const char* in;
    // A positive count is the most decimals kept; 0 drops the point as well. From -3 down, -count
    // - 2 integer digits become zeros from the right: -4 turns 12345.6 into 12300. Shorter numbers
    // just run out of digits, the sign stays, and -101 changes nothing.
    int count;
    const char* out;
  } cases[] = {
      {"12.3456", 2, "12.34"},   {"12.3", 2, "12.3"},       {"12", 3, "12"},        {"12.", 1, "12."},
      {"12.3456", 0, "12"},      {"12.3456", -2, "12"},     {"12345", -1, "12345"}, {"12345.6", -3, "12340"},
      {"12345.6", -4, "12300"},  {"12.5", -5, "00"},        {"-45.5", -4, "-00"},   {"12345.6", -101, "12345.6"},
      {"", 2, ""},               {"", -50, ""},
  };
  for (const auto& c : cases) {
    char text[16];
    std::strcpy(text, c.in);
    TruncateDecimals(text, c.count);
    EXPECT_STREQ(text, c.out) << c.in << " " << c.count;
  }
}

TEST(SmallNumberEdits, PadPrefixAndStrip) {
  const struct {
    const char* in;
    const char* padded;
    const char* signed_;
    const char* stripped;
  } cases[] = {
      {"7", "07", "+7", "7"},     {"", "0", "", ""},           {"12", "12", "+12", "12"},
      {"0", "00", "+0", "0"},     {"-3", "-3", "-3", "-3"},    {"07", "07", "+07", "7"},
      {"007", "007", "+007", "07"},
  };
  for (const auto& c : cases) {
    char text[8];
    std::strcpy(text, c.in);
    PadToTwoDigits(text);
    EXPECT_STREQ(text, c.padded) << c.in;
    std::strcpy(text, c.in);
    PrefixPlusSign(text);
    EXPECT_STREQ(text, c.signed_) << c.in;
    std::strcpy(text, c.in);
    // One zero goes at most, and a lone "0" stays: "007" gives "07".
    StripLeadingZero(text);
    EXPECT_STREQ(text, c.stripped) << c.in;
  }
}

TEST(GetLabelDecimals, CountsPowersOfTen) {
  const struct {
    float step;
    // From 1 up, this is minus the smallest n, at least 1, for which 10^n reaches the step: 10
    // gives -1, 20 gives -2. Below 1 it is the number of tenfold steps needed to reach 1: 0.05
    // gives 2.
    int decimals;
  } cases[] = {
      {1.0f, -1}, {5.0f, -1}, {10.0f, -1}, {20.0f, -2}, {100.0f, -2}, {1000.0f, -3},
      {0.5f, 1},  {0.1f, 1},  {0.05f, 2},  {0.001f, 3}, {0.99999f, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(GetLabelDecimals(c.step), c.decimals) << c.step;
}

TEST(GetLabelDecimals, ReturnsForStepsThatAreNotPositive) {
  EXPECT_EQ(GetLabelDecimals(0.0f), 0);
  EXPECT_EQ(GetLabelDecimals(-2.0f), 0);
  // Multiplying or dividing by ten never brings infinity or NaN into range, so these need their
  // own way out.
  EXPECT_EQ(GetLabelDecimals(__builtin_inff()), 0);
  EXPECT_EQ(GetLabelDecimals(__builtin_nanf("")), 0);
  EXPECT_EQ(GetLabelDecimals(1e-30f), 30);
}

TEST(IsNumberText, DigitsAndSignsPointsCommasSlashes) {
  const struct {
    const char* text;
    // The characters decide, not whether they form a number: "1/2" passes, "1e5" does not.
    int result;
  } cases[] = {
      {"12", 1}, {"-1.5", 1}, {"+3,5", 1}, {"1/2", 1}, {"", 0}, {" 1", 0}, {"1e5", 0}, {"*", 0}, {":", 0},
      {"\xB5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumberText(c.text), c.result) << c.text;
}
