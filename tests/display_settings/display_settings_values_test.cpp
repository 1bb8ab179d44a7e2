// The texts and parsing rules of the spectrogram settings dialog and its resolution readouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "settings/configuration.h"
#include "engine/fft_resolution.h"
#include "ui/spectrogram_settings.h"

namespace {

// Checks the conversions between settings and their texts by calling them directly, without
// opening a dialog. The tests are mostly tables whose rows pair an input with the exact text or
// number expected, and each output goes into storage owned by the test. Unreadable input is
// handled in two ways: the contrast parser keeps the old value, while the peak hold parser returns
// a default.
TEST(FftResolution, ReadoutsOfRateLengthOverlapAndWindow) {
  struct Case {
    int32_t rate;
    int length;
    int overlap;
    int window;
    // Both Hz texts are padded on the left to four characters, so 40 is expected as two blanks and
    // "40".
    const char* bandwidthHz;
    const char* resolutionHz;
    const char* resolutionMs;
    // The added 0.05 can change the digit shown: at 9000 Hz, 1000 / 9000 + 0.05 = 0.161 gives
    // "0.2", where 0.111 alone would give "0.1".
    const char* bandwidthMs;
  } cases[] = {
      // Hamming (1.3 bins): 634.77 Hz rounds up, 488.28 Hz truncates, 1000 / 634.77 + 0.05.
      {250000, 512, 4, 1, " 635", " 488", "0.51", "1.6"},
      // Rectangle (0.89 bins) at 48 kHz, 256 points, no overlap.
      {48000, 256, 1, 0, " 167", " 187", "5.33", "6.0"},
      // Overlap code 16 has no list entry but still gives a time step.
      {44100, 4096, 16, 5, "  40", "  10", "5.80", "24.8"},
      // Wide numbers keep all digits.
      {384000, 64, 8, 2, "9000", "6000", "0.02", "0.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    FftResolutionTexts texts;
    ASSERT_TRUE(FormatFftResolution(c.rate, c.length, c.overlap, c.window, &texts));
    EXPECT_STREQ(texts.BandwidthHz, c.bandwidthHz);
    EXPECT_STREQ(texts.ResolutionHz, c.resolutionHz);
    EXPECT_STREQ(texts.ResolutionMs, c.resolutionMs);
    EXPECT_STREQ(texts.BandwidthMs, c.bandwidthMs);
  }
}

TEST(FftResolution, NoNumbersWithoutRateLengthOrOverlap) {
  const int zeros[][3] = {{0, 256, 1}, {48000, 0, 1}, {48000, 256, 0}, {-1, 256, 1}};
  for (const auto& z : zeros) {
    FftResolutionTexts texts;
    // Filling the struct with 'x' leaves no terminator in it, so the empty strings below must have
    // been written by the failing call.
    std::memset(&texts, 'x', sizeof texts);
    EXPECT_FALSE(FormatFftResolution(z[0], z[1], z[2], 1, &texts));
    EXPECT_STREQ(texts.BandwidthHz, "");
    EXPECT_STREQ(texts.BandwidthMs, "");
  }
}

TEST(SpectrogramContrast, TextDropsTrailingZeros) {
  // Only zeros behind the decimal point go: 7.04 becomes 7.0 and then "7", but "100" keeps its
  // zeros.
  struct Case {
    float contrast;
    const char* text;
  } cases[] = {{40.0f, "40"}, {12.5f, "12.5"}, {0.0f, "0"}, {100.0f, "100"}, {7.04f, "7"}};
  for (const Case& c : cases) {
    char text[32];
    FormatContrastText(c.contrast, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.contrast;
  }
}

TEST(SpectrogramContrast, TypedTextIsClampedOrIgnored) {
  struct Case {
    const char* typed;
    bool number;
    float contrast;  // from 40
  } cases[] = {
      {"150", true, 100.0f}, {"-3", true, 0.0f},    {"55.5", true, 55.5f}, {"12,5", true, 12.5f},
      {"abc", false, 40.0f}, {"", false, 40.0f},    {"  7", true, 7.0f},
  };
  for (const Case& c : cases) {
    // Starting each row at 40 shows that rejected text leaves the setting alone, while 150 and -3
    // count as numbers and end at the limits 100 and 0.
    float contrast = 40.0f;
    EXPECT_EQ(ParseContrastText(c.typed, &contrast), c.number) << c.typed;
    EXPECT_FLOAT_EQ(contrast, c.contrast) << c.typed;
  }
  // NaN fails every ordinary comparison, so a clamp needs to handle it on purpose; here it becomes
  // 0.
  EXPECT_FLOAT_EQ(ClampContrast(std::nanf("")), 0.0f);
}

// -1 stands for "unlimited" in both directions. Empty or unreadable text gives 1 second, and
// blanks around the word or number are ignored.
TEST(PeakHoldText, UnlimitedNumbersAndNothing) {
  struct Case {
    const char* typed;
    float seconds;
  } cases[] = {{"unlimited", -1.0f}, {"  unlimited ", -1.0f}, {"3", 3.0f},  {" 2.5 ", 2.5f},
               {"0.0", 0.0f},        {"", 1.0f},              {"soon", 1.0f}, {"0,5", 0.5f}};
  for (const Case& c : cases) {
    char text[32];
    std::strcpy(text, c.typed);
    EXPECT_FLOAT_EQ(ParsePeakHoldText(text), c.seconds) << c.typed;
  }
  char text[32];
  FormatPeakHoldText(-1.0f, text, sizeof text);
  EXPECT_STREQ(text, "unlimited");
  // Unlike the contrast text, this one keeps its decimal: 10 gives "10.0".
  FormatPeakHoldText(10.0f, text, sizeof text);
  EXPECT_STREQ(text, "10.0");
}

// The positions fit lists that double at each step: 64 x 2^6 = 4096 at index 6 and 2^3 = 8 at
// index 3. Unlisted values give -1 and are not moved to the nearest entry.
TEST(SpectrogramLists, OnlyListedLengthsAndOverlapsHaveEntries) {
  EXPECT_EQ(FindFftLengthIndex(64), 0);
  EXPECT_EQ(FindFftLengthIndex(4096), 6);
  EXPECT_EQ(FindFftLengthIndex(300), -1);
  EXPECT_EQ(FindOverlapIndex(8), 3);
  EXPECT_EQ(FindOverlapIndex(16), -1);
  EXPECT_EQ(FindOverlapIndex(3), -1);
}

TEST(DisplayFileName, LongNameIsCutToTheField) {
  Configuration* record = new Configuration{};
  StoreDisplayFileName(record->PaletteFile, "a_palette_with_a_very_long_name_indeed.pal");
  // 31 characters and the terminator take 32 bytes; the cut drops the end of the name, extension
  // included.
  EXPECT_EQ(std::strlen(record->PaletteFile), 31u);
  EXPECT_STREQ(record->PaletteFile, "a_palette_with_a_very_long_name");
  StoreDisplayFileName(record->ContrastFile, "char1.grd");
  EXPECT_STREQ(record->ContrastFile, "char1.grd");
  delete record;
}

}  // namespace
