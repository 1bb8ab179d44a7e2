#include "engine/display_tables.h"

#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/fft.h"

namespace {

constexpr uint32_t UNTOUCHED_ENTRY = 0xDEADBEEF;
constexpr uint8_t UNTOUCHED_INDEX = 9;

std::vector<uint32_t> FreshPalette() { return std::vector<uint32_t>(PALETTE_TABLE_BYTES / 4, UNTOUCHED_ENTRY); }
std::vector<uint8_t> FreshContrast() { return std::vector<uint8_t>(CONTRAST_TABLE_BYTES, UNTOUCHED_INDEX); }

int ParsePalette(const std::string& text, std::vector<uint32_t>* table) {
  return ParsePaletteText(text.data(), text.size(), table->data());
}
int ParseContrast(const std::string& text, float factor, std::vector<uint8_t>* table) {
  return ParseContrastText(text.data(), text.size(), factor, table->data());
}

// Sixteen thresholds 0, 100, ... 1500.
std::string HundredSteps(const char* separator = " ") {
  std::string text;
  for (int i = 0; i < 16; ++i) text += std::to_string(i * 100) + separator;
  return text;
}

std::string WriteTempFile(const char* name, const std::string& bytes) {
  std::string path = testing::TempDir() + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

struct MagnitudeCase {
  int magnitude;
  int index;
};

TEST(ContrastTable, EachMagnitudeGetsTheFirstThresholdItDoesNotExceed) {
  auto table = FreshContrast();
  EXPECT_EQ(ParseContrast(HundredSteps("\r\n"), GetContrastFactor(8), &table), 16);
  const MagnitudeCase cases[] = {{0, 0},      {1, 1},      {100, 1},    {101, 2},    {200, 2},
                                 {201, 3},    {750, 8},    {1400, 14},  {1401, 15},  {1500, 15},
                                 {1501, 15},  {20000, 15}, {32767, 15}};
  for (const auto& c : cases) EXPECT_EQ(table[c.magnitude], c.index) << "magnitude " << c.magnitude;
  // Above 32767 nothing is written.
  EXPECT_EQ(table[32768], UNTOUCHED_INDEX);
  EXPECT_EQ(table[65535], UNTOUCHED_INDEX);
}

TEST(ContrastTable, ALowerThresholdAddsNothingForItsIndex) {
  auto table = FreshContrast();
  // Index 2 (50) lies below index 1 (100): magnitudes 101..300 go straight to index 3.
  ParseContrast("0 100 50 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500", 1.0f, &table);
  EXPECT_EQ(table[50], 1);
  EXPECT_EQ(table[100], 1);
  EXPECT_EQ(table[101], 3);
  EXPECT_EQ(table[300], 3);
  for (int m = 0; m <= CONTRAST_TOP_MAGNITUDE; ++m) ASSERT_NE(table[m], 2) << "magnitude " << m;
}

TEST(ContrastTable, TheContrastSettingScalesEveryThreshold) {
  EXPECT_FLOAT_EQ(GetContrastFactor(8), 1.0f);
  EXPECT_NEAR(GetContrastFactor(0), 0.670320, 1e-6);   // exp(-0.4)
  EXPECT_NEAR(GetContrastFactor(20), 1.822119, 1e-6);  // exp(0.6)

  struct ScaleCase {
    float contrast;
    int lastOfIndex1;  // threshold 100 scaled and rounded
    int lastOfIndex15;  // threshold 1500 scaled and rounded
  };
  const ScaleCase cases[] = {{0, 67, 1005}, {8, 100, 1500}, {20, 182, 2733}};
  for (const auto& c : cases) {
    auto table = FreshContrast();
    ParseContrast(HundredSteps(), GetContrastFactor(c.contrast), &table);
    EXPECT_EQ(table[c.lastOfIndex1], 1) << "contrast " << c.contrast;
    EXPECT_EQ(table[c.lastOfIndex1 + 1], 2) << "contrast " << c.contrast;
    EXPECT_EQ(table[c.lastOfIndex15], 15) << "contrast " << c.contrast;
    EXPECT_EQ(table[c.lastOfIndex15 - 1], 15) << "contrast " << c.contrast;
    EXPECT_EQ(table[CONTRAST_TOP_MAGNITUDE], 15) << "contrast " << c.contrast;
  }
}

TEST(ContrastTable, ThresholdsReadAsUnsigned16BitStayInTheBlock) {
  // -5 rounds to -4, i.e. 65532 as an unsigned 16-bit value: index 0 covers the whole
  // magnitude range and nothing is written past the 65,536-byte block.
  auto table = FreshContrast();
  EXPECT_EQ(ParseContrast("-5 10 20 30 40 50 60 70 80 90 100 110 120 130 140 150", 1.0f, &table), 16);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[32767], 0);
  EXPECT_EQ(table[65532], 0);
  EXPECT_EQ(table[65533], UNTOUCHED_INDEX);

  // 70000 wraps to 4464.
  table = FreshContrast();
  ParseContrast("0 70000 70001", 1.0f, &table);
  EXPECT_EQ(table[4464], 1);
  EXPECT_EQ(table[4465], 2);
  EXPECT_EQ(table[4466], UNTOUCHED_INDEX);
}

TEST(ContrastTable, ThresholdsInHexAndOctalAndOddSeparators) {
  auto table = FreshContrast();
  // 0x10 = 16, 020 = 16 (octal) adds nothing, 040 = 32; tab, NUL and 0x01 separate.
  const std::string text = std::string("0\t0x10\x01" "020") + '\0' + "040 100 200 300 400 500 600 700 800 900 1000 1100 1200";
  ASSERT_EQ(ParseContrast(text, 1.0f, &table), 16);
  EXPECT_EQ(table[16], 1);
  EXPECT_EQ(table[17], 3);
  EXPECT_EQ(table[32], 3);
  EXPECT_EQ(table[33], 4);
}

TEST(ContrastTable, ATruncatedFileFillsWhatItHoldsAndKeepsTheRest) {
  // The text stops after three thresholds; the unread ones write nothing, so the entries
  // above the last one read keep their content instead of being read from beyond the data.
  auto table = FreshContrast();
  EXPECT_EQ(ParseContrast("0 100 20", 1.0f, &table), 3);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[100], 1);
  EXPECT_EQ(table[101], UNTOUCHED_INDEX);
  EXPECT_EQ(table[32767], UNTOUCHED_INDEX);

