/*
 * Checks the two passes over the program's arguments. The first finds the configuration file and
 * the sound files and playlists named before it; the second edits the data folder in place and
 * reports autostart. Both get a full argument array with the program at index 0, and table rows
 * list only what follows it. Separate tests feed overlong names to show that results are cut to
 * the caller's field.
 */
#include "common/command_line.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Ends in a backslash, and the expected paths are this text followed directly by the typed name:
// "bats.ini" becomes "C:\cfg\bats.ini".
constexpr char kFolder[] = "C:\\cfg\\";

// The path is expected exactly as typed; unlike the configuration name, it gets no folder in
// front.
struct ExpectedFile {
  CommandLineFileKind Kind;
  const char* Path;
};

struct FirstPassCase {
  const char* Name;
  std::vector<const char*> Arguments;  // without the program path
  const char* ConfigPath;              // nullptr: no configuration named
  std::vector<ExpectedFile> Files;
};

// The static result is reused by each call, so a pass starts with what the previous case left in
// it. Rows without a configuration or files therefore also prove that the pass clears old values.
FirstPassResult RunFirstPass(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"tolvane32.exe"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  static FirstPassResult result;
  ReadFirstCommandLinePass(static_cast<int>(argv.size()), argv.data(), kFolder, &result);
  return result;
}

}  // namespace

TEST(CommandLineFirstPass, TableOfCases) {
  // The name starts after "/CFG" and one more character, whatever that is. So "/CFGURATION" loses
  // its "U" and names "RATION", while "/CFG=" has nothing left and counts as no option, which lets
  // later files still be taken.
  const FirstPassCase cases[] = {
      {"none", {}, nullptr, {}},
      {"config with blank-free separator", {"/CFG=bats.ini"}, "C:\\cfg\\bats.ini", {}},
      {"any one separator character is skipped", {"/CFGxbats.ini"}, "C:\\cfg\\bats.ini", {}},
      {"only one character is skipped", {"/CFG==bats.ini"}, "C:\\cfg\\=bats.ini", {}},
      {"lower-case option word is no option", {"/cfg=bats.ini"}, nullptr, {}},
      {"bare option is ignored", {"/CFG", "a.wav"}, nullptr, {{COMMAND_LINE_PLAY_FILE, "a.wav"}}},
      {"option with only the separator is ignored",
       {"/CFG=", "list.txt"},
       nullptr,
       {{COMMAND_LINE_PLAYLIST_FILE, "list.txt"}}},
      {"files before the config are taken, after it not",
       {"a.WAV", "b.TXT", "/CFG:x.ini", "c.wav", "d.txt"},
       "C:\\cfg\\x.ini",
       {{COMMAND_LINE_PLAY_FILE, "a.WAV"}, {COMMAND_LINE_PLAYLIST_FILE, "b.TXT"}}},
      {"only the first config counts", {"/CFG=one.ini", "/CFG=two.ini"}, "C:\\cfg\\one.ini", {}},
      {"mixed-case extensions are neither", {"a.Wav", "b.Txt", "c.wav.bak"}, nullptr, {}},
      {"the last dot decides", {"D:\\rec.2026\\call.wav"}, nullptr,
       {{COMMAND_LINE_PLAY_FILE, "D:\\rec.2026\\call.wav"}}},
      {"no dot is no file", {"wav", "/AUT"}, nullptr, {}},
      {"option word matches whatever follows", {"/CFGURATION"}, "C:\\cfg\\RATION", {}},
  };
  for (const FirstPassCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FirstPassResult r = RunFirstPass(c.Arguments);
    EXPECT_EQ(r.ConfigNamed, c.ConfigPath != nullptr);
    EXPECT_STREQ(r.ConfigPath, c.ConfigPath ? c.ConfigPath : "");
    // Must stop the test on a mismatch, because the loop below indexes r.Files by the expected
    // count.
    ASSERT_EQ(r.Files.size(), c.Files.size());
    for (size_t i = 0; i < c.Files.size(); ++i) {
      EXPECT_EQ(r.Files[i].Kind, c.Files[i].Kind);
      EXPECT_STREQ(r.Files[i].Path, c.Files[i].Path);
    }
  }
}

// The full path would have 7 + 3000 characters. The folder must survive at the front, with the cut
// falling in the name and room kept for the ending NUL.
TEST(CommandLineFirstPass, LongConfigNameIsCutToTheField) {
  std::string name = "/CFG=" + std::string(3000, 'n');
  FirstPassResult r = RunFirstPass({name.c_str()});
  ASSERT_TRUE(r.ConfigNamed);
  EXPECT_EQ(std::strlen(r.ConfigPath), sizeof r.ConfigPath - 1);
  EXPECT_EQ(std::strncmp(r.ConfigPath, kFolder, std::strlen(kFolder)), 0);
}

