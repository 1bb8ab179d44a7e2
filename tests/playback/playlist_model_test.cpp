// The playlist without its window: entries and start times of real files, the written form
// and its safe replacement, the order, the texts and the moments of a time table.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "playback/playlist_file.h"
#include "playback/playlist_order.h"
#include "field/field_services.h"
#include "playback/playlist_times.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_clock.h"

namespace {

namespace fs = std::filesystem;

using Entry = std::pair<std::string, float>;

// Row callback for ScanPlaylistEntries: the context must point to a std::vector<Entry>. The path
// is copied into a std::string, so an entry stays valid after the scanner has moved on to its next
// line.
bool CollectTimed(int, const char* path, float start, void* context) {
  static_cast<std::vector<Entry>*>(context)->emplace_back(path, start);
  return true;
}

// Names in the narrow code page the program's file calls use: the ANSI page under Windows,
// UTF-8 elsewhere.
#ifdef _WIN32
const std::string NAECHTE = "N\xE4" "chte 2026 playlist", CAFE = "Grand Caf\xE9 \xFC";
#else
// The literals are split after the escapes because a hex escape takes in every hex digit that
// follows: the "c" of "chte" would otherwise become part of the character code.
const std::string NAECHTE = "N\xC3\xA4" "chte 2026 playlist", CAFE = "Grand Caf\xC3\xA9 \xC3\xBC";
#endif

// The result is ignored on purpose of use: a folder left by an earlier run makes the call fail and
// serves just as well.
void MakeFolder(const std::string& folder) {
#ifdef _WIN32
  _mkdir(folder.c_str());
#else
  mkdir(folder.c_str(), 0777);
#endif
}

// True for a folder as well as for a file, since only the success of stat counts.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The temp path comes with or without a closing separator depending on the platform, so one is
// added only where it is missing. The folder is made on each call and is not removed by the tests;
// they delete just the files they put in it.
std::string Folder() {
  std::string folder = fs::temp_directory_path().string();
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  folder += NAECHTE + "/";
  MakeFolder(folder);
  return folder;
}

// Reads in binary mode so that "\r\n" can be compared byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a playlist text through the real scanner by way of a file. The stream is a temporary that
// ends with its statement, so the text is flushed and the file closed before the scan opens it.
std::vector<Entry> TimedEntriesOf(const std::string& text) {
  const std::string file = Folder() + "timed.m3u";
  { std::ofstream(file, std::ios::binary) << text; }
  std::vector<Entry> entries;
  ScanPlaylistEntries(file.c_str(), CollectTimed, &entries);
  std::remove(file.c_str());
  return entries;
}

TEST(PlaylistFileTimes, StartTokensGoToTheNextEntry) {
  const std::string cafe = "d:\\" + NAECHTE + "\\" + CAFE + ".wav";
  // 8 + 1500 = 1508 characters still fit into one read of 2047, so the line stays one token and
  // gives 90 s.
  const std::string longStart = "00:01:30" + std::string(1500, ' ');
  // 8 + 2992 = 3000 characters: the first 2047 hold the time, and the remaining 953 blanks form a
  // second token that replaces the 90 s by 0.
  const std::string overlongStart = "00:01:30" + std::string(2992, ' ');
  const struct Case {
    const char* Name;
    std::string Text;
    std::vector<Entry> Entries;
  } cases[] = {
      {"m3u", "#EXTM3U\r\n#EXTINF:12,Pipistrelle\r\n" + cafe + "\r\n#EXTINF:3,b\r\nb.wav\r\n",
       {{cafe, 0.0f}, {"b.wav", 0.0f}}},
      {"start, tab, path", "00:01:30\t" + cafe + "\r\n", {{cafe, 90.0f}}},
      {"start on its own line", "1:30\r\na.wav\r\n2.5\r\nb.wav\r\nc.wav\r\n",
       {{"a.wav", 90.0f}, {"b.wav", 2.5f}, {"c.wav", 0.0f}}},
      {"trailing start dropped", "10\ta.wav\r\n20\r\n", {{"a.wav", 10.0f}}},
      // A mixed-case extension is no entry: the token is read as the next start time.
      {"mixed case is no entry", "5\ta.Wav\r\nb.WAV\r\n7\r\nc.wav\r\n", {{"b.WAV", 0.0f}, {"c.wav", 7.0f}}},
      {"negative sun offset", "-1800 s\ta.wav\r\n-0:30:00.0\tb.wav\r\n",
       {{"a.wav", -1800.0f}, {"b.wav", -1800.0f}}},
      // A start is read from its first 63 characters; beyond 2047 the rest of the line is the
      // next token, and it is the start that counts.
      {"1500-character start line", longStart + "\r\na.wav\r\n", {{"a.wav", 90.0f}}},
      {"3000-character start line", overlongStart + "\r\na.wav\r\n5\tb.wav", {{"a.wav", 0.0f}, {"b.wav", 5.0f}}},
  };
  for (const Case& c : cases) {
    const std::vector<Entry> got = TimedEntriesOf(c.Text);
    // The sizes must agree before the loop indexes both lists, hence the assertion that ends the
    // test.
    ASSERT_EQ(got.size(), c.Entries.size()) << c.Name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.Entries[i].first) << c.Name;
      EXPECT_FLOAT_EQ(got[i].second, c.Entries[i].second) << c.Name << " row " << i;
    }
  }
}

