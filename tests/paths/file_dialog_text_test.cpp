/*
 * Checks two text steps around a Windows file dialog: turning a filter written with visible
 * separators into the NUL-separated list the dialog reads, and completing a name with the
 * extension of the chosen filter. Both work in place on the caller's buffer, and the second reads
 * the filter in its form with separators.
 */
#include "common/file_dialog_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(DialogFilter, LastCharacterSeparatesTheFields) {
  char filter[64] = "XML file (*.xml)|*.xml|";
  EXPECT_EQ(MakeDialogFilter(filter), 1);
  EXPECT_STREQ(filter, "XML file (*.xml)");
  // The description takes 16 characters and its separator one, so the pattern starts at 17.
  EXPECT_STREQ(filter + 17, "*.xml");
  EXPECT_EQ(filter[23], 0);  // the pairs end with two NULs
  char hashes[64] = "Wave#*.wav#Text#*.txt#";
  MakeDialogFilter(hashes);
  // The length is given because the fields hold NULs, at which a C string would end.
  EXPECT_EQ(std::string(hashes, 22), std::string("Wave\0*.wav\0Text\0*.txt\0", 22));
  char empty[4] = "";
  EXPECT_EQ(MakeDialogFilter(empty), 0);
}

TEST(DialogFilter, AppendsTheChosenFiltersExtension) {
  const char* playlists = "TOLVANE Playlist (*.txt)|*.txt|Playlist (*.m3u)|*.m3u|";
  const struct {
    const char* path;
    const char* filter;
    // Counted from 1, as the dialog counts in nFilterIndex; 0 and a number beyond the last filter
    // append nothing.
    int index;
    int result;
    const char* after;
  } cases[] = {
      {"C:\\data\\dxml", "XML file (*.xml)|*.xml|", 1, 1, "C:\\data\\dxml.xml"},
      {"C:\\data\\list", playlists, 2, 1, "C:\\data\\list.m3u"},
      {"C:\\data\\list.txt", playlists, 2, 0, "C:\\data\\list.txt"},  // has an extension
      {"C:\\my.data\\list", playlists, 1, 1, "C:\\my.data\\list.txt"},  // a dot in a folder is none
      {"C:\\data\\wave", "Wave (*.wav;*.WAV)|*.wav;*.WAV|", 1, 1, "C:\\data\\wave.wav"},
      {"C:\\data\\any", "All (*.*)|*.*|", 1, 0, "C:\\data\\any"},  // "any.*" is no file name
      {"C:\\data\\list", playlists, 3, 0, "C:\\data\\list"},       // no such filter
      {"C:\\data\\list", playlists, 0, 0, "C:\\data\\list"},
      {"C:\\data\\", playlists, 1, 0, "C:\\data\\"},
  };
  for (const auto& c : cases) {
    char path[2048];
    std::strcpy(path, c.path);
    EXPECT_EQ(AppendFilterExtension(path, sizeof path, c.filter, c.index), c.result) << c.path;
    EXPECT_STREQ(path, c.after) << c.path;
  }
  // Nine characters, four for the extension and the NUL make 14, more than 12. The path must stay
  // as it was, not half extended.
  char full[12] = "C:\\a\\list";  // 9 characters: ".txt" does not fit
  EXPECT_EQ(AppendFilterExtension(full, sizeof full, playlists, 1), 0);
  EXPECT_STREQ(full, "C:\\a\\list");
}
