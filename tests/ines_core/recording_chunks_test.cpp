// The bytes of a recording's header, "TIME" and "LBL " chunks, the split length with its cap
// below 4 GiB, and recording file names.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/engine/recording_chunks.h"
#include "tests/ines_core/recording_reader.h"

namespace {

// Copies by iterator, so zero bytes inside the text are kept and the comparison covers the full
// length.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

using ines_run::Le32;

// Low byte first, as RIFF stores its numbers: 24 becomes 18 00 in hex. The braces build the string
// from single characters, so a zero byte does not end it.
std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

TEST(InesRecordingChunks, HeaderOfAMultichannel24BitFile) {
  uint8_t header[RECORDING_HEADER_BYTES];
  // The RIFF size already counts the TIME chunk that is to follow the data: 36 header bytes behind
  // the size field, 84 for the chunk and 6000 of data make 6120. A frame is 2 channels x 3 bytes =
  // 6 bytes, which gives the block align and, times 22123, the byte rate.
  BuildRecordingHeader(header, RecordingFormat{2, 22123, 3}, 6000);
  const std::string expected = "RIFF" + Le32(6000 + 36 + 84) + "WAVE" + "fmt " + Le32(16) + Le16(1) +
                               Le16(2) + Le32(22123) + Le32(6 * 22123) + Le16(6) + Le16(24) +
                               "data" + Le32(6000);
  ASSERT_EQ(expected.size(), 44u);
  EXPECT_EQ(std::vector<uint8_t>(header, header + 44), Bytes(expected));
}

TEST(InesRecordingChunks, HeaderFieldsOfOtherFormats) {
  struct Case {
    RecordingFormat Format;
    uint32_t DataBytes;
  };
  // The cases cover a file without data, whose RIFF size is 120, an odd data size, which is not
  // rounded up (12345 gives 12465), and wide frames: 8 channels x 4 bytes = 32 bytes, or 2500000
  // bytes per second at 78125 Hz.
  for (Case c : {Case{{1, 44247, 2}, 0}, Case{{1, 8000, 1}, 12345}, Case{{8, 78125, 4}, 3200000}}) {
    uint8_t h[RECORDING_HEADER_BYTES];
    BuildRecordingHeader(h, c.Format, c.DataBytes);
    uint32_t riff, rate, byteRate, data;
    uint16_t tag, channels, align, bits;
    // The fields are copied out of the byte array instead of being read through a cast pointer,
    // which could break alignment and aliasing rules. The values come out right on a little-endian
    // machine.
    std::memcpy(&riff, h + 4, 4);
    std::memcpy(&tag, h + 20, 2);
    std::memcpy(&channels, h + 22, 2);
    std::memcpy(&rate, h + 24, 4);
    std::memcpy(&byteRate, h + 28, 4);
    std::memcpy(&align, h + 32, 2);
    std::memcpy(&bits, h + 34, 2);
    std::memcpy(&data, h + 40, 4);
    EXPECT_EQ(riff, c.DataBytes + 120);
    // Format tag 1 is integer PCM; it stays 1 for 32-bit samples too.
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(channels, c.Format.Channels);
    EXPECT_EQ(rate, static_cast<uint32_t>(c.Format.SampleRate));
    EXPECT_EQ(align, c.Format.Channels * c.Format.BytesPerSample);
    EXPECT_EQ(byteRate, rate * align);
    EXPECT_EQ(bits, 8 * c.Format.BytesPerSample);
    EXPECT_EQ(data, c.DataBytes);
  }
}

TEST(InesRecordingChunks, TimeChunkByteForByte) {
  uint8_t chunk[TIME_CHUNK_BYTES];
  // The fill makes a byte the builder fails to write show up as EE, above all in the zero padding
  // behind the texts.
  std::memset(chunk, 0xEE, sizeof chunk);
  // Each text has 17 characters and is padded with zeros to its 20-byte field. The 64-bit offset
  // is stored low half first, 23456789 and then 1 in hex, followed by the frame count, which makes
  // the 12 bytes of "offs".
  BuildTimeChunk(chunk, "05/03/07 09:35:15", "05/03/07 09:30:00", 0x0000000123456789ull, 1000);
  const std::string zeros3(3, '\0');
  const std::string expected = "TIME" + Le32(76) + "file" + Le32(20) + "05/03/07 09:35:15" + zeros3 +
                               "sess" + Le32(20) + "05/03/07 09:30:00" + zeros3 + "offs" + Le32(12) +
                               Le32(0x23456789) + Le32(0x1) + Le32(1000);
  ASSERT_EQ(expected.size(), 84u);
  EXPECT_EQ(std::vector<uint8_t>(chunk, chunk + 84), Bytes(expected));
  EXPECT_EQ(TIME_CHUNK_HEAD_BYTES, 64) << "written in two parts: up to \"sess\", then \"offs\"";
  EXPECT_EQ(std::memcmp(chunk + TIME_CHUNK_HEAD_BYTES, "offs", 4), 0);
}

TEST(InesRecordingChunks, TimeTextsAreCutAndPadded) {
  uint8_t chunk[TIME_CHUNK_BYTES];
  std::memset(chunk, 0xEE, sizeof chunk);
  // A WAV-file input's first recording has no live start text yet.
  BuildTimeChunk(chunk, "", "0123456789012345678901234", 0, 0);
  // The first text starts at 16, behind the chunk's and its own 8-byte heads; the second at 44,
  // after 20 bytes of text and another head. The explicit length is needed because the fields
  // contain zeros.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk + 16), 20), std::string(20, '\0'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk + 44), 20), "0123456789012345678" + std::string(1, '\0'));
  // Null texts are treated like empty ones. An offset with all bits set must fill both halves
  // without spilling into the frame count behind them.
  BuildTimeChunk(chunk, nullptr, nullptr, ~0ull, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk + 16), 20), std::string(20, '\0'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk + 72), 12), Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le32(7));
}