  // An empty file, or one of separators only, changes nothing.
  for (const std::string& text : {std::string(), std::string(" \r\n\t ")}) {
    table = FreshContrast();
    EXPECT_EQ(ParseContrast(text, 1.0f, &table), 0);
    EXPECT_EQ(table, FreshContrast());
  }
}

TEST(PaletteTable, EntriesAreDisplayPixelsWithTheFirstValueLowest) {
  auto table = FreshPalette();
  std::string text;
  for (int i = 0; i < 16; ++i) text += std::to_string(i * 16) + " " + std::to_string(i) + " 255\r\n";
  ASSERT_EQ(ParsePalette(text, &table), 16);
  EXPECT_EQ(table[0], 0x02FF0004u);   // first value 0 stored as 4
  EXPECT_EQ(table[1], 0x02FF0114u);   // 16 | 4 = 0x14
  EXPECT_EQ(table[15], 0x02FF0FF4u);  // 240 | 4 = 0xF4
  EXPECT_EQ(table[16], UNTOUCHED_ENTRY);  // the block's unused half is left alone
}

TEST(PaletteTable, ValuesReadLikePercentI) {
  struct Case {
    const char* text;
    uint32_t entry;
  };
  const Case cases[] = {
      {"0x10 0xff 0XA0", 0x02A0FF14u},      // hexadecimal
      {"010 020 0377", 0x02FF1008u | 4u},   // leading 0: octal 8, 16, 255
      {"+3 00 9", 0x02090007u},             // sign, zero, decimal
      {"12, 34; 56.", 0x0238220Cu | 4u},    // the rest of a token up to a separator is skipped
      {"  \t\n1\x01\x02" "2\x1f 3", 0x02030205u},  // any byte up to 32 separates
      {"300 -1 256", 0x0200FF2Cu | 4u},     // out of range: only the low byte counts
      {"abc 5 6", 0x02060504u},             // a token without digits reads 0
  };
  for (const auto& c : cases) {
    auto table = FreshPalette();
    ParsePaletteText(c.text, std::strlen(c.text), table.data());
    EXPECT_EQ(table[0], c.entry) << c.text;
    EXPECT_EQ(table[1], UNTOUCHED_ENTRY) << c.text;
  }
}

