/*
 * Checks how a channel's recording number is kept in a small text file: where the file lies, what
 * a save writes, and what a load returns and leaves in gConfig.FileNumber. The tests work on the
 * global settings, which the fixture copies, points at the temp folder with the numbers at zero,
 * and puts back afterwards. The channel argument counts from zero while the names set up here
 * count from one, so channel 1 uses filenumber_ch2.txt.
 */
#include "engine/file_numbers.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"

namespace {

// Recordings of channel c go straight into the temp folder as "<name>.wav".
class FileNumberTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    savedNames_ = gFileNameSettings;
    std::memset(&gFileNameSettings, 0, sizeof gFileNameSettings);
    gFileNameSettings.channelname = 1;
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", FolderText().c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
      gConfig.FileNumber[c] = 0;
    }
  }
  void TearDown() override {
    gConfig = *savedConfig_;
    gFileNameSettings = savedNames_;
    TempFolderTest::TearDown();
  }
  std::unique_ptr<Configuration> savedConfig_;
  FileNameSettings savedNames_;
};

TEST_F(FileNumberTest, PathIsTheRecordingFolderWithTheChannelNameWhenNamesCarryIt) {
  char path[FILE_NUMBER_PATH_SIZE];
  std::strcpy(gConfig.BaseDirectory, "C:\\Data\\");
  BuildFileNumberPath(2, path);
  EXPECT_STREQ(path, "C:\\Data\\filenumber_ch3.txt");
  // Without channel names in file names the recordings go into a channel folder.
  gFileNameSettings.channelname = 0;
  BuildFileNumberPath(2, path);
  EXPECT_STREQ(path, "C:\\Data\\ch3\\filenumber.txt");
}

TEST_F(FileNumberTest, SavedNumberLoadsBack) {
  gConfig.FileNumber[1] = 17;
  ASSERT_EQ(SaveFileNumber(1), 1);
  // The number is followed by one blank.
  EXPECT_EQ(ReadFile(PathOf("filenumber_ch2.txt")), "17 ");
  gConfig.FileNumber[1] = 3;
  EXPECT_EQ(LoadFileNumber(1), 17);
  EXPECT_EQ(gConfig.FileNumber[1], 17);
  // Saving replaces a longer old text.
  gConfig.FileNumber[1] = 5;
  ASSERT_EQ(SaveFileNumber(1), 1);
  // "17 " is three bytes and "5 " only two, so a save that did not cut the old file would leave an
  // extra blank behind.
  EXPECT_EQ(ReadFile(PathOf("filenumber_ch2.txt")), "5 ");
}

TEST_F(FileNumberTest, FilesThatHoldNoNumberKeepTheNumber) {
  struct Case {
    const char* name;
    const char* contents;  // null: no file
    int32_t loaded;        // what LoadFileNumber returns
    int32_t kept;          // FileNumber afterwards
  } cases[] = {
      {"missing", nullptr, -1, 42},
      {"empty", "", -1, 42},
      {"garbled", "abc 12", -1, 42},
      {"blanks only", "   \r\n", -1, 42},
      {"number then junk", "17 xyz", 17, 17},
      {"leading blanks", "  8\r\n", 8, 8},
      {"negative", "-3 ", -3, -3},
      {"hex as %i reads it", "0x11 ", 17, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("filenumber_ch1.txt");
    // Removed first so that "missing" really has no file and no case reads what the one before it
    // wrote.
    std::remove(path.c_str());
    if (c.contents) WriteFile(path, c.contents);
    // None of the files holds 42, so a number that was kept can be told from one that was loaded.
    gConfig.FileNumber[0] = 42;
    EXPECT_EQ(LoadFileNumber(0), c.loaded);
    EXPECT_EQ(gConfig.FileNumber[0], c.kept);
  }
}

TEST_F(FileNumberTest, LongFileReadsOnlyItsStart) {
  WriteFile(PathOf("filenumber_ch1.txt"), "123" + std::string(5000, '9'));
  gConfig.FileNumber[0] = 0;
  // The first 2048 bytes are one number too large for an int: whatever sscanf makes of it,
  // loading must not crash or read past the buffer.
  LoadFileNumber(0);
  // Here the 7 lies behind 3000 blanks, beyond the bytes read, so the load sees blanks only and
  // keeps the 4.
  WriteFile(PathOf("filenumber_ch1.txt"), std::string(3000, ' ') + "7");
  gConfig.FileNumber[0] = 4;
  EXPECT_EQ(LoadFileNumber(0), -1);
  EXPECT_EQ(gConfig.FileNumber[0], 4);
}

TEST_F(FileNumberTest, UnwritableFolderFails) {
  // The temp folder's last character is its separator; it closes the name of a folder that was not
  // made, so the save has nowhere to put its file. Channels -1 and CHANNEL_COUNT lie just outside
  // the valid range.
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s",
                (FolderText() + "missing" + std::string(1, FolderText().back())).c_str());
  EXPECT_EQ(SaveFileNumber(0), 0);
  EXPECT_EQ(SaveFileNumber(-1), 0);
  EXPECT_EQ(SaveFileNumber(CHANNEL_COUNT), 0);
  EXPECT_EQ(LoadFileNumber(CHANNEL_COUNT), -1);
}

}  // namespace
