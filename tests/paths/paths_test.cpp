/*
 * Checks the helpers that take paths apart, shorten, join and compare them, purely as text and
 * without touching a file. Those that cut do so inside the caller's buffer, so the input is copied
 * anew before such a call. Marker bytes and overlong paths check that nothing is written past an
 * output size. A join that does not fit leaves an empty text, whereas an abbreviation is cut.
 */
#include "common/paths.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/folder_paths.h"

TEST(PathSplitting, FileNameOffsetAndLastBackslash) {
  const struct {
    const char* path;
    // Both functions answer 0 when there is no backslash. For \file only the offset, 1, tells that
    // there is one.
    int offset;
    int backslash;
  } cases[] = {
      {"C:\\data\\file.wav", 8, 7},
      {"file.wav", 0, 0},
      {"", 0, 0},
      {"C:\\data\\", 8, 7},  // a folder: the file name is empty
      {"\\file", 1, 0},       // a '\' at 0 reads like none
      {"C:\\a.b\\c", 7, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileNameOffset(c.path), c.offset) << c.path;
    EXPECT_EQ(FindLastBackslash(c.path), c.backslash) << c.path;
  }
}

TEST(PathSplitting, CutsAndExtensions) {
  const struct {
    const char* in;
    const char* withoutName;  // RemoveFileName
    const char* behindDot;    // CutBehindExtensionDot
    // The last dot of the whole path counts, even one in a folder: C:\my.data\file splits into
    // C:\my and data\file. Without a dot the text stays whole and comes back whole as the
    // extension, which a caller has to expect.
    const char* stem;         // SplitExtension: the text left
    const char* extension;    // and the text returned
  } cases[] = {
      {"C:\\data\\track.shp", "C:\\data\\", "C:\\data\\track.", "C:\\data\\track", "shp"},
      {"archive.tar.gz", "", "archive.tar.", "archive.tar", "gz"},
      {"noext", "", "noext", "noext", "noext"},
      {"name.", "", "name.", "name", ""},
      {"C:\\my.data\\file", "C:\\my.data\\", "C:\\my.", "C:\\my", "data\\file"},
      {"C:\\data\\", "C:\\data\\", "C:\\data\\", "C:\\data\\", "C:\\data\\"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.in);
    RemoveFileName(text);
    EXPECT_STREQ(text, c.withoutName) << c.in;
    std::strcpy(text, c.in);
    CutBehindExtensionDot(text);
    EXPECT_STREQ(text, c.behindDot) << c.in;
    std::strcpy(text, c.in);
    const char* extension = SplitExtension(text);
    EXPECT_STREQ(text, c.stem) << c.in;
    EXPECT_STREQ(extension, c.extension) << c.in;
  }
}

TEST(PathSplitting, TrimBeforeExtension) {
  const struct {
    const char* in;
    // The most characters to take away before the last dot: 5 removes _0001 from call_0001.wav,
    // but just the two letters of ab.wav. Zero, a negative count or a name without a dot changes
    // nothing.
    int count;
    const char* out;
  } cases[] = {
      {"call_0001.wav", 5, "call.wav"},
      {"C:\\log\\calls_RECENT.txt", 7, "C:\\log\\calls.txt"},
      {"ab.wav", 5, ".wav"},  // only what stands before the dot goes
      {"C:\\data\\ab.wav", 5, "C:\\data\\.wav"},  // and never the folder
      {"noext", 2, "noext"},
      {"x.wav", 0, "x.wav"},
      {"x.wav", -3, "x.wav"},
  };
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.in);
    TrimBeforeExtension(text, c.count);
    EXPECT_STREQ(text, c.out) << c.in << " " << c.count;
  }
}

TEST(PathSplitting, OverLongPathsStayInBounds) {
  std::string longName(5000, 'n');
  std::string path = "C:\\" + std::string(3000, 'f') + "\\" + longName + ".wav";
  // Three characters for the drive and 3000 for the folder put the backslash at 3003 and the name
  // at 3004.
  EXPECT_EQ(GetFileNameOffset(path.c_str()), 3004);
  EXPECT_EQ(FindLastBackslash(path.c_str()), 3003);
  std::string text = path;
  EXPECT_STREQ(SplitExtension(text.data()), "wav");
  // SplitExtension has cut the text at the dot, so it is copied again.
  text = path;
  // More than the 5000 characters of the name, which goes completely while the folder stays.
  TrimBeforeExtension(text.data(), 10000);
  EXPECT_STREQ(text.c_str() + 3004, ".wav");
}