TEST(InesRecordingChunks, LabelChunkCutsAndPadsTheComment) {
  struct Case {
    std::string Comment, Text;
  };
  const std::string seventy = "Pipistrellus pygmaeus feeding along the hedge, two passes, then quiet.";
  ASSERT_EQ(seventy.size(), 70u);
  const Case cases[] = {
      {seventy, seventy.substr(0, 63)},
      {"Myotis", "Myotis" + std::string(57, ' ')},
      {"", std::string(63, ' ')},
  };
  for (const Case& c : cases) {
    uint8_t chunk[LABEL_CHUNK_BYTES + 1];
    // A guard byte behind the chunk. The text is fixed at 63 characters, cut or filled with
    // blanks, and CR LF makes it 65; with the 8-byte head that is an odd 73, and a write past it
    // would change the guard.
    chunk[LABEL_CHUNK_BYTES] = 0xEE;
    BuildLabelChunk(chunk, c.Comment.c_str());
    EXPECT_EQ(std::vector<uint8_t>(chunk, chunk + LABEL_CHUNK_BYTES), Bytes("LBL " + Le32(65) + c.Text + "\r\n"))
        << c.Comment;
    EXPECT_EQ(chunk[LABEL_CHUNK_BYTES], 0xEE) << "73 bytes, no pad byte";
  }
}

TEST(InesRecordingChunks, RiffSizeGrowsByALabelUpTo4GiB) {
  uint8_t header[RECORDING_HEADER_BYTES];
  BuildRecordingHeader(header, RecordingFormat{1, 22050, 2}, 6000);
  ASSERT_TRUE(GrowRiffSize(header, LABEL_CHUNK_BYTES));
  uint32_t riff;
  std::memcpy(&riff, header + 4, 4);
  EXPECT_EQ(riff, 6000u + 120 + 73);
  // Byte 40 is the low byte of the data size, 112 for 6000. The label lies behind the data, so
  // growing the file by it must not touch that field.
  EXPECT_EQ(header[40], 6000 & 0xFF) << "the data size stays";

  // A file of 2^32 - 1 bytes is the largest that may be: RIFF size 2^32 - 9.
  const uint32_t largest = 0xFFFFFFFFu - 8;
  // Adding 73 to the first value lands exactly on the limit and is accepted; the second would pass
  // it by one, so the call returns false and leaves the header unchanged.
  for (uint32_t before : {largest - 73, largest - 72}) {
    std::memcpy(header + 4, &before, 4);
    const bool fits = before + 73ull <= largest;
    EXPECT_EQ(GrowRiffSize(header, LABEL_CHUNK_BYTES), fits) << before;
    std::memcpy(&riff, header + 4, 4);
    EXPECT_EQ(riff, fits ? before + 73 : before);
  }
}

