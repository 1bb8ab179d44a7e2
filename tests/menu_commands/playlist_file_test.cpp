// Entries of playlist files: comments, start times and case of the extension.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playback/playback_services.h"
#include "playback/playlist_file.h"
#include "settings/settings_blocks.h"

namespace {

namespace fs = std::filesystem;

// The scan must number entries from 0 without gaps, so each index equals the count of paths
// already stored. Returning true lets the scan go on.
bool Collect(int index, const char* path, float, void* context) {
  auto* paths = static_cast<std::vector<std::string>*>(context);
  EXPECT_EQ(index, static_cast<int>(paths->size()));
  paths->push_back(path);
  return true;
}

// Binary mode keeps \r\n and \n exactly as written, and the inner block closes the stream so that
// the text is in the file before the scan opens it.
std::vector<std::string> EntriesOf(const std::string& text) {
  const fs::path file = fs::temp_directory_path() / "playlist_file_test.txt";
  { std::ofstream(file, std::ios::binary) << text; }
  std::vector<std::string> paths;
  const int count = ScanPlaylistEntries(file.string().c_str(), Collect, &paths);
  EXPECT_EQ(count, static_cast<int>(paths.size()));
  fs::remove(file);
  return paths;
}

// Tabs and line ends split tokens but spaces do not, so " a.wav" and "d:\d.wav  " keep theirs.
// ".wav" and ".WAV" count, ".Wav" does not. In the long case the first 2047 of 2104 characters
// carry no extension and give no entry; the remaining 53 x's and ".wav" do.
TEST(PlaylistFile, EntriesAreTheWavTokens) {
  const std::string longName(2100, 'x');
  const struct Case {
    std::string Text;
    std::vector<std::string> Entries;
  } cases[] = {
      {"", {}},
      {"#EXTM3U\r\n#EXTINF:12,Pipistrelle\r\nd:\\a.wav\r\n#EXTINF:3,x.wav\r\nd:\\b.wav", {"d:\\a.wav", "d:\\b.wav"}},
      {"00:01:30\td:\\a.wav\r\n90\r\nd:\\b.WAV\r\nd:\\c.Wav\r\nd:\\d.wav  \r\n", {"d:\\a.wav", "d:\\b.WAV", "d:\\d.wav  "}},
      {"\r\n\r\n\t a.wav\n\n", {" a.wav"}},
      // A token longer than 2047 characters is cut; its tail is read as the next token.
      {longName + ".wav\r\nb.wav", {std::string(2100 - 2047, 'x') + ".wav", "b.wav"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntriesOf(c.Text), c.Entries) << c.Text.substr(0, 40);
  }
}

TEST(PlaylistFile, EntryPathCountsOnlyEntries) {
  const fs::path file = fs::temp_directory_path() / "playlist_entry_test.txt";
  { std::ofstream(file, std::ios::binary) << "a.wav\r\n10\r\nb.wav\r\n#c\r\n00:00:20\tc.wav\r\n"; }
  // The lookup takes no file argument and reads this global, so it has to be set first.
  std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%s",
                file.string().c_str());
  char path[PLAYLIST_TOKEN_SIZE] = "unchanged";
  EXPECT_EQ(GetPlaylistEntryPath(2, path), 1);
  EXPECT_STREQ(path, "c.wav");
  EXPECT_EQ(GetPlaylistEntryPath(0, path), 1);
  EXPECT_STREQ(path, "a.wav");
  // The last lookup left "a.wav" here. Putting the marker back lets the check below prove that
  // failed lookups do not touch the buffer.
  std::snprintf(path, sizeof path, "unchanged");
  EXPECT_EQ(GetPlaylistEntryPath(3, path), 0);
  EXPECT_EQ(GetPlaylistEntryPath(-1, path), 0);
  EXPECT_STREQ(path, "unchanged");
  gPlaylistSettings.PlaylistFile[0] = 0;
  EXPECT_EQ(GetPlaylistEntryPath(0, path), 0);
  fs::remove(file);
}

}  // namespace
