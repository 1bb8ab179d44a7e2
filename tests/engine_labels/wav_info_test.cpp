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
// fmt payload: PCM, channels, rate, block align.
std::string Fmt(uint16_t channels, uint32_t rate, uint16_t blockAlign) {
  std::string p(16, 0);
  p[0] = 1;
  p[2] = static_cast<char>(channels);
  p.replace(4, 4, Le32(rate));
  p[12] = static_cast<char>(blockAlign);
  p[14] = 16;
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
      {"no data", Riff(Chunk("fmt ", Fmt(1, 8000, 1))), 0, 1, 8000, 1, 1, -1},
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
    if (c.ok) EXPECT_EQ(data, c.data);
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