TEST(InesRecordingChunks, SplitLengthInSamples) {
  struct Case {
    double Rate, Minutes;
    int Channels, BytesPerSample;
    int64_t Samples;
  };
  // Below the cap the length is rate x minutes x 60 x channels: 22050 x 120 x 4 = 10584000. Sample
  // width has no influence there. A negative or NaN input gives 0 and must be caught before
  // conversion, since turning NaN into an integer is undefined.
  const Case cases[] = {
      {22050, 1.0, 1, 2, 1323000},
      {22050, 0.5, 1, 1, 661500},
      {22050, 2.0, 4, 2, 10584000},  // a multichannel file counts the samples of all channels
      {44100, 0.0, 1, 2, 0},         // minutes 0: every block starts a new file
      {44100, -3.0, 1, 2, 0},
      {-1.0, 5.0, 1, 2, 0},
      {std::nan(""), 5.0, 1, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeMaxFileSamples(c.Rate, c.Minutes, c.Channels, c.BytesPerSample, 65536), c.Samples)
        << c.Rate << " " << c.Minutes;
}

TEST(InesRecordingChunks, SplitLengthKeepsTheFileBelow4GiB) {
  // The setting alone would give trunc(rate x minutes x 60) samples, which for ten hours at
  // 500 kHz (1.8e10) overflows 32 bits and makes a file of many GiB whose sizes no longer fit
  // the header. The length is taken in 64 bits and capped so that header, data, the block
  // written before the next split check and the chunks stay below 4 GiB.
  struct Case {
    double Rate, Minutes;
    int Channels, BytesPerSample;
    int64_t ExtraBytes;
  };
  // Each setting asks for more than the cap allows. With 1e300 minutes the product doesn't fit 64
  // bits either, so it has to be limited while it is still a floating-point number.
  const Case cases[] = {
      {500000, 600, 1, 2, 1 << 20},  {625000, 600, 8, 4, 4 << 20}, {8000, 1e6, 1, 1, 4096},
      {500000, 1e300, 1, 3, 0},      {192000, 400, 2, 2, 1 << 16},
  };
  for (const Case& c : cases) {
    const int64_t samples = ComputeMaxFileSamples(c.Rate, c.Minutes, c.Channels, c.BytesPerSample, c.ExtraBytes);
    const uint64_t fileBytes = RECORDING_HEADER_BYTES + static_cast<uint64_t>(samples) * c.BytesPerSample +
                               c.ExtraBytes + TIME_CHUNK_BYTES;
    // The reserve already includes the TIME chunk, so that chunk is taken off again to avoid
    // counting it twice.
    EXPECT_LE(fileBytes + RECORDING_CHUNK_RESERVE - TIME_CHUNK_BYTES, RECORDING_SIZE_LIMIT) << c.Rate;
    // One more sample would cross the limit. The cap is thus counted in single samples, not in
    // frames of all channels.
    EXPECT_GT(fileBytes + RECORDING_CHUNK_RESERVE - TIME_CHUNK_BYTES + c.BytesPerSample, RECORDING_SIZE_LIMIT)
        << "the cap is the largest that fits, " << c.Rate;
  }
  // Exactly: (2^32 - 1 - 44 - reserve - extra) / bytes per sample.
  EXPECT_EQ(ComputeMaxFileSamples(500000, 600, 1, 2, 1 << 20), (4294967295ll - 44 - (1 << 20) - (1 << 20)) / 2);
  // Below the cap the setting holds, also past the 31 bits of a signed count: 2^31 samples.
  EXPECT_EQ(ComputeMaxFileSamples(2147483648.0 / 60, 1, 1, 1, 0), 2147483648ll);
}

TEST(InesRecordingChunks, FileNames) {
  struct Case {
    bool DateTime, Track;
    // Digits is a minimum width: 7 with five digits gives 00007, while 1234 with three keeps all
    // four. The blank before the number appears when a date precedes it. The time is written with
    // underscores because Windows file names can't contain colons.
    int Digits;
    int32_t Number;
    const char* Name;
  };
  const Case cases[] = {
      {true, true, 7, 42, "T2007-05-03 09_35_15 0000042.WAV"},
      {true, false, 7, 42, "T2007-05-03 09_35_15.WAV"},
      {false, true, 3, 1234, "T1234.WAV"},
      {false, true, 5, 7, "T00007.WAV"},
      {false, true, 0, 0, "T0.WAV"},
      {false, false, 7, 42, "T.WAV"},
  };
  for (const Case& c : cases) {
    WavFileNameParts parts;
    parts.BaseDirectory = "C:\\Data\\";
    parts.ChannelName = "bat2";
    parts.Prefix = "T";
    parts.DateTime = c.DateTime;
    parts.Track = c.Track;
    parts.Digits = c.Digits;
    parts.FileNumber = c.Number;
    parts.Now = {2007, 5, 3, 9, 35, 15};
    size_t offset = 0;
    const std::string path = BuildWavFileName(parts, &offset);
    EXPECT_EQ(path, std::string("C:\\Data\\bat2\\") + c.Name);
    // The offset is where the file name begins behind the channel's folder, 13 characters in for
    // this path.
    EXPECT_EQ(offset, std::strlen("C:\\Data\\bat2\\"));
  }
  // Prefix and Track keep their defaults here, which add nothing to the name, and the offset
  // argument may be left out.
  WavFileNameParts late;
  late.BaseDirectory = "D:\\";
  late.ChannelName = "mic";
  late.DateTime = true;
  late.Now = {2010, 12, 31, 23, 59, 9};
  EXPECT_EQ(BuildWavFileName(late), "D:\\mic\\2010-12-31 23_59_09.WAV");
}

}  // namespace