TEST(PaletteTable, ATruncatedFileKeepsTheColoursItDoesNotComplete) {
  auto table = FreshPalette();
  // Two whole colours, then a colour with two of its three values.
  EXPECT_EQ(ParsePalette("1 2 3\n4 5 6\n7 8", &table), 2);
  EXPECT_EQ(table[0], 0x02030205u);
  EXPECT_EQ(table[1], 0x02060504u);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(table[i], UNTOUCHED_ENTRY) << "colour " << i;
}

TEST(TableFiles, OnlyTheFirst320BytesAreRead) {
  std::vector<uint32_t> palette = FreshPalette();
  gPaletteTable = palette.data();
  // 15 colours padded to exactly 320 bytes, the 16th behind them.
  std::string text;
  for (int i = 0; i < 15; ++i) text += "9 9 9\n";
  text.resize(320, ' ');
  text += "1 1 1\n";
  EXPECT_EQ(LoadPaletteFile(WriteTempFile("long.pal", text).c_str()), 1);
  EXPECT_EQ(palette[14], 0x0209090Du);
  EXPECT_EQ(palette[15], UNTOUCHED_ENTRY);

  std::vector<uint8_t> contrast = FreshContrast();
  gContrastTable = contrast.data();
  std::string grd = "0 100";
  grd.resize(320, ' ');
  grd += "200 300";
  EXPECT_EQ(ReadContrastFile(WriteTempFile("long.grd", grd).c_str(), 2.0f), 1);
  EXPECT_EQ(contrast[200], 1);  // thresholds doubled
  EXPECT_EQ(contrast[201], UNTOUCHED_INDEX);
  gPaletteTable = nullptr;
  gContrastTable = nullptr;
}

TEST(TableFiles, AFileThatCannotBeOpenedLeavesTheTableAsItWas) {
  std::vector<uint32_t> palette = FreshPalette();
  std::vector<uint8_t> contrast = FreshContrast();
  gPaletteTable = palette.data();
  gContrastTable = contrast.data();
  const std::string missing = testing::TempDir() + "no such folder/none.pal";
  EXPECT_EQ(LoadPaletteFile(missing.c_str()), 0);
  EXPECT_EQ(ReadContrastFile(missing.c_str(), 1.0f), 0);
  EXPECT_EQ(palette, FreshPalette());
  EXPECT_EQ(contrast, FreshContrast());

  // An empty file is read (1) and changes nothing.
  const std::string empty = WriteTempFile("empty.grd", "");
  EXPECT_EQ(ReadContrastFile(empty.c_str(), 1.0f), 1);
  EXPECT_EQ(LoadPaletteFile(empty.c_str()), 1);
  EXPECT_EQ(contrast, FreshContrast());
  EXPECT_EQ(palette, FreshPalette());

  // Without the tables nothing is read.
  gPaletteTable = nullptr;
  gContrastTable = nullptr;
  EXPECT_EQ(LoadPaletteFile(empty.c_str()), 0);
  EXPECT_EQ(ReadContrastFile(empty.c_str(), 1.0f), 0);
}

