/*
 * Tests two readers: one that judges a file by its first four bytes, and one that turns the last
 * entry of playback.log into a piece of text such as "call 060411". The log is looked up in the
 * global user data folder, so the second fixture points that folder at a temporary one. LastEntry
 * writes a log and returns what is read from it.
 */
#include "common/file_reading.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/folder_paths.h"
#include "temp_folder.h"

using FileReadingTest = TempFolderTest;

TEST_F(FileReadingTest, IsRiffFileReadsTheFirstFourBytes) {
  const struct {
    const char* bytes;
    // Given apart from the text, as the first case holds zero bytes that would end a C string.
    size_t size;
    int riff;
  } cases[] = {
      {"RIFF\x24\0\0\0WAVE", 12, 1}, {"RIFF", 4, 1}, {"RIF", 3, 0}, {"RIFX....", 8, 0}, {"riff", 4, 0}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    std::string path = PathOf("file.wav");
    WriteFile(path, std::string(c.bytes, c.size));
    EXPECT_EQ(IsRiffFile(path.c_str()), c.riff) << c.bytes;
  }
  EXPECT_EQ(IsRiffFile(PathOf("missing.wav").c_str()), 0);
}

class PlaybackLogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    // The base class goes first, since FolderText can name the temporary folder only once it is
    // set up. TearDown runs in the reverse order.
    TempFolderTest::SetUp();
    std::memcpy(saved_, gUserDataFolderPath, sizeof saved_);
    std::snprintf(gUserDataFolderPath, sizeof gUserDataFolderPath, "%s", FolderText().c_str());
  }
  void TearDown() override {
    std::memcpy(gUserDataFolderPath, saved_, sizeof saved_);
    TempFolderTest::TearDown();
  }
  std::string LastEntry(const std::string& log) {
    WriteFile(PathOf("playback.log"), log);
    char text[400];
    // With the buffer full of #, a missing NUL would show in the returned text.
    std::memset(text, '#', sizeof text);
    GetLastPlaybackLogEntry(text, sizeof text);
    return text;
  }
  char saved_[sizeof gUserDataFolderPath];
};

TEST_F(PlaybackLogTest, NameAndTimeOfTheLastLine) {
  // An entry is the name without folder and extension, a blank and the six digits of the time.
  // Text behind .wav is dropped, blanks inside the name are kept, and a line without a time gives
  // an empty entry.
  const struct {
    const char* log;
    const char* entry;
  } cases[] = {
      {"12/14/26 06:04:11,123 C:\\play\\first.wav\r\n12/14/26 21:30:05,007 C:\\play\\Song of birds.wav\r\n",
       "Song of birds 213005"},
      {"12/14/26 06:04:11,123 C:\\play\\call.wav ch1: +3dB ch2: -6dB\r\n", "call 060411"},
      {"12/14/26 06:04:11.123 C:\\play.dir\\noextension\r\n", "noextension 060411"},
      {"2026-12-14 06:04:11,123 C:\\play\\iso.wav\r\n", "iso 060411"},  // another LOG date format
      {"12/14/26 06:04:11,123 C:\\play\\last.wav", "last 060411"},      // no line end
      {"12/14/26 06:04:11,123 relative.wav\r\n", "relative 060411"},
      {"", ""},
      {"no time here\r\n", ""},
      {"12/14/26\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LastEntry(c.log), c.entry) << c.log;
}

TEST_F(PlaybackLogTest, ReadsOnlyTheLastBytesOfALongLog) {
  std::string log;
  // Each of these lines has 41 bytes, 8,200 in all. The last line has 236, and the part read from
  // the end of the log must cover it whole.
  for (int i = 0; i < 200; ++i) log += "12/14/26 06:04:11,123 C:\\play\\older.wav\r\n";
  log += "12/14/26 23:59:58,999 C:\\play\\" + std::string(200, 'n') + ".wav\r\n";
  EXPECT_EQ(LastEntry(log), std::string(200, 'n') + " 235958");
}

TEST_F(PlaybackLogTest, EmptyWithoutALogAndCutToTheOutput) {
  char text[8] = "old";
  GetLastPlaybackLogEntry(text, sizeof text);
  EXPECT_STREQ(text, "");
  WriteFile(PathOf("playback.log"), "12/14/26 06:04:11,123 C:\\play\\averylongname.wav\r\n");
  std::memset(text, '#', sizeof text);
  // Five letters and the NUL use up the 6 bytes, so the rest of the name and the time are lost.
  // Byte 6 must stay #.
  GetLastPlaybackLogEntry(text, 6);
  EXPECT_STREQ(text, "avery");
  EXPECT_EQ(text[6], '#');
}
