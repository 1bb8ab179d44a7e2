// WAV headers: where the format is found, which formats are accepted, and the data size
// clipped to the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "legacy/engine/wav_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The helpers append little-endian fields to byte vectors, wrap them as chunks and join the chunks
// into a RIFF file. The fixture writes each file to the temporary folder, because the readers take
// a path, and removes it after the test. The tests then compare the rate, sample width, channel
// count and data position with what was built in. Sizes and format fields can be set to contradict
// each other, which yields the files that must be refused or clipped.
void Put16(Bytes& bytes, uint32_t value) {
  bytes.push_back(value & 0xFF);
  bytes.push_back(value >> 8 & 0xFF);
}
// The lower half goes first, so the four bytes end up in little-endian order.
void Put32(Bytes& bytes, uint32_t value) {
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}
// The size is separate from the body so that a chunk can claim more than it holds. No pad byte is
// added, though RIFF aligns chunks to even offsets, so bodies must have an even length. The id
// needs four characters, hence the blank in "fmt ".
void PutChunk(Bytes& bytes, const char* id, const Bytes& body, uint32_t size) {
  bytes.insert(bytes.end(), id, id + 4);
  Put32(bytes, size);
  bytes.insert(bytes.end(), body.begin(), body.end());
}
void PutChunk(Bytes& bytes, const char* id, const Bytes& body) {
  PutChunk(bytes, id, body, static_cast<uint32_t>(body.size()));
}

// The tables fill these fields by position, so their order matters. BlockAlign isn't derived from
// Channels and Bits, which lets a case make them disagree.
struct FormatFields {
  uint16_t Tag = 1;
  uint16_t Channels = 2;
  uint32_t Rate = 44100;
  uint16_t BlockAlign = 4;
  uint16_t Bits = 16;
  bool ExtensiblePcm = true;  // the sub-format of an extensible format
};

Bytes FormatBody(const FormatFields& f) {
  Bytes body;
  Put16(body, f.Tag);
  Put16(body, f.Channels);
  Put32(body, f.Rate);
  Put32(body, f.Rate * f.BlockAlign);
  Put16(body, f.BlockAlign);
  Put16(body, f.Bits);
  // An extensible format adds a 2-byte length and the 22 bytes it announces: 2 for the valid bits,
  // 4 for the channel mask and 16 for the sub-format. The body grows from 16 to 40 bytes.
  if (f.Tag == 0xFFFE) {
    Put16(body, 22);
    Put16(body, f.Bits);
    Put32(body, 0);
    const uint8_t guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), guid, guid + 16);
    // This is the first of the 16 bytes just appended; the tag 0xFFFE stays, so a reader has to
    // look into the sub-format to tell the two apart.
    if (!f.ExtensiblePcm) body[body.size() - 16] = 3;  // IEEE float
  }
  return body;
}

// The chunks come with their headers already in place. The RIFF size counts them plus the 4 bytes
// of "WAVE", but not the first 8 bytes of the file.
Bytes RiffFile(const std::vector<Bytes>& chunks) {
  Bytes all;
  for (const Bytes& chunk : chunks) all.insert(all.end(), chunk.begin(), chunk.end());
  Bytes file = {'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(all.size() + 4));
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  file.insert(file.end(), all.begin(), all.end());
  return file;
}

Bytes Chunk(const char* id, const Bytes& body) {
  Bytes chunk;
  PutChunk(chunk, id, body);
  return chunk;
}

class WavFormatTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    // The counter lives across tests, so each file written in this process gets its own name, even
    // when one test writes several.
    static int count;
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("ines_wav_format_" + std::to_string(++count) + ".wav");
    // Text mode on Windows would put a carriage return before every byte 0x0A and shift all that
    // follows.
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    paths_.push_back(path);
    return path.string();
  }
  // This also runs after a failed ASSERT, so no file is left behind by an aborted test.
  void TearDown() override {
    for (const auto& path : paths_) std::filesystem::remove(path);
  }
  std::vector<std::filesystem::path> paths_;
};

TEST_F(WavFormatTest, FindsTheFormatBehindOtherChunks) {
  const Bytes samples(400, 0);
  FormatFields format;
  format.Channels = 3;
  format.Rate = 250000;
  format.BlockAlign = 6;
  const std::string path = Write(RiffFile({Chunk("LIST", Bytes(26, 'x')), Chunk("fmt ", FormatBody(format)),
                                           Chunk("data", samples)}));
  int32_t rate = 0, bytes = 0, channels = 0;
  ASSERT_TRUE(ReadWavFormatInfo(path.c_str(), &rate, &bytes, &channels));
  EXPECT_EQ(rate, 250000);
  // Six bytes per block over three channels make two bytes per sample.
  EXPECT_EQ(bytes, 2);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(GetWavChannelCount(path.c_str()), 3);
  WavHeaderInfo info;
  ASSERT_TRUE(ReadWavHeaderInfo(path.c_str(), &info));
  // The offset is that of the first sample: 12 bytes of RIFF header, 8 + 26 for LIST, 8 + 16 for
  // the format and 8 for the data chunk's own header, together 78.
  EXPECT_EQ(info.DataOffset, 12 + 34 + 24 + 8);
  EXPECT_EQ(info.DataBytes, 400);
}

