// Reading an existing WAV file's format and "TIME" chunk from files laid out by hand.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/wav_reading.h"
#include "tests/paths/temp_folder.h"

namespace {

std::string Le32(uint32_t v) {
  std::string s(4, 0);
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
std::string Chunk(const char* id, const std::string& payload) {
  return std::string(id, 4) + Le32(static_cast<uint32_t>(payload.size())) + payload;
}
// fmt payload: format tag, channels, rate, block align.
std::string Fmt(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t tag = 1) {
  std::string p(16, 0);
  p[0] = static_cast<char>(tag);
  p[1] = static_cast<char>(tag >> 8);
  p[2] = static_cast<char>(channels);
  p.replace(4, 4, Le32(rate));
  p[12] = static_cast<char>(blockAlign);
  p[14] = static_cast<char>(8 * blockAlign / channels);
  return p;
}
// The extensible form (tag 0xFFFE, 40 bytes) with the sub-format whose code is `subFormat`.
std::string ExtensibleFmt(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t subFormat) {
  std::string p = Fmt(channels, rate, blockAlign, 0xFFFE);
  p += std::string("\x16\x00", 2);                         // extra size 22
  p += std::string(2, 0) + Le32(0);                        // valid bits, channel mask
  p += std::string(1, static_cast<char>(subFormat)) + std::string(1, 0);
  p += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  return p;
}
std::string Riff(const std::string& chunks) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

using WavInfoTest = TempFolderTest;

TEST_F(WavInfoTest, FormatAndDataAreFoundBehindOtherChunks) {
  struct Case {
    const char* name;
    std::string bytes;
    int ok;          // with the data size asked
    int okNoData;    // without it
    int32_t rate, bytesPerSample, channels;
    int64_t data;
  } cases[] = {
      {"plain", Riff(Chunk("fmt ", Fmt(2, 48000, 4)) + Chunk("data", std::string(8, 1))), 1, 1, 48000, 2, 2, 8},
      // An odd chunk before "data" is padded; the data walk steps over the pad byte.
      {"odd chunk first", Riff(Chunk("fmt ", Fmt(1, 250000, 2)) + Chunk("LIST", "abc") + std::string(1, 0) +
                               Chunk("data", std::string(6, 1))),
       1, 1, 250000, 2, 1, 6},
      {"list before fmt", Riff(Chunk("LIST", "abcd") + Chunk("fmt ", Fmt(4, 96000, 12)) + Chunk("data", "")),
       1, 1, 96000, 3, 4, 0},
      // An odd chunk before "fmt " is padded too; an unpadded walk lands one byte short of
      // "fmt " and takes the file for unreadable (mono, 16 bits, 22050 Hz at the start).
      {"odd chunk before fmt", Riff(Chunk("LIST", "abcde") + std::string(1, 0) + Chunk("fmt ", Fmt(2, 192000, 4)) +
                                    Chunk("data", std::string(16, 1))),
       1, 1, 192000, 2, 2, 16},
      // Cut short while recording: the whole frames that are there (3 of 4 bytes per frame
      // of the fourth frame are lost), the size field saying more.
      {"data cut short", Riff(Chunk("fmt ", Fmt(2, 44100, 4)) + Chunk("data", std::string(40, 1))).substr(0, 44 + 15),
       1, 1, 44100, 2, 2, 12},
      {"data size never filled in", Riff(Chunk("fmt ", Fmt(1, 8000, 2)) + "data" + Le32(0xFFFFFFFFu) + std::string(9, 1)),
       1, 1, 8000, 2, 1, 8},
      {"extensible PCM", Riff(Chunk("fmt ", ExtensibleFmt(3, 96000, 9, 1)) + Chunk("data", std::string(18, 1))),
       1, 1, 96000, 3, 3, 18},
      // Samples that are not integer PCM would be taken for integers and sound as noise.
      {"float", Riff(Chunk("fmt ", Fmt(1, 48000, 4, 3)) + Chunk("data", std::string(16, 1))), 0, 0, 0, 0, 0, -1},
      {"A-law", Riff(Chunk("fmt ", Fmt(1, 8000, 1, 6)) + Chunk("data", std::string(16, 1))), 0, 0, 0, 0, 0, -1},
      {"mu-law", Riff(Chunk("fmt ", Fmt(2, 8000, 2, 7)) + Chunk("data", std::string(16, 1))), 0, 0, 0, 0, 0, -1},
      {"extensible float", Riff(Chunk("fmt ", ExtensibleFmt(2, 48000, 8, 3)) + Chunk("data", std::string(16, 1))),
       0, 0, 0, 0, 0, -1},
      // The format alone used to be enough without the data size asked; the one header walk
      // of playback and file inputs needs the samples too, so a file without them is refused
      // alike everywhere instead of being listed and then failing at the start.
      {"no data", Riff(Chunk("fmt ", Fmt(1, 8000, 1)) + Chunk("LIST", "abcd")), 0, 0, 0, 0, 0, -1},
      {"no fmt", Riff(Chunk("data", "ab")), 0, 0, 0, 0, 0, -1},
      {"not riff", "RIFX" + Riff(Chunk("fmt ", Fmt(1, 8000, 1))).substr(4), 0, 0, 0, 0, 0, -1},
      {"truncated", Riff(Chunk("fmt ", Fmt(1, 8000, 1))).substr(0, 30), 0, 0, 0, 0, 0, -1},
      {"empty", "", 0, 0, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("in.wav");
    WriteFile(path, c.bytes);
    int32_t rate = 0, bytes = 0, channels = 0;
    int64_t data = -1;
    EXPECT_EQ(ReadWavFormatInfo(path.c_str(), &rate, &bytes, &channels, &data), c.ok);
    if (c.ok) {
      EXPECT_EQ(data, c.data);
    }
    EXPECT_EQ(ReadWavFormatInfo(path.c_str(), &rate, &bytes, &channels, nullptr), c.okNoData);
    if (c.okNoData) {
      EXPECT_EQ(rate, c.rate);
      EXPECT_EQ(bytes, c.bytesPerSample);
      EXPECT_EQ(channels, c.channels);
    }
  }
}

TEST_F(WavInfoTest, TimeChunkIsCutTo60BytesAndTheWalkGoesOn) {
  const std::string time84(84, 't');
  const std::string path = PathOf("rec.wav");
  const std::string fmtData = Chunk("fmt ", Fmt(1, 8000, 2)) + Chunk("data", std::string(10, 0));
  WriteFile(path, Riff(fmtData + Chunk("TIME", time84) + Chunk("SPL ", std::string(8, 's'))));
  char buffer[128];
  std::memset(buffer, 'z', sizeof buffer);
  ASSERT_EQ(ReadWavTimeChunk(path.c_str(), buffer), 1);
  EXPECT_EQ(std::string(buffer, 68), "TIME" + Le32(84) + std::string(60, 't'));
  EXPECT_EQ(buffer[68], '\0');
  EXPECT_EQ(buffer[69], 'z');

  // A short chunk is copied whole; a later "TIME" chunk is the one kept.
  WriteFile(path, Riff(fmtData + Chunk("TIME", time84) + Chunk("TIME", "late")));
  ASSERT_EQ(ReadWavTimeChunk(path.c_str(), buffer), 1);
  EXPECT_EQ(std::string(buffer, 13), "TIME" + Le32(4) + "late" + std::string(1, '\0'));

  // Without one the buffer is left alone.
  WriteFile(path, Riff(fmtData));
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(ReadWavTimeChunk(path.c_str(), buffer), 0);
  EXPECT_EQ(buffer[0], 'z');
}

}  // namespace