namespace {

struct SecondPassCase {
  const char* Name;
  // The folder as configured; the pass gets it in the same buffer in which it leaves BaseAfter.
  const char* BaseBefore;
  std::vector<const char*> Arguments;
  const char* BaseAfter;
  bool AutoStart;
};

}  // namespace

// Options act in the order given: "/DIR" replaces the whole folder, "/DAT" appends to what is
// there. Hence "/DIR=E:\rec" then "/DAT" gives "E:\rec\26-03-17\", but the reverse order loses the
// date.
TEST(CommandLineSecondPass, TableOfCases) {
  const CalendarDate today{2026, 3, 17};
  const SecondPassCase cases[] = {
      {"none", "C:\\data\\", {}, "C:\\data\\", false},
      {"dir gets a backslash", "C:\\data\\", {"/DIR=E:\\rec"}, "E:\\rec\\", false},
      {"dir ending in backslash gets no second", "C:\\data\\", {"/DIR E:\\rec\\"}, "E:\\rec\\",
       false},
      {"date alone goes behind the configured base", "C:\\data\\", {"/DAT"},
       "C:\\data\\26-03-17\\", false},
      {"date adds the missing backslash first", "C:\\data", {"/DAT"}, "C:\\data\\26-03-17\\",
       false},
      {"dir then date", "C:\\data\\", {"/DIR=E:\\rec", "/DAT"}, "E:\\rec\\26-03-17\\", false},
      {"date then dir: dir wins", "C:\\data\\", {"/DAT", "/DIR=E:\\rec"}, "E:\\rec\\", false},
      {"autostart", "C:\\data\\", {"/AUT"}, "C:\\data\\", true},
      {"autostart word matches whatever follows", "C:\\data\\", {"/AUTOSTART"}, "C:\\data\\",
       true},
      {"lower-case words are no options", "C:\\data\\", {"/dir=E:\\x", "/dat", "/aut"},
       "C:\\data\\", false},
      {"bare dir is ignored", "C:\\data\\", {"/DIR"}, "C:\\data\\", false},
      {"dir with only the separator is ignored", "C:\\data\\", {"/DIR="}, "C:\\data\\", false},
      {"read also behind a config option", "C:\\data\\",
       {"/CFG=x.ini", "/DIR=F:\\", "/AUT"}, "F:\\", true},
  };
  for (const SecondPassCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<const char*> argv{"tolvane32.exe"};
    argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
    char base[2048];
    std::strcpy(base, c.BaseBefore);
    bool autoStart = false;
    ReadSecondCommandLinePass(static_cast<int>(argv.size()), argv.data(), today, base, sizeof base,
                              &autoStart);
    EXPECT_STREQ(base, c.BaseAfter);
    EXPECT_EQ(autoStart, c.AutoStart);
  }
}

// The base "X" has no backslash, so one is added before the date. The year is taken modulo 100 and
// padded, so 2100 gives "00".
TEST(CommandLineSecondPass, DateDigitsArePaddedAndYearHasTwoDigits) {
  const struct {
    CalendarDate Date;
    const char* Folder;
  } cases[] = {{{2001, 1, 2}, "X\\01-01-02\\"}, {{2100, 12, 31}, "X\\00-12-31\\"}};
  for (const auto& c : cases) {
    char base[64] = "X";
    bool autoStart = false;
    const char* argv[] = {"p", "/DAT"};
    ReadSecondCommandLinePass(2, argv, c.Date, base, sizeof base, &autoStart);
    EXPECT_STREQ(base, c.Folder);
  }
}

// The 32-byte field holds 31 characters: 30 of the 100 typed letters and the closing backslash at
// index 30.
TEST(CommandLineSecondPass, OverlongPathsStayInsideTheField) {
  std::string dir = "/DIR=" + std::string(100, 'd');
  const char* argv[] = {"p", dir.c_str(), "/DAT"};
  char base[32] = "C:\\";
  bool autoStart = false;
  ReadSecondCommandLinePass(3, argv, CalendarDate{2026, 3, 17}, base, sizeof base, &autoStart);
  // Cut to the field, still a folder; the dated folder does not fit and is left off.
  EXPECT_EQ(std::strlen(base), sizeof base - 1);
  EXPECT_EQ(base[sizeof base - 2], '\\');
}