// The block align must equal channels times bytes per sample: 24-bit stereo needs 2 * 3 = 6, while
// 6 with 16-bit stereo is refused. Five bytes per sample agree with their 40 bits and are still
// refused, as the width itself isn't supported.
TEST_F(WavFormatTest, AcceptsOnlyPcmWithAFittingBlockAlign) {
  const struct {
    const char* What;
    FormatFields Format;
    bool Accepted;
    int32_t BytesPerSample;
  } cases[] = {
      {"16-bit stereo", {1, 2, 44100, 4, 16, true}, true, 2},
      {"8-bit mono", {1, 1, 8000, 1, 8, true}, true, 1},
      {"24-bit extensible", {0xFFFE, 2, 96000, 6, 24, true}, true, 3},
      {"32-bit extensible, 8 channels", {0xFFFE, 8, 192000, 32, 32, true}, true, 4},
      {"extensible float", {0xFFFE, 2, 48000, 8, 32, false}, false, 0},
      {"float", {3, 2, 48000, 8, 32, true}, false, 0},
      {"no channels", {1, 0, 44100, 0, 16, true}, false, 0},
      {"5 bytes per sample", {1, 1, 44100, 5, 40, true}, false, 0},
      {"block align of another width", {1, 2, 44100, 6, 16, true}, false, 0},
      {"zero rate", {1, 1, 0, 2, 16, true}, false, 0},
  };
  for (const auto& c : cases) {
    const std::string path = Write(RiffFile({Chunk("fmt ", FormatBody(c.Format)), Chunk("data", Bytes(64, 0))}));
    int32_t rate = -1, bytes = -1, channels = -1;
    EXPECT_EQ(ReadWavFormatInfo(path.c_str(), &rate, &bytes, &channels), c.Accepted) << c.What;
    if (c.Accepted) {
      EXPECT_EQ(bytes, c.BytesPerSample) << c.What;
      EXPECT_EQ(rate, static_cast<int32_t>(c.Format.Rate)) << c.What;
    } else {
      // A refused file reports two channels whatever its header says, as the mono case with 5
      // bytes per sample shows. Callers can't tell this from a real stereo file.
      EXPECT_EQ(GetWavChannelCount(path.c_str()), 2) << c.What;
    }
  }
}

TEST_F(WavFormatTest, RefusesFilesWithoutRiffOrFormat) {
  FormatFields format;
  Bytes notRiff = RiffFile({Chunk("fmt ", FormatBody(format)), Chunk("data", Bytes(64, 0))});
  notRiff[0] = 'X';
  std::vector<Bytes> manyChunks;
  // Ten chunks ahead make the format the 11th, one beyond the search. Leaving out the first of
  // them below makes it the 10th, which is still found.
  for (int i = 0; i < 10; ++i) manyChunks.push_back(Chunk("junk", Bytes(4, 0)));
  manyChunks.push_back(Chunk("fmt ", FormatBody(format)));
  std::vector<Bytes> tenthChunk(manyChunks.begin() + 1, manyChunks.end());
  const struct {
    const char* What;
    Bytes File;
    bool Accepted;
  } cases[] = {
      {"no RIFF", notRiff, false},
      {"format as the 11th chunk", RiffFile(manyChunks), false},
      {"format as the 10th chunk", RiffFile(tenthChunk), true},
      {"short format chunk", RiffFile({Chunk("fmt ", Bytes(12, 1)), Chunk("data", Bytes(40, 0))}), false},
      {"shorter than a header", Bytes(30, 'R'), false},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.File);
    // Left unset because only the answer is compared; refused files promise nothing about these
    // values.
    int32_t rate, bytes, channels;
    EXPECT_EQ(ReadWavFormatInfo(path.c_str(), &rate, &bytes, &channels), c.Accepted) << c.What;
  }
  int32_t rate, bytes, channels;
  EXPECT_FALSE(ReadWavFormatInfo("no such file.wav", &rate, &bytes, &channels));
  // A missing file gets the same fallback of two channels as an unsupported format.
  EXPECT_EQ(GetWavChannelCount("no such file.wav"), 2);
}

TEST_F(WavFormatTest, DataSizeIsClippedToTheFile) {
  FormatFields format;
  Bytes data;
  // Only this chunk's size is wrong: the RIFF size is computed from the bytes present. The claimed
  // 1,000,000 must come down to the 100 that follow the header.
  PutChunk(data, "data", Bytes(100, 7), 1000000);  // a truncated recording
  const std::string path = Write(RiffFile({Chunk("fmt ", FormatBody(format)), data}));
  WavHeaderInfo info;
  ASSERT_TRUE(ReadWavHeaderInfo(path.c_str(), &info));
  EXPECT_EQ(info.DataBytes, 100);
  // Without a data chunk the format still reads.
  const std::string formatOnly = Write(RiffFile({Chunk("fmt ", FormatBody(format)), Chunk("LIST", Bytes(20, 0))}));
  // The same info is used again and still holds the offset of the first file, so -1 must have been
  // set by this call. A true result therefore doesn't promise samples; a caller has to check
  // DataOffset.
  ASSERT_TRUE(ReadWavHeaderInfo(formatOnly.c_str(), &info));
  EXPECT_EQ(info.DataOffset, -1);
}

}  // namespace