TEST(PlaylistFileTimes, SavedRowsLoadWithTheirStartTimes) {
  const std::string file = Folder() + CAFE + ".txt";
  // UTF-8 bytes on both platforms, unlike the file's own name above: this path is only written and
  // read back as text, never opened.
  const std::string cafe = "d:\\N\xC3\xA4" "chte 2026\\Grand Caf\xC3\xA9 \xC3\xBC.wav";
  // Each time form makes the full round trip through format, write and scan. 3725.5 s is 3600 + 2
  // * 60 + 5.5, so it is written as "3725.5 s" in form 0 and as "1:02:05.5" in form 1, and both
  // must load as the same number.
  for (int format : {0, 1}) {
    const float starts[] = {0.0f, 90.0f, 3725.5f};
    char texts[3][PLAYLIST_TIME_TEXT_SIZE];
    PlaylistFileRow rows[3];
    const char* paths[] = {"a.wav", cafe.c_str(), "c.wav"};
    for (int i = 0; i < 3; ++i) {
      FormatPlaylistTime(starts[i], format, 0, texts[i]);
      // A row only points at its texts, so the arrays texts and paths have to live until the file
      // is written.
      rows[i] = {texts[i], paths[i]};
    }
    ASSERT_TRUE(WritePlaylistFile(file.c_str(), rows, 3, 1));
    if (format == 0)
      EXPECT_EQ(ReadAll(file), "0 s\ta.wav\r\n90 s\t" + cafe + "\r\n3725.5 s\tc.wav\r\n");
    else
      EXPECT_EQ(ReadAll(file), "0.0\ta.wav\r\n1:30.0\t" + cafe + "\r\n1:02:05.5\tc.wav\r\n");
    std::vector<Entry> entries;
    ScanPlaylistEntries(file.c_str(), CollectTimed, &entries);
    ASSERT_EQ(entries.size(), 3u) << format;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(entries[i].first, paths[i]);
      EXPECT_FLOAT_EQ(entries[i].second, starts[i]) << "format " << format << " row " << i;
    }
  }
  // Without a time table only the paths are written.
  PlaylistFileRow plain[] = {{"5 s", "a.wav"}, {"", "b.wav"}};
  // The "5 s" of the first row must not reach the file when the last argument is 0.
  ASSERT_TRUE(WritePlaylistFile(file.c_str(), plain, 2, 0));
  EXPECT_EQ(ReadAll(file), "a.wav\r\nb.wav\r\n");
  // A successful save leaves neither of its side files behind.
  EXPECT_FALSE(Exists(file + ".new"));
  EXPECT_FALSE(Exists(file + ".old"));
  std::remove(file.c_str());
}

TEST(PlaylistFileTimes, FailedSaveKeepsTheOldFile) {
  const std::string file = Folder() + "kept.txt";
  { std::ofstream(file, std::ios::binary) << "old.wav\r\n"; }
  // The new file cannot be made: a folder holds its name.
  MakeFolder(file + ".new");
  PlaylistFileRow rows[] = {{"", "new.wav"}};
  // The save has to fail before it touches the old list, whose content is compared next.
  EXPECT_FALSE(WritePlaylistFile(file.c_str(), rows, 1, 0));
  EXPECT_EQ(ReadAll(file), "old.wav\r\n");
  rmdir((file + ".new").c_str());
  // A folder that does not exist.
  const std::string missing = Folder() + "no such folder/list.txt";
  EXPECT_FALSE(WritePlaylistFile(missing.c_str(), rows, 1, 0));
  EXPECT_FALSE(Exists(missing));
  std::remove(file.c_str());
}

