// The "GPS " chunk behind a recording's data: the four position texts of the recording's start
// as sub-chunks, an even size (the elevation text gives up a character), the RIFF size grown.
#include <cstring>
#include <string>

#include "engine/recording_io.h"
#include "engine/wav_recording.h"
#include "tests/field_gps/gps_fixture.h"

namespace {

// The folder is a member because the base is already GpsTest. It is made after the GPS state is
// saved and removed before that state is put back.
class GpsChunkTest : public GpsTest {
 protected:
  void SetUp() override {
    GpsTest::SetUp();
    folder_.Make();
  }
  void TearDown() override {
    folder_.Remove();
    GpsTest::TearDown();
  }
  GpsTestFolder folder_;
};

// Each cast keeps the lowest byte of its shift, so 52 gives the bytes 52, 0, 0, 0. The braced list
// keeps zero bytes that a C string would end at.
std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

TEST_F(GpsChunkTest, SubChunksAndAnEvenSize) {
  const struct {
    const char *lat, *lon, *ele, *time;
    const char* keptEle;
    // Counts four sub-chunk headers of 8 bytes plus the texts: in the second row 47 characters
    // become 46, and 32 + 46 = 78.
    uint32_t size;
  } cases[] = {
      // 4 + 5 + 4 + 8 = 21 characters: the elevation loses one, the chunk holds 52 bytes.
      {"1.25", "-2.50", "35.0", "12:00:00", "35.", 52},
      {"59.334591", "18.063240", "28.500000", "2026-05-01T10:00:00Z", "28.50000", 78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lat);
    std::snprintf(gGpsState.ChunkLatitude, sizeof gGpsState.ChunkLatitude, "%s", c.lat);
    std::snprintf(gGpsState.ChunkLongitude, sizeof gGpsState.ChunkLongitude, "%s", c.lon);
    std::snprintf(gGpsState.ChunkElevation, sizeof gGpsState.ChunkElevation, "%s", c.ele);
    std::snprintf(gGpsState.ChunkTime, sizeof gGpsState.ChunkTime, "%s", c.time);
    const std::string path = folder_.PathOf("chunk.wav");
    // A 44-byte header with filler for the format fields, then 4 data bytes; the RIFF size 40 is
    // the file's 48 bytes less 8.
    const std::string header = "RIFF" + Le32(36 + 4) + "WAVEfmt " + std::string(20, 'f') + "data" + Le32(4) + "abcd";
    GpsTestFolder::WriteFile(path, header);
    void* file = OpenRecordingFile(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(AppendGpsChunk(0, file), 1);
    CloseRecordingFile(file);
    const std::string ele = c.keptEle;
    const std::string chunk = "GPS " + Le32(c.size) + "lat " + Le32(static_cast<uint32_t>(std::strlen(c.lat))) + c.lat +
                              "lon " + Le32(static_cast<uint32_t>(std::strlen(c.lon))) + c.lon + "ele " +
                              Le32(static_cast<uint32_t>(ele.size())) + ele + "time" +
                              Le32(static_cast<uint32_t>(std::strlen(c.time))) + c.time;
    // RIFF grows by the chunk's own 8-byte header too: 40 + 8 + 52 = 100 in the first row.
    const std::string expected = "RIFF" + Le32(36 + 4 + 8 + c.size) + header.substr(8) + chunk;
    EXPECT_EQ(GpsTestFolder::ReadFile(path), expected);
    // The cut shows in the shared state as well, not just in the file.
    EXPECT_STREQ(gGpsState.ChunkElevation, c.keptEle);
  }
}

}  // namespace
