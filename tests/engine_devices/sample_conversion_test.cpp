/*
 * Checks the path a sample takes through the conversion calls: board words become signed 16 bit in
 * place, wide codes are stored as little-endian bytes of a chosen width, and those bytes are read
 * back at full width or as 16 bits. The converting and the storing call both return the address
 * just past what they wrote. The tests compare that address and look at guard values behind the
 * output, so a wrong count shows up even when the samples are right.
 */
#include "engine/sample_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/device_state.h"

namespace {

struct ConversionCase {
  const char* Name;
  uint8_t Format;
  uint16_t In;
  int16_t Out;
};

// Offset formats have their mid-scale subtracted first, and 12-bit values are then multiplied by
// 16. Code 4095 gives (4095 - 2048) * 16 = 32752, so 12-bit full scale stops short of 32767 while
// the negative end reaches -32768.
TEST(SampleConversionTest, BoardFormatsBecomeSigned16Bit) {
  const ConversionCase cases[] = {
      {"16 offs zero is the most negative", FORMAT_16_OFFSET, 0x0000, -32768},
      {"16 offs mid-scale is zero", FORMAT_16_OFFSET, 0x8000, 0},
      {"16 offs full scale", FORMAT_16_OFFSET, 0xFFFF, 32767},
      {"16 offs just above mid", FORMAT_16_OFFSET, 0x8001, 1},
      {"12 int positive full scale", FORMAT_12_INT, 2047, 32752},
      {"12 int one step", FORMAT_12_INT, 1, 16},
      {"12 int minus one", FORMAT_12_INT, 0xFFFF, -16},
      {"12 int most negative", FORMAT_12_INT, static_cast<uint16_t>(-2048), -32768},
      {"12 offs mid-scale is zero", FORMAT_12_OFFSET, 2048, 0},
      {"12 offs full scale", FORMAT_12_OFFSET, 4095, 32752},
      {"12 offs zero is the most negative", FORMAT_12_OFFSET, 0, -32768},
      {"16 int unchanged", FORMAT_16_INT, 0x8123, static_cast<int16_t>(0x8123)},
      {"24 int words unchanged", FORMAT_24_INT, 0x1234, 0x1234},
      {"32 int words unchanged", FORMAT_32_INT, 0xFEDC, static_cast<int16_t>(0xFEDC)},
      {"unknown code unchanged", 9, 0x4321, 0x4321},
  };
  for (const ConversionCase& c : cases) {
    // The word to convert sits between two guards that must stay untouched.
    uint16_t words[3] = {0xAAAA, c.In, 0x5555};
    uint16_t* end = ConvertSamplesTo16Bit(words + 1, 1, c.Format);
    EXPECT_EQ(static_cast<int16_t>(words[1]), c.Out) << c.Name;
    EXPECT_EQ(end, words + 2) << c.Name;
    EXPECT_EQ(words[0], 0xAAAA) << c.Name;
    EXPECT_EQ(words[2], 0x5555) << c.Name;
  }
}

TEST(SampleConversionTest, ConvertsExactlyCountWordsOfABlock) {
  // One word more than is converted, so that the last one serves as a guard. The ramp i * 4 ends
  // at 4000 and stays inside the 12-bit range.
  std::vector<uint16_t> block(1001);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint16_t>(i * 4);
  uint16_t* end = ConvertSamplesTo16Bit(block.data(), 1000, FORMAT_12_OFFSET);
  EXPECT_EQ(end, block.data() + 1000);
  for (size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(static_cast<int16_t>(block[i]), static_cast<int16_t>((int(i * 4) - 2048) * 16)) << i;
  EXPECT_EQ(block[1000], 4000) << "the word behind the block changed";
  // A count of 0 must hand back the start address.
  EXPECT_EQ(ConvertSamplesTo16Bit(block.data(), 0, FORMAT_16_OFFSET), block.data());
}

struct WideCase {
  int32_t Code;
  int Bytes;
  std::vector<uint8_t> Stored;  // little-endian
  int32_t ReadBack;             // the value the ring gives back at full width
  int16_t Top16;                // what the level scans use
};

// Three-byte storage clamps instead of dropping the high byte: 0x7FFFFFFF cut to its low 24 bits
// would read back as -1. The 16-bit view is a shift that rounds down, so -2 at four bytes gives
// -1, not 0.
TEST(SampleConversionTest, WideBoardCodesAreStoredAtRingWidth) {
  const WideCase cases[] = {
      {0x123456, 3, {0x56, 0x34, 0x12}, 0x123456, 0x1234},
      {-1, 3, {0xFF, 0xFF, 0xFF}, -1, -1},
      {-0x800000, 3, {0x00, 0x00, 0x80}, -0x800000, -32768},
      {0x7FFFFF, 3, {0xFF, 0xFF, 0x7F}, 0x7FFFFF, 32767},
      {0x7FFFFFFF, 3, {0xFF, 0xFF, 0x7F}, 0x7FFFFF, 32767},     // limited to 24 bits
      {INT32_MIN, 3, {0x00, 0x00, 0x80}, -0x800000, -32768},
      {0x12345678, 4, {0x78, 0x56, 0x34, 0x12}, 0x12345678, 0x1234},
      {-2, 4, {0xFE, 0xFF, 0xFF, 0xFF}, -2, -1},
  };
  for (const WideCase& c : cases) {
    uint8_t ring[6] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    uint8_t* end = StoreSamplesAtWidth(&c.Code, 1, c.Bytes, ring);
    EXPECT_EQ(end, ring + c.Bytes) << c.Code;
    EXPECT_EQ(std::vector<uint8_t>(ring, ring + c.Bytes), c.Stored) << c.Code;
    EXPECT_EQ(ring[c.Bytes], 0xCC) << c.Code;
    EXPECT_EQ(ReadSampleValue(ring, c.Bytes), c.ReadBack) << c.Code;
    EXPECT_EQ(ReadSampleAs16Bit(ring, c.Bytes), c.Top16) << c.Code;
  }
}

TEST(SampleConversionTest, InterleavedCodesKeepTheirOrder) {
  const int32_t codes[] = {1, -2, 0x10000, -0x10000, 0x7FFFFF, -0x800000};
  // Exactly three bytes per code with no padding, which is why code i is read back at offset 3 *
  // i.
  uint8_t ring[sizeof codes / sizeof codes[0] * 3];
  StoreSamplesAtWidth(codes, 6, 3, ring);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadSampleValue(ring + 3 * i, 3), codes[i]) << i;
}

// One-byte samples are unsigned with 0x80 as zero, wider ones are signed. 0xFF reads as 255 - 128
// = 127, and its 16-bit view is 127 * 256 = 32512.
TEST(SampleConversionTest, NarrowSamplesReadAsSigned16Bit) {
  const struct {
    std::vector<uint8_t> Bytes;
    int Width;
    int32_t Value;
    int16_t Top16;
  } cases[] = {
      {{0x80}, 1, 0, 0},
      {{0x00}, 1, -128, -32768},
      {{0xFF}, 1, 127, 32512},
      {{0x34, 0x12}, 2, 0x1234, 0x1234},
      {{0x00, 0x80}, 2, -32768, -32768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSampleValue(c.Bytes.data(), c.Width), c.Value);
    EXPECT_EQ(ReadSampleAs16Bit(c.Bytes.data(), c.Width), c.Top16);
  }
}

}  // namespace
