/*
 * Runs the copy and the text replacement on real files in a temporary folder and reads them back.
 * Both report 1 for success and 0 otherwise, and the sizes are chosen around a limit of 65,000
 * bytes. For the copy that is just a block border, which larger files cross. The replacement loads
 * one part of the file into memory and changes nothing if that part or its new text is too large.
 */
#include "common/file_edit.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"

using FileCopyTest = TempFolderTest;
using ReplaceTextTest = TempFolderTest;

TEST_F(FileCopyTest, CopiesWholeBlocksAndTruncatesAnOlderTarget) {
  // One byte below, at and above a block, then two blocks with a rest of 7. A size of 0 must still
  // give an empty target.
  const size_t sizes[] = {0, 1, 64999, 65000, 65001, 2 * 65000 + 7};
  for (size_t size : sizes) {
    std::string source = PathOf("source.bin");
    std::string target = PathOf("target.bin");
    std::string bytes = PatternBytes(size);
    WriteFile(source, bytes);
    // Longer than the longest source, which has 130,007 bytes, so old bytes left at the end would
    // show.
    WriteFile(target, std::string(200000, 'x'));
    EXPECT_EQ(CopyFileContents(source.c_str(), target.c_str()), 1) << size;
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole file.
    EXPECT_TRUE(ReadFile(target) == bytes) << size;
  }
}

// If both names mean one file, opening the target for writing would empty the source. The copy has
// to notice that under each spelling and report success with the bytes untouched.
TEST_F(FileCopyTest, CopyOntoItselfLeavesTheFileIntact) {
  std::string source = PathOf("Night1.wav");
  std::string bytes = PatternBytes(70000);
  WriteFile(source, bytes);
  std::string upper = source;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(c); });
  std::string otherSlashes = source;
  // Turns the separators round: to slashes if the path holds a backslash, otherwise to
  // backslashes.
  std::replace_if(otherSlashes.begin(), otherSlashes.end(), [](char c) { return c == '/' || c == '\\'; },
                  source.find('\\') != std::string::npos ? '/' : '\\');
  // The extra dot changes more than case or separators, so comparing the texts with those ignored
  // is not enough here.
  std::string throughDot = (folder_ / "." / "Night1.wav").string();
  const std::string spellings[] = {source, upper, otherSlashes, throughDot};
  for (const std::string& target : spellings) {
    EXPECT_EQ(CopyFileContents(source.c_str(), target.c_str()), 1) << target;
    EXPECT_TRUE(ReadFile(source) == bytes) << target;
  }
}

TEST_F(FileCopyTest, FailuresReportZero) {
  std::string missing = PathOf("missing.wav");
  std::string target = PathOf("target.wav");
  // Named alike, but there is nothing to copy.
  EXPECT_EQ(CopyFileContents(missing.c_str(), missing.c_str()), 0);
  // A failed copy must not leave an empty file behind, so the source has to be opened before a
  // target is created.
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(CopyFileContents(missing.c_str(), target.c_str()), 0);
  EXPECT_FALSE(Exists(target));
  std::string source = PathOf("source.wav");
  WriteFile(source, "RIFF");
  std::string noFolder = (folder_ / "no such folder" / "target.wav").string();
  EXPECT_EQ(CopyFileContents(source.c_str(), noFolder.c_str()), 0);
#ifndef _WIN32
  // A disk that runs full: the short write must not be reported as a copy.
  std::string large = PathOf("large.bin");
  // The device can be opened, but writing to it fails for lack of space.
  WriteFile(large, PatternBytes(100000));
  EXPECT_EQ(CopyFileContents(large.c_str(), "/dev/full"), 0);
#endif
}

TEST_F(ReplaceTextTest, ReplacesInPlace) {
  const struct {
    const char* before;
    const char* oldText;
    const char* newText;
    // From 0 up this is the byte where the search starts, and all matches from there on are
    // replaced; a value past the end counts as 0. With -10000, further back than the 16 bytes of
    // that file reach, the search starts at the beginning and only the first match changes.
    int64_t offset;
    int result;
    const char* after;
  } cases[] = {
      {"a.wav\r\nx a.wav\r\n", "a.wav", "long_b.wav", 0, 1, "long_b.wav\r\nx long_b.wav\r\n"},
      {"a.wav\r\nx a.wav\r\n", "a.wav", "b.wav", -10000, 1, "b.wav\r\nx a.wav\r\n"},
      {"a.wav a.wav", "a.wav", "b.wav", 1, 1, "a.wav b.wav"},      // behind the offset only
      {"a.wav a.wav", "a.wav", "b.wav", 1000, 1, "b.wav b.wav"},   // beyond the end: from the start
      {"xxLONGNAMEyy", "LONGNAME", "S", 0, 1, "xxSyy"},           // the file is cut behind the new end
      {"aaaa", "aa", "a", 0, 1, "aa"},
      {"aaa", "a", "aa", 0, 1, "aaaaaa"},  // the search goes on behind each new text
      {"a.wav", "c.wav", "b.wav", 0, 0, "a.wav"},
      {"a.wav", "", "b.wav", 0, 0, "a.wav"},
      {"", "a", "b", 0, 0, ""},
  };
  for (const auto& c : cases) {
    std::string path = PathOf("calls.txt");
    WriteFile(path, c.before);
    EXPECT_EQ(ReplaceTextInFile(path.c_str(), c.oldText, c.newText, c.offset), c.result) << c.before;
    EXPECT_EQ(ReadFile(path), c.after) << c.before << " " << c.offset;
  }
}

TEST_F(ReplaceTextTest, KeepsFilesThatDoNotFitTheBuffer) {
  std::string path = PathOf("track.dbf");
  // The part read fills the 65,000 bytes: nothing is changed.
  std::string full = "old" + std::string(65000 - 3, '.');
  WriteFile(path, full);
  // 3 + 64,997 bytes fill the buffer exactly. That already counts as too large, although the new
  // text is no longer than the old.
  EXPECT_EQ(ReplaceTextInFile(path.c_str(), "old", "new", 0), 0);
  EXPECT_TRUE(ReadFile(path) == full);
  // The replacement would outgrow them.
  std::string nearly = "old" + std::string(64990, '.');
  WriteFile(path, nearly);
  // The file has 64,993 bytes and this text adds 13, which makes 65,006. The next replacement adds
  // one byte and fits.
  EXPECT_EQ(ReplaceTextInFile(path.c_str(), "old", "much longer text", 0), 0);
  EXPECT_TRUE(ReadFile(path) == nearly);
  EXPECT_EQ(ReplaceTextInFile(path.c_str(), "old", "new!", 0), 1);
  EXPECT_TRUE(ReadFile(path) == "new!" + std::string(64990, '.'));
  // A larger file is worked on from the offset.
  std::string large = "name" + std::string(70000, '.') + "name" + std::string(100, '.');
  WriteFile(path, large);
  // From byte 70,000 on there are 108 of the 70,108 bytes. The second name, at 70,004, lies in
  // that part; the first does not and stays.
  EXPECT_EQ(ReplaceTextInFile(path.c_str(), "name", "renamed", 70000), 1);
  EXPECT_TRUE(ReadFile(path) == "name" + std::string(70000, '.') + "renamed" + std::string(100, '.'));
  EXPECT_EQ(ReplaceTextInFile(PathOf("missing.txt").c_str(), "a", "b", 0), 0);
}