TEST(AbbreviatePath, ExamplesAndMalformedPaths) {
  const struct {
    const char* path;
    // A path that fits stays. Otherwise "..." stands for the first folders, and as many of the
    // last ones as fit are kept: with 32, site04\bats gives 27 characters, and field would make it
    // 33. If that is still too long, the text is cut at max, and ~ and the extension come on top:
    // 20 characters up to averyverylong and ~.wav make 25.
    int max;
    const char* out;
  } cases[] = {
      {"C:\\data\\bats\\2026\\night1\\file.wav", 25, "C:\\...\\night1\\file.wav"},
      {"C:\\data\\averyverylongrecordingname.wav", 20, "C:\\...\\averyverylong~.wav"},
      {"C:\\data\\file.wav", 16, "C:\\data\\file.wav"},  // fits exactly
      {"C:\\data\\file.wav", 40, "C:\\data\\file.wav"},
      // 40 characters, several folders, max 32: drive, "..." and the last folders that fit.
      {"C:\\recordings\\field\\site04\\bats\\rec1.wav", 32, "C:\\...\\site04\\bats\\rec1.wav"},
      {"C:\\data\\longrecordingname", 12, "C:\\...\\longr~"},    // no extension
      {"averyverylongrecordingname.wav", 12, "...averyvery~.wav"},  // no backslash at all
      {"C:\\data\\file.wav", 2, "C:~.wav"},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    char out[64];
    AbbreviatePath(c.path, out, sizeof out, c.max);
    EXPECT_STREQ(out, c.out) << c.path << " " << c.max;
  }
}

TEST(AbbreviatePath, NeverWritesBeyondTheOutput) {
  std::string path = "C:\\data\\name." + std::string(3000, 'e');
  char out[40];
  std::memset(out, '#', sizeof out);
  AbbreviatePath(path.c_str(), out, 32, 20);
  // The cut at 20 and the ~ give 21 characters. Of the extension, 3001 characters with its dot, 10
  // more fit before the NUL in byte 31.
  EXPECT_EQ(std::strlen(out), 31u);
  EXPECT_EQ(std::string(out, 21), "C:\\...\\name.eeeeeeee~");
  EXPECT_EQ(out[32], '#');
  // An output of one byte has room for the NUL alone.
  char tiny[1] = {'#'};
  AbbreviatePath(path.c_str(), tiny, 1, 20);
  EXPECT_EQ(tiny[0], 0);
}

TEST(KeepTextTail, ShortensFromTheFront) {
  const struct {
    const char* in;
    // The length of the shortened text with its dots: 24 keeps the last 21 characters. A text
    // exactly n long is shortened too, which costs the 24 letters their abc. With n = 2 there is
    // no room for the dots, and the text stays.
    int n;
    int result;
    const char* out;
  } cases[] = {
      {"Speakers (High Definition Audio)", 24, 1, "...igh Definition Audio)"},
      {"abcdefghijklmnopqrstuvwx", 24, 1, "...defghijklmnopqrstuvwx"},  // 24 characters, n = 24
      {"short", 24, 0, "short"},
      {"abcdef", 3, 1, "..."},
      {"abcdef", 2, 0, "abcdef"},
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.in);
    EXPECT_EQ(KeepTextTail(text, c.n), c.result) << c.in;
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(JoinPath, JoinsOrLeavesEmptyWhenTooLong) {
  char out[16];
  // A null part is skipped and does not end the list.
  EXPECT_EQ(JoinPath(out, sizeof out, {"C:\\data\\", "a", nullptr, ".wav"}), 1);
  EXPECT_STREQ(out, "C:\\data\\a.wav");
  // The buffer still holds the path joined before, which a failed join must clear.
  EXPECT_EQ(JoinPath(out, sizeof out, {"C:\\data\\", "abcdefgh"}), 0);  // 17 with the NUL
  EXPECT_STREQ(out, "");
  // 8 + 7 characters and the NUL fill the 16 bytes exactly.
  EXPECT_EQ(JoinPath(out, sizeof out, {"C:\\data\\", "abcdefg"}), 1);
}

TEST(JoinPath, HelpPageBelowTheProgramFolder) {
  char saved[sizeof gProgramFolderPath];
  std::memcpy(saved, gProgramFolderPath, sizeof saved);
  std::strcpy(gProgramFolderPath, "C:\\Program Files\\Tolvane\\");
  char page[2048];
  EXPECT_EQ(BuildHelpPagePath("config", page, sizeof page), 1);
  EXPECT_STREQ(page, "C:\\Program Files\\Tolvane\\help\\TOLVANE\\config.htm");
  // As long as the whole buffer, so nothing else could fit beside it.
  std::string topic(2048, 't');
  EXPECT_EQ(BuildHelpPagePath(topic.c_str(), page, sizeof page), 0);
  EXPECT_STREQ(page, "");
  std::memcpy(gProgramFolderPath, saved, sizeof saved);
}

TEST(IsSamePathText, ComparesAsWindowsDoes) {
  // Case is ignored beyond ASCII too, as for \xE4 and \xC4, and a slash equals a backslash. A path
  // that is merely the beginning of the other one is different.
  const struct {
    const char* a;
    const char* b;
    int same;
  } cases[] = {
      {"C:\\Data\\File.WAV", "c:\\data\\file.wav", 1},
      {"C:/data/file.wav", "C:\\data\\file.wav", 1},
      {"C:\\Flederm\xE4use\\x", "C:\\FLEDERM\xC4USE\\X", 1},  // Windows-1252
      {"C:\\data\\file.wav", "C:\\data\\file.wa", 0},
      {"C:\\data\\a", "C:\\data\\b", 0},
      {"", "", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSamePathText(c.a, c.b), c.same) << c.a << " " << c.b;
}
