/*
 * Checks how free disk space turns into a remaining recording time, and how free space itself is
 * read. The fixture puts FakeDisk into the global query pointer and describes device 0 as 48000
 * samples a second of two bytes, so a test picks a byte count and knows the seconds that must come
 * out. The last test calls the real query on the temporary folder instead. Globals are saved in
 * SetUp and put back in TearDown, because other tests share them.
 */
#include "settings/disk_space.h"

#include <cstring>
#include <string>

#include "engine/device_state.h"
#include "engine/recording_time_left.h"
#include "settings/configuration.h"
#include "tests/paths/temp_folder.h"

namespace {

// A negative value plays the failed query, as QueryFreeDiskBytes reports one.
double gFakeFreeBytes;
double FakeDisk(const char*) { return gFakeFreeBytes; }

class DiskSpaceTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedQuery_ = gFreeDiskBytesQuery;
    savedDevice_ = gDeviceStates[0];
    savedRate_ = gConfig.SampleRate[2];
    savedBase_ = gConfig.BaseDirectory;
    gFreeDiskBytesQuery = FakeDisk;
    // Device 0 finds its sample rate through this slot, so slot and rate entry must both say 2.
    gDeviceStates[0].ConfigSlot = 2;
    gDeviceStates[0].BytesPerSample = 2;
    gConfig.SampleRate[2] = 48000;
  }
  void TearDown() override {
    gFreeDiskBytesQuery = savedQuery_;
    gDeviceStates[0] = savedDevice_;
    gConfig.SampleRate[2] = savedRate_;
    std::strcpy(gConfig.BaseDirectory, savedBase_.c_str());
    TempFolderTest::TearDown();
  }
  static std::string Remaining(int withHours, int* result) {
    // The preset text shows whether the formatter wrote anything; on failure it must leave the
    // buffer alone.
    char text[64] = "untouched";
    *result = FormatRemainingRecordingTime(text, withHours);
    return text;
  }

 private:
  FreeDiskBytesQuery savedQuery_ = nullptr;
  DeviceState savedDevice_{};
  int32_t savedRate_ = 0;
  std::string savedBase_;
};

TEST_F(DiskSpaceTest, RemainingTimeIsWhatOneChannelOfTheFirstDeviceCanStillRecord) {
  struct Case {
    const char* what;
    double bytes;
    uint8_t bytesPerSample;
    int withHours;
    int result;
    const char* text;
  } cases[] = {
      {"an hour and more", 48000.0 * 2 * 3725, 2, 1, 1, "01:02:05"},
      {"an hour and more, hours only when needed", 48000.0 * 2 * 3725, 2, 0, 1, "1:02:05"},
      {"a fraction of a second is cut", 48000.0 * 2 * 65.75, 2, 1, 1, "00:01:05"},
      {"24-bit samples", 48000.0 * 3 * 600, 3, 1, 1, "00:10:00"},
      {"no sample width counts as two bytes", 48000.0 * 2 * 600, 0, 1, 1, "00:10:00"},
      {"a full disk", 0.0, 2, 1, 1, "00:00:00"},
      {"the base directory cannot be made", -1.0, 2, 1, 0, "untouched"},
  };
  // Bytes divided by rate times sample width give seconds: 48000 * 2 * 3725 bytes last 3725 s,
  // which is 1 h, 2 min and 5 s.
  for (const Case& c : cases) {
    gFakeFreeBytes = c.bytes;
    gDeviceStates[0].BytesPerSample = c.bytesPerSample;
    int result = -1;
    EXPECT_EQ(Remaining(c.withHours, &result), c.text) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
}

TEST_F(DiskSpaceTest, NoTimeWithoutAValidFirstDevice) {
  gFakeFreeBytes = 1e9;
  int result = -1;
  gDeviceStates[0].ConfigSlot = 8;
  EXPECT_EQ(Remaining(1, &result), "untouched");
  EXPECT_EQ(result, 0);
  // Back to a valid slot, so that the zero rate alone causes the second refusal.
  gDeviceStates[0].ConfigSlot = 2;
  gConfig.SampleRate[2] = 0;
  EXPECT_EQ(Remaining(1, &result), "untouched");
  EXPECT_EQ(result, 0);
}

TEST_F(DiskSpaceTest, FreeBytesAreNeverNegative) {
  gFakeFreeBytes = -1.0;
  EXPECT_EQ(GetFreeDiskBytes(), 0.0);
  gFakeFreeBytes = 5e6;
  EXPECT_EQ(GetFreeDiskBytes(), 5e6);
}

TEST_F(DiskSpaceTest, TheLibraryQueryMakesTheLastLevelOnly) {
  const std::string base = PathOf("records") + std::string(1, std::filesystem::path::preferred_separator);
  EXPECT_GT(QueryFreeDiskBytes(base.c_str()), 0.0);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("records")));
  // Two levels are missing here, so the query must fail and leave no half-made path behind.
  const std::string deep = PathOf("missing") + "/deeper/";
  EXPECT_LT(QueryFreeDiskBytes(deep.c_str()), 0.0);
  EXPECT_FALSE(Exists(PathOf("missing")));
}

}  // namespace
