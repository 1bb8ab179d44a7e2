/*
 * Checks the PNG writer against the separate reader and the reference checksums. The checksum
 * tests come first, with known values and with data fed in pieces; the image tests then encode
 * generated pixels, read them back and compare them without row padding. The last tests cover
 * refused arguments and writing to disk. MakePattern supplies the same bytes on each run, so a
 * failure can be repeated.
 */
#include "tools/probe/png_writer.h"

#include "tests/probe/png_reader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The array also holds the terminating NUL, so the checksum calls pass 9 rather than its size.
const uint8_t CHECK_TEXT[] = "123456789";

std::vector<uint8_t> MakePattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes higher bits of the state, because the low bits of such a generator repeat after very
    // few steps.
    b = uint8_t(state >> 16);
  }
  return bytes;
}

TEST(PngChecksums, MatchPublishedCheckValues) {
  EXPECT_EQ(ComputePngCrc32(CHECK_TEXT, 9), 0xCBF43926u);
  EXPECT_EQ(ComputePngAdler32(reinterpret_cast<const uint8_t*>("Wikipedia"), 9), 0x11E60398u);
  // Empty input must leave the start values: 0 for the CRC and 1 for Adler-32.
  EXPECT_EQ(ComputePngCrc32(nullptr, 0), 0u);
  EXPECT_EQ(ComputePngAdler32(nullptr, 0), 1u);
}

TEST(PngChecksums, ContinueAcrossPiecesAndLongRuns) {
  // All 0xFF over 100,000 bytes: the largest sums, where a late modulo would overflow.
  std::vector<uint8_t> ones(100000, 0xFF);
  EXPECT_EQ(ComputePngAdler32(ones.data(), ones.size()), ReferenceAdler32(ones.data(), ones.size()));
  std::vector<uint8_t> bytes = MakePattern(20000);
  // The result of the first piece goes in as the third argument of the second call; together the
  // two must equal one pass over all the bytes.
  uint32_t crc = ComputePngCrc32(bytes.data(), 7001);
  crc = ComputePngCrc32(bytes.data() + 7001, bytes.size() - 7001, crc);
  EXPECT_EQ(crc, ReferenceCrc32(bytes.data(), bytes.size()));
  uint32_t adler = ComputePngAdler32(bytes.data(), 5553);
  adler = ComputePngAdler32(bytes.data() + 5553, bytes.size() - 5553, adler);
  EXPECT_EQ(adler, ReferenceAdler32(bytes.data(), bytes.size()));
}

struct ImageCase {
  const char* Name;
  uint32_t Width;
  uint32_t Height;
  PngPixelFormat Format;
  size_t StridePadding;  // bytes behind each row that must not reach the file
};

// Stored blocks hold at most 65,535 bytes; the filtered data of these sizes is 1 + 3 bytes,
// 2 x 13, exactly 65,535 (one full block), 65,536 (a full block and one byte) and 225,250.
const ImageCase IMAGE_CASES[] = {
    {"one RGB pixel", 1, 1, PNG_PIXELS_RGB, 0},
    {"RGBA 3x2", 3, 2, PNG_PIXELS_RGBA, 0},
    {"RGB with padded rows", 7, 5, PNG_PIXELS_RGB, 4},
    {"one full stored block", 64, 255, PNG_PIXELS_RGBA, 0},
    {"one byte past a block", 1, 16384, PNG_PIXELS_RGB, 0},
    {"several blocks", 300, 250, PNG_PIXELS_RGB, 3},
};

TEST(PngWriter, RoundTripsImagesOfEverySizeClass) {
  for (const ImageCase& c : IMAGE_CASES) {
    SCOPED_TRACE(c.Name);
    size_t bytesPerPixel = c.Format == PNG_PIXELS_RGBA ? 4 : 3;
    size_t rowBytes = c.Width * bytesPerPixel;
    size_t stride = rowBytes + c.StridePadding;
    // The pattern fills the padding as well, so padding that slipped into the file would show up
    // as wrong pixels.
    std::vector<uint8_t> pixels = MakePattern(stride * c.Height);

    std::vector<uint8_t> png = EncodePng(pixels.data(), c.Width, c.Height, stride, c.Format);
    PngImage image;
    std::string error;
    // ASSERT rather than EXPECT, since the checks below mean nothing for an image that failed to
    // parse; it also skips the remaining cases.
    ASSERT_TRUE(ReadPng(png, &image, &error)) << error;
    EXPECT_EQ(image.Width, c.Width);
    EXPECT_EQ(image.Height, c.Height);
    EXPECT_EQ(size_t(image.BytesPerPixel), bytesPerPixel);
    EXPECT_EQ(image.ChunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    size_t rawSize = (rowBytes + 1) * c.Height;
    // Division rounded up: 65,535 bytes give 1 block, 65,536 give 2 and 225,250 give 4.
    EXPECT_EQ(image.StoredBlocks, (rawSize + 65534) / 65535);
    std::vector<uint8_t> expected;
    for (uint32_t y = 0; y < c.Height; ++y)
      expected.insert(expected.end(), pixels.begin() + y * stride, pixels.begin() + y * stride + rowBytes);
    // A plain comparison keeps a failure from printing the contents of both pixel vectors.
    EXPECT_TRUE(image.Pixels == expected);
  }
}

TEST(PngWriter, RefusesImagesItCannotEncode) {
  // An empty result is how EncodePng signals refusal. This small buffer is enough even for the
  // 65,536 x 65,536 case only because no pixels may be read there.
  uint8_t pixels[64] = {};
  EXPECT_TRUE(EncodePng(pixels, 0, 1, 3, PNG_PIXELS_RGB).empty());
  EXPECT_TRUE(EncodePng(pixels, 1, 0, 3, PNG_PIXELS_RGB).empty());
  EXPECT_TRUE(EncodePng(nullptr, 1, 1, 3, PNG_PIXELS_RGB).empty());
  EXPECT_TRUE(EncodePng(pixels, 2, 1, 7, PNG_PIXELS_RGBA).empty());  // stride shorter than a row
  // Too large for one chunk: refused before any row is read.
  EXPECT_TRUE(EncodePng(pixels, 0x10000, 0x10000, 0x30000, PNG_PIXELS_RGB).empty());
}

TEST(PngWriter, WritesTheEncodedBytesToAFile) {
  std::vector<uint8_t> pixels = MakePattern(4 * 3 * 3);
  std::string path = testing::TempDir() + "png_writer_test.png";
  ASSERT_TRUE(WritePngFile(path.c_str(), pixels.data(), 4, 3, 12, PNG_PIXELS_RGB));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Far larger than needed: this 4x3 image encodes to 107 bytes, of which 39 are filtered rows.
  // The resize then cuts the vector to the bytes really read.
  std::vector<uint8_t> written(4096);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  // Removed before the comparison, so a mismatch leaves no file behind.
  std::remove(path.c_str());
  EXPECT_TRUE(written == EncodePng(pixels.data(), 4, 3, 12, PNG_PIXELS_RGB));
  // The folder does not exist, so the file cannot be opened and the writer must report that by
  // returning false.
  std::string missingFolder = testing::TempDir() + "no-such-folder/x.png";
  EXPECT_FALSE(WritePngFile(missingFolder.c_str(), pixels.data(), 4, 3, 12, PNG_PIXELS_RGB));
}

}  // namespace
