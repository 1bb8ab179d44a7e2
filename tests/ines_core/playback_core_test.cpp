// Playback's platform-free parts: the block sizes of each format, the rate chosen from the
// output setting, the playback log line, and the playlist file's tokens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "legacy/playback/playback_sizes.h"
#include "legacy/playback/playlist_file.h"

namespace {

// The expected sizes follow from doubling 16384 at least once and until it reaches channels x
// rate; the sample width is not part of that comparison. Stereo at 44100 Hz needs 88200, so
// 131072. For 3-byte samples the result is then multiplied by 3/2, as 192000 Hz mono shows: 262144
// becomes 393216.
TEST(PlaybackSizes, BlocksHoldAtLeastOneSecondAndWholeFrames) {
  const struct {
    int32_t Channels, Rate, Bytes;
    int32_t BufferBytes;
  } cases[] = {
      {1, 8000, 2, 32768},     // doubled once even when 16384 would be enough
      {1, 22050, 2, 32768},
      {1, 44100, 2, 65536},
      {2, 44100, 2, 131072},
      {2, 44100, 3, 196608},   // 3 x 131072 / 2: whole 6-byte frames
      {1, 32768, 2, 32768},    // exactly channels x rate: no further doubling
      {1, 500000, 2, 524288},
      {8, 48000, 4, 524288},
      {1, 192000, 3, 393216},
  };
  for (const auto& c : cases) {
    const PlaybackSizes sizes = ComputePlaybackSizes(c.Channels, c.Rate, c.Bytes);
    EXPECT_EQ(sizes.BufferBytes, c.BufferBytes) << c.Channels << " x " << c.Rate << " x " << c.Bytes;
    // The ring is three blocks long, so it holds whole frames whenever a block does.
    EXPECT_EQ(sizes.RingBytes, 3 * c.BufferBytes);
    // A power of two can't be divided by a 3-byte sample, hence the factor 3/2: 196608 / 6 gives
    // 32768 frames. A block ending inside a frame would start the next one on the wrong byte.
    EXPECT_EQ(sizes.BufferBytes % (c.Channels * c.Bytes), 0) << "whole frames";
  }
  // 65535 x 2000000000 is about 1.3e14, far beyond the 32-bit sizes, so both come back as 0.
  const PlaybackSizes huge = ComputePlaybackSizes(65535, 2000000000, 4);
  EXPECT_EQ(huge.BufferBytes, 0) << "a lying header gets no ring rather than a wrapped size";
  EXPECT_EQ(huge.RingBytes, 0);
}

TEST(PlaybackSizes, OutputRateIsTheFilesUnlessAPositiveRateIsSet) {
  const struct {
    // A negative setting counts as no setting and its magnitude is not used: -44100 with a 22050
    // Hz file plays at 22050.
    int32_t OutSampleRate, FileRate, Played;
  } cases[] = {{-44100, 22050, 22050}, {48000, 22050, 48000}, {0, 22050, 22050}, {-1, 8000, 8000}};
  for (const auto& c : cases) EXPECT_EQ(ChoosePlaybackRate(c.OutSampleRate, c.FileRate), c.Played) << c.OutSampleRate;
}

TEST(PlaybackLog, LineIsDateTimePathAndCrLf) {
  // Month and day differ, so swapping them would show; the month comes first in the line and the
  // year is cut to two digits.
  const LocalDateTime time{2026, 3, 7, 21, 5, 9};
  EXPECT_EQ(FormatPlaybackLogLine(time, "C:\\Lockrufe\\Grand Café ü.wav"),
            "03/07/26 21:05:09 C:\\Lockrufe\\Grand Café ü.wav\r\n");
}

class PlaylistFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps the line endings under test as given, where text mode on Windows would turn
  // "\n" into "\r\n". The stream is a temporary, so the file is flushed and closed before the path
  // is returned. Opening truncates, which lets the cases of a loop reuse one name.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ines_playlist_core";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(PlaylistFileTest, TokensCommentsAndShortLinesInEveryEnding) {
  const struct {
    const char* Name;
    // Tabs, CR and LF end a token and a blank does not, so paths with blanks stay whole. Tokens of
    // fewer than three characters are dropped, as are the comment lines.
    std::string Bytes;
    std::vector<std::string> Entries;
  } cases[] = {
      {"m3u with CRLF", "#EXTM3U\r\nC:\\Rufe\\a.wav\r\nC:\\Rufe\\b.wav\r\n", {"C:\\Rufe\\a.wav", "C:\\Rufe\\b.wav"}},
      {"m3u with LF, no last end", "#EXTM3U\nC:\\Rufe\\a.wav\nC:\\Rufe\\b.wav", {"C:\\Rufe\\a.wav", "C:\\Rufe\\b.wav"}},
      {"comment lines and a line of two characters",
       "#EXTM3U\r\n#EXTINF:3,Wald\r\nab\r\nC:\\Nächte 2026\\Grand Café ü.wav\r\n#\r\nx\r\n",
       {"C:\\Nächte 2026\\Grand Café ü.wav"}},
      {"tabs and empty lines split tokens; blanks do not", "\r\n\r\nC:\\a b\\c d.wav\t\tC:\\e.wav\r\n\r\n",
       {"C:\\a b\\c d.wav", "C:\\e.wav"}},
      {"three characters are an entry", "abc\r\n", {"abc"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    PlaylistFileContents contents;
    // An empty file is still a successful read with no entries; false is kept for a file that
    // can't be opened, as the check after the loop shows.
    ASSERT_TRUE(ReadPlaylistFile(Write("list.m3u", c.Bytes).c_str(), &contents)) << c.Name;
    EXPECT_EQ(contents.Entries, c.Entries) << c.Name;
    EXPECT_EQ(contents.TooLong, 0) << c.Name;
  }
  PlaylistFileContents contents;
  const std::string missing = Write("x", "") + ".missing";
  EXPECT_FALSE(ReadPlaylistFile(missing.c_str(), &contents));
}

TEST_F(PlaylistFileTest, TokenLongerThanAPathIsSkippedWholeAndTheNextIsRead) {
  // 2047 is the longest token accepted. A longer one counts once in TooLong whatever its length,
  // and no piece of it may turn up among the entries: the 5000 characters give a count of 1, not
  // several cut paths.
  const std::string longest(2047, 'p');
  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Entries;
    int TooLong;
  } cases[] = {
      {"2047 characters fit", longest + "\r\nC:\\b.wav\r\n", {longest, "C:\\b.wav"}, 0},
      {"2048 characters", std::string(2048, 'q') + "\r\nC:\\b.wav\r\n", {"C:\\b.wav"}, 1},
      {"5000 characters between two entries", "C:\\a.wav\r\n" + std::string(5000, 'r') + "\r\nC:\\b.wav\r\n",
       {"C:\\a.wav", "C:\\b.wav"}, 1},
      {"a long one at the end", "C:\\a.wav\r\n" + std::string(4096, 's'), {"C:\\a.wav"}, 1},
  };
  for (const auto& c : cases) {
    PlaylistFileContents contents;
    ASSERT_TRUE(ReadPlaylistFile(Write("long.txt", c.Bytes).c_str(), &contents)) << c.Name;
    EXPECT_EQ(contents.Entries, c.Entries) << c.Name;
    EXPECT_EQ(contents.TooLong, c.TooLong) << c.Name;
  }
}

TEST_F(PlaylistFileTest, EntryNumbersFollowTheEntriesNotTheLines) {
  // The menu numbers the entries; a comment or short line before them must not shift the
  // entry an item plays.
  const std::string path = Write("numbers.m3u", "#EXTM3U\r\nab\r\nC:\\a.wav\r\n#note\r\nC:\\b c.wav\r\n");
  // Of the five lines the third is entry 0 and the fifth is entry 1. Index 2 is one past the end
  // and fails, as does -1.
  std::string entry;
  ASSERT_TRUE(GetPlaylistFileEntry(path.c_str(), 0, &entry));
  EXPECT_EQ(entry, "C:\\a.wav");
  ASSERT_TRUE(GetPlaylistFileEntry(path.c_str(), 1, &entry));
  EXPECT_EQ(entry, "C:\\b c.wav");
  EXPECT_FALSE(GetPlaylistFileEntry(path.c_str(), 2, &entry));
  EXPECT_FALSE(GetPlaylistFileEntry(path.c_str(), -1, &entry));
}

TEST(PlaylistFile, WrittenFormIsOnePathPerCrLfLine) {
  // The last path gets its CR LF too, so another line could follow directly, and no paths give an
  // empty text rather than an empty line.
  EXPECT_EQ(FormatPlaylistFile({"C:\\a.wav", "C:\\Nächte\\b c.wav"}), "C:\\a.wav\r\nC:\\Nächte\\b c.wav\r\n");
  EXPECT_EQ(FormatPlaylistFile({}), "");
}

}  // namespace