// The random cases fit r * count / 32767 rounded down. With three rows, 16384 gives 1.5 and so row
// 1, 32766 gives 2.9999 and so row 2, and 32767 gives exactly 3, which is no row and wraps to 0.
// Random only counts together with loop.
TEST(PlaylistOrder, NextEntry) {
  const struct Case {
    int Current, Count, Random, Loop, R;
    PlaylistStep Step;
  } cases[] = {
      {0, 3, 0, 0, 0, {1, 1}},
      {2, 3, 0, 0, 0, {0, 0}},      // the last row without loop ends the list at row 0
      {2, 3, 0, 1, 0, {0, 1}},      // with loop it goes on at row 0
      {1, 3, 1, 0, 32767, {2, 1}},  // random without loop plays in order
      {1, 3, 1, 1, 0, {0, 1}},
      {0, 3, 1, 1, 16384, {1, 1}},
      {0, 3, 1, 1, 32766, {2, 1}},
      {0, 3, 1, 1, 32767, {0, 1}},  // r = 32767 draws the row count: row 0, and on
      {0, 0, 0, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const PlaylistStep step = ChooseNextPlaylistEntry(c.Current, c.Count, c.Random, c.Loop, c.R);
    EXPECT_EQ(step.Next, c.Step.Next) << c.Current << "/" << c.Count << " r " << c.R;
    EXPECT_EQ(step.Continues, c.Step.Continues) << c.Current << "/" << c.Count << " r " << c.R;
  }
}

// Stands in for the random generator by handing out the listed numbers from the front. The list
// needs one number for each draw, as front() on an empty vector is undefined.
int DrawFromList(void* context) {
  auto* draws = static_cast<std::vector<int>*>(context);
  const int r = draws->front();
  draws->erase(draws->begin());
  return r;
}

// The results fit one pass that swaps each row in turn with a drawn one. The draws 24575, 0,
// 32767, 8192 mean rows 2, 0, 3, 1 of four, and the order goes from abcd over cbad, bcad and bcda
// to badc. Swaps can neither lose nor double a row.
TEST(PlaylistOrder, ShuffleKeepsEveryRow) {
  const std::vector<std::string> rows = {"a.wav", "b.wav", "c.wav", "d.wav"};
  const struct Case {
    std::vector<int> Draws;
    std::vector<std::string> Result;
  } cases[] = {
      {{32767, 32767, 32767, 32767}, {"d.wav", "a.wav", "b.wav", "c.wav"}},
      {{0, 0, 0, 0}, {"d.wav", "a.wav", "b.wav", "c.wav"}},
      {{0, 8192, 16384, 24576}, {"a.wav", "b.wav", "c.wav", "d.wav"}},
      {{24575, 0, 32767, 8192}, {"b.wav", "a.wav", "d.wav", "c.wav"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths = rows;
    // DrawFromList uses up its list, so it works on a copy of the constant case.
    std::vector<int> draws = c.Draws;
    ShufflePlaylistPaths(paths, DrawFromList, &draws);
    EXPECT_EQ(paths, c.Result);
  }
  for (int count : {1, 2, 5})
    for (int r : {0, 1, 32766, 32767}) {
      // The largest number, 32767, must still give a row below the count here, unlike the wrap in
      // ChooseNextPlaylistEntry.
      const int row = DrawPlaylistRow(r, count);
      EXPECT_GE(row, 0);
      EXPECT_LT(row, count) << r << " of " << count;
    }
}

TEST(PlaylistTexts, StartTimesDelaysAndLogLines) {
  const struct Case {
    float Seconds;
    int Format, AbsoluteHours;
    const char* Text;
  } times[] = {
      {90.0f, 0, 0, "90 s"},       {2.5f, 0, 0, "2.5 s"},        {-1800.0f, 0, 0, "-1800 s"},
      {90.0f, 1, 0, "1:30.0"},     {90.0f, 1, 1, "00:01:30.0"},  {72000.0f, 1, 1, "20:00:00.0"},
      {5.25f, 1, 0, "5.2"},        {-1800.0f, 1, 0, "-30:00.0"}, {90.0f, 2, 0, ""},
  };
  for (const auto& c : times) {
    // The preset text shows that format 2 really writes an empty string and does not just leave
    // the buffer alone.
    char text[PLAYLIST_TIME_TEXT_SIZE] = "unchanged";
    FormatPlaylistTime(c.Seconds, c.Format, c.AbsoluteHours, text);
    EXPECT_STREQ(text, c.Text) << c.Seconds << " format " << c.Format;
  }
  char delay[64];
  FormatDelayText(1.0f, 10.0f, 1, delay, sizeof delay);
  EXPECT_STREQ(delay, "1 ... 10 s");
  FormatDelayText(2.5f, 10.0f, 0, delay, sizeof delay);
  EXPECT_STREQ(delay, "2.5 s");
  // The number runs linearly from the first delay to the second: 0 gives 1 s and 32767 gives 1 + 9
  // = 10 s. Without the random flag the first delay counts, whatever the number.
  EXPECT_DOUBLE_EQ(ComputePlaylistDelay(1.0f, 10.0f, 1, 0), 1.0);
  EXPECT_DOUBLE_EQ(ComputePlaylistDelay(1.0f, 10.0f, 1, 32767), 10.0);
  EXPECT_DOUBLE_EQ(ComputePlaylistDelay(1.0f, 10.0f, 0, 32767), 1.0);

  char line[256];
  FormatPlaylistLogLine("12/17/26 10:00:00.123", "d:\\list.txt", 1, line, sizeof line);
  EXPECT_STREQ(line, "12/17/26 10:00:00.123 d:\\list.txt started\r\n");
  FormatPlaylistLogLine("12/17/26 10:00:00.123", "", 0, line, sizeof line);
  EXPECT_STREQ(line, "12/17/26 10:00:00.123 playlist stopped\r\n");
}

TEST(PlaylistTimetable, MomentsAndTheFirstRow) {
  KeptGlobals kept;
  kept.Keep(gTimeTableLocation);
  TestClock clock;
  clock.UseOffset(120);
  clock.SetLocal(2026, 6, 10, 12, 0);
  const int64_t noon = clock.Now();

  // Absolute 08:00 and 20:00 at noon: 20:00 today comes first, 08:00 is tomorrow's.
  const float absolute[] = {8 * 3600.0f, 20 * 3600.0f};
  int64_t moment = 0;
  // Noon is both the start and the present here. 20:00 lies 8 h ahead, while 08:00 has passed and
  // lies 20 h ahead, so row 1 wins although it stands second.
  EXPECT_EQ(FindFirstTimetableRow(absolute, 2, ABSOLUTE_TIME, noon, noon, &moment), 1);
  EXPECT_EQ(moment, noon + 8 * 3600);
  EXPECT_EQ(ComputePlaylistMoment(ABSOLUTE_TIME, noon, absolute[0]), noon + 20 * 3600);
  // Equal moments: the first row wins.
  const float same[] = {13 * 3600.0f, 13 * 3600.0f};
  EXPECT_EQ(FindFirstTimetableRow(same, 2, ABSOLUTE_TIME, noon, noon, &moment), 0);
  // Relative to start always begins at row 0; a table without rows finds none.
  const float relative[] = {25.0f, 0.0f, 10.0f};
  // Row 1 with its 0 s would come earlier, but a table relative to its start is played in list
  // order and so waits 25 s for row 0.
  EXPECT_EQ(FindFirstTimetableRow(relative, 3, RELATIVE_TO_START, noon, noon, &moment), 0);
  EXPECT_EQ(moment, noon + 25);
  EXPECT_EQ(FindFirstTimetableRow(relative, 0, RELATIVE_TO_START, noon, noon, &moment), 0);
  // An empty table gives 0 just as row 0 does, so a caller has to check the count itself.
  EXPECT_EQ(FindFirstTimetableRow(absolute, 0, ABSOLUTE_TIME, noon, noon, &moment), 0);

  // Half an hour before sunset at a high latitude, on the local day of the clock.
  gTimeTableLocation = {63.4f, 10.4f};
  const int sunset = ComputeSunriseSunset(2);
  // The two bounds keep the next check meaningful: half an hour before a sunset after 20:00 is
  // still ahead at noon, and a sunset before 24:00 belongs to the same day.
  ASSERT_GT(sunset, 20 * 60);
  ASSERT_LT(sunset, 24 * 60);
  const int64_t midnight = noon - 12 * 3600;
  // ComputeSunriseSunset gives minutes of the local day, hence the factor 60 before the offset in
  // seconds.
  EXPECT_EQ(ComputePlaylistMoment(RELATIVE_TO_SUNSET, noon, -1800.0f), midnight + 60 * sunset - 1800);
  const int sunrise = ComputeSunriseSunset(1);
  // At noon the sunrise plus 600 s is over, so the moment moves on by 86400 s. The minutes are
  // still those computed for the clock's present day.
  EXPECT_EQ(ComputePlaylistMoment(RELATIVE_TO_SUNRISE, noon, 600.0f), midnight + 86400 + 60 * sunrise + 600);
}

TEST(PlaylistTimetable, DueMoments) {
  // Due means that Now is past Next, or that Next is not later than LastFired. At 100 for 100
  // nothing starts when the last start was at 0, but 101 for 101 starts when something also
  // started at 101.
  const struct Case {
    int64_t Now, Next, LastFired;
    bool Due;
  } cases[] = {
      {100, 100, 0, false},   // a moment is due once the clock has passed it
      {101, 100, 0, true},
      {101, 100, 101, true},  // not later than the last start: due at once
      {101, 101, 101, true},
      {105, 110, 101, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTimetableMomentDue(c.Now, c.Next, c.LastFired), c.Due)
        << c.Now << " " << c.Next << " " << c.LastFired;
}

}  // namespace