// Random and cut-off bytes: the scan stays inside the bytes and the tables inside their
// blocks, palette entries keep their fixed bits and indices stay below 16.
TEST(TableFiles, RandomAndTruncatedBytes) {
  std::mt19937 random(20261215);
  const std::string alphabet = "0123456789xXabcdefABCDEF+- \t\r\n\x01\x7f\x80\xff,.";
  const std::string wellFormed = HundredSteps("\n") + HundredSteps("\n") + HundredSteps("\n");
  for (int round = 0; round < 600; ++round) {
    std::string bytes;
    if (round % 3 == 0) {
      bytes = wellFormed.substr(0, random() % (wellFormed.size() + 1));
    } else {
      size_t length = random() % (DISPLAY_FILE_READ_BYTES + 1);
      for (size_t i = 0; i < length; ++i)
        bytes += round % 3 == 1 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    }
    // Exactly sized heap copies, so that a read past the end is caught.
    std::vector<char> data(bytes.begin(), bytes.end());
    std::vector<uint32_t> palette(PALETTE_COLOURS, MakePaletteEntry(1, 2, 3));
    ParsePaletteText(data.data(), data.size(), palette.data());
    for (uint32_t entry : palette) ASSERT_EQ(entry & 0xFF000004u, 0x02000004u);

    std::vector<uint8_t> contrast(CONTRAST_TABLE_BYTES, 0);
    ParseContrastText(data.data(), data.size(), GetContrastFactor(random() % 21), contrast.data());
    ASSERT_LT(*std::max_element(contrast.begin(), contrast.begin() + CONTRAST_TOP_MAGNITUDE + 1), 16);
  }
}

#ifdef TOLVANE_DISPLAY_FILES
// The shipped files: the grey ramp starts at its background, and the default contrast file
// shows the background noise in the first two colours and a loud tone in the last, at the
// default FFT length 256 with the Hamming window and the integer gain.
TEST(ShippedTableFiles, DefaultFilesShowNoiseAsBackgroundAndAFullScaleToneInTheTopColour) {
  const std::string folder = TOLVANE_DISPLAY_FILES;
  std::vector<uint32_t> palette = FreshPalette();
  gPaletteTable = palette.data();
  for (const char* name : {"gray.pal", "heat.pal", "blueyellow.pal"}) {
    palette = FreshPalette();
    gPaletteTable = palette.data();
    ASSERT_EQ(LoadPaletteFile((folder + name).c_str()), 1) << name;
    for (int i = 0; i < 16; ++i) EXPECT_NE(palette[i], UNTOUCHED_ENTRY) << name << " colour " << i;
  }
  palette = FreshPalette();
  gPaletteTable = palette.data();
  LoadPaletteFile((folder + "gray.pal").c_str());
  EXPECT_EQ(palette[0], 0x02FFFFFFu);
  EXPECT_EQ(palette[15], 0x02000004u);
  gPaletteTable = nullptr;

  std::vector<uint8_t> contrast = FreshContrast();
  gContrastTable = contrast.data();
  ASSERT_EQ(ReadContrastFile((folder + "char1.grd").c_str(), GetContrastFactor(8)), 1);
  gContrastTable = nullptr;

  const int N = 256;
  BuildFftWindowTable(N, 1, WINDOW_HAMMING);
  BuildSineTable(gFftTwiddles, N);
  const float gain = 1.26f / GetWindowGain(WINDOW_HAMMING) * 0.1f;
  auto peakIndex = [&](double dBFS, double bin, bool noise) {
    std::vector<int16_t> samples(N);
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 32767.0 * std::pow(10.0, dBFS / 20.0));
    for (int i = 0; i < N; ++i)
      samples[i] = static_cast<int16_t>(std::lround(
          noise ? gauss(random) : 32767.0 * std::pow(10.0, dBFS / 20.0) * std::sin(2 * M_PI * bin * i / N)));
    RealFftMagnitudes(N, samples.data(), gSpectrum, gFftWindowTable, gFftTwiddles, 32767, gain);
    int index = 0;
    for (int k = 1; k < N / 2; ++k) index = std::max<int>(index, contrast[gSpectrum[k]]);
    return index;
  };
  EXPECT_EQ(peakIndex(0, 32, false), 15);
  EXPECT_GE(peakIndex(-6, 32.5, false), 14);
  const int quiet = peakIndex(-40, 32.5, false);
  EXPECT_GE(quiet, 5);
  EXPECT_LE(quiet, 9);
  EXPECT_LE(peakIndex(-60, 0, true), 1);
}
#endif

}  // namespace
