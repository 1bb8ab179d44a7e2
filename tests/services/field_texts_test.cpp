// Time texts, file-name insertion and the small text queries of the services.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../text/fixed_clock.h"
#include "analysis/call_services.h"
#include "common/calendar.h"
#include "common/time_stamps.h"
#include "field/field_services.h"

namespace {

// The hours and minutes are offsets added to the seconds; the last two numbers are switches.
struct HmsCase {
  double seconds;
  int hours, minutes, forceHours, keepDecimals;
  const char* expected;
};

TEST(FormatHoursMinutesSecondsTest, Table) {
  // 3725.5 s is 3600 + 120 + 5.5, hence 1:02:05.5. Leading parts that are zero are left out unless
  // forceHours is set, and a zero decimal is left out unless keepDecimals is set.
  const HmsCase cases[] = {
      {3725.5, 0, 0, 0, 0, "1:02:05.5"},
      {3725.5, 0, 0, 1, 0, "01:02:05.5"},
      {65.0, 0, 0, 0, 0, "1:05"},
      {5.0, 0, 0, 0, 0, "5"},
      {5.0, 0, 0, 0, 1, "5.0"},
      {5.0, 0, 0, 1, 1, "00:00:05.0"},
      {12.25, 0, 0, 0, 0, "12.2"},   // "%.1f" rounds to even here
      {30.0, 0, 45, 0, 0, "45:30"},  // minute offset
      {30.0, 2, 0, 0, 0, "2:00:30"}, // hour offset
      {1800.0, 0, 45, 0, 0, "1:15:00"},  // minute offset carries into the hours
  };
  for (const HmsCase& c : cases) {
    char text[64];
    FormatHoursMinutesSeconds(text, c.seconds, c.hours, c.minutes, c.forceHours, c.keepDecimals);
    EXPECT_STREQ(text, c.expected) << c.seconds << " s";
  }
}

// A leading minus covers the whole time: "-1:30" is -(60 + 30) = -90, not -60 + 30. An empty text,
// or an empty part as in ":30", counts as 0.
TEST(ParseTimeSecondsTest, Table) {
  const struct {
    const char* text;
    float seconds;
  } cases[] = {
      {"1:30", 90.0f}, {"-1:30", -90.0f}, {"1:02:03", 3723.0f}, {"12.5", 12.5f},
      {"", 0.0f},      {"-7", -7.0f},     {"08:00:00", 28800.0f}, {":30", 30.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ParseTimeSeconds(c.text), c.seconds) << c.text;
}

TEST(FormatIsoTimeTest, UtcAndLocalWithOffset) {
  // Starting at 23:30 makes the offset of +2 hours cross midnight, so the date has to be carried
  // along. The 750 in the last field appears in none of the texts.
  CalendarTime t{2024, 5, 1, 23, 30, 9, 750};
  uint64_t fileTime = 0;
  ASSERT_TRUE(CalendarTimeToFileTime(t, &fileTime));
  char text[32];
  FormatIsoTimeWithOffset(fileTime, text, 0, 2);
  EXPECT_STREQ(text, "2024-05-01T23:30:09Z");  // the offset applies to local time only
  FormatIsoTimeWithOffset(fileTime, text, 1, 2);
  EXPECT_STREQ(text, "2024-05-02 01:30:09");
  FormatIsoTimeWithOffset(fileTime, text, 1, -1);
  EXPECT_STREQ(text, "2024-05-01 22:30:09");
}

TEST(InsertBeforeExtensionTest, Table) {
  const struct {
    const char* path;
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\data\\ch1 0001.wav", "_bat", "C:\\data\\ch1 0001_bat.wav"},
      {"C:\\data\\noext", "_x", "C:\\data\\noext_x"},
      // A dot in a folder name starts no extension: the text goes at the end. A cut at the
      // last dot of the whole path would put the text into the folder's name, and a rename
      // to that path would aim at a folder that does not exist.
      {"D:\\data.v2\\file", "_x", "D:\\data.v2\\file_x"},
      {"D:\\data.v2\\ch1 0001.wav", "_bat", "D:\\data.v2\\ch1 0001_bat.wav"},
      {"archive.tar.gz", "_1", "archive.tar_1.gz"},
  };
  for (const auto& c : cases) {
    char path[2048];
    strcpy(path, c.path);
    InsertBeforeExtension(path, c.text);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

// The name with its extension ends at 254 characters: 250 times n plus ".wav". The inserted text
// stands at the end of the name, so it is lost in the cut.
TEST(InsertBeforeExtensionTest, LongNameIsCutNeverTheExtension) {
  char path[2048];
  std::string name(260, 'n');
  snprintf(path, sizeof path, "C:\\d\\%s.wav", name.c_str());
  InsertBeforeExtension(path, "_x");
  EXPECT_EQ(std::string(path), "C:\\d\\" + std::string(250, 'n') + ".wav");
}

// The path has 2030 + 7 = 2037 characters; ten more give 2047, which with the NUL just fills the
// buffer.
TEST(InsertBeforeExtensionTest, FullBufferKeepsExtensionAndBound) {
  char path[2048];
  std::string folder(2030, 'f');
  snprintf(path, sizeof path, "%s\\ab.wav", folder.c_str());
  InsertBeforeExtension(path, "0123456789");
  const size_t length = strlen(path);
  EXPECT_LE(length, 2047u);
  EXPECT_STREQ(path + length - 4, ".wav");
}

// The expected name holds a literal date, so the test sets the local time itself instead of
// depending on the day it runs.
class AddDateToFileNameTest : public FixedClockTest {};

TEST_F(AddDateToFileNameTest, InsertsTodayBeforeTheExtension) {
  SetLocal({2024, 5, 1, 10, 0, 0, 0});
  char path[2048] = "C:\\data\\files_RECENT.log";
  AddDateToFileName(path);
  EXPECT_STREQ(path, "C:\\data\\files_RECENT 2024-05-01.log");
}

// Blanks around the prefix are dropped, and one space joins it to the name behind the last
// backslash.
TEST(PrefixFileNameTest, Table) {
  const struct {
    const char* path;
    const char* prefix;
    const char* expected;
  } cases[] = {
      {"D:\\data\\ch1 0001.wav", "  Pipistrelloid  ", "D:\\data\\Pipistrelloid ch1 0001.wav"},
      {"name.wav", "Myotis", "Myotis name.wav"},
  };
  for (const auto& c : cases) {
    char path[2048];
    char prefix[256];
    strcpy(path, c.path);
    strcpy(prefix, c.prefix);
    PrefixFileName(path, prefix);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

// Both results have a file name of 251 characters: 5 of the prefix, a space and 245, then no
// prefix, a space and 250. The joining space stays even when nothing of the prefix is left.
TEST(PrefixFileNameTest, PrefixGivesWayToLongNames) {
  char path[2048];
  std::string name(245, 'n');
  snprintf(path, sizeof path, "D:\\%s", name.c_str());
  char prefix[64] = "Nyctalus";
  PrefixFileName(path, prefix);
  EXPECT_EQ(std::string(path), "D:\\Nycta " + name);

  std::string longName(250, 'n');
  snprintf(path, sizeof path, "D:\\%s", longName.c_str());
  strcpy(prefix, "Nyctalus");
  PrefixFileName(path, prefix);
  EXPECT_EQ(std::string(path), "D:\\ " + longName);
}

TEST(FormatGpsPositionTextTest, AfterDefaultsWithInputOnAndOff) {
  SetGpsDefaults();
  // Set by hand because SetGpsDefaults leaves FixValid as it is.
  gGpsState.FixValid = 0;
  char text[256] = "keep";
  FormatGpsPositionText(text);
  EXPECT_STREQ(text, "keep");  // GPS input off

  gGpsSettings.SetupFlags |= GpsSetupFlags::ENABLED;
  FormatGpsPositionText(text);
  // Without a valid fix the values are still written, each followed by a question mark.
  EXPECT_STREQ(text, " lat=0.000000? lon=0.000000? ele=0.000000?");

  gGpsState.FixValid = 1;
  // The three values are exact in a float, so the six decimals can be compared as text.
  gGpsState.Latitude = 52.5f;
  gGpsState.Longitude = -13.25f;
  gGpsState.Elevation = 34.0f;
  FormatGpsPositionText(text);
  EXPECT_STREQ(text, " lat=52.500000 lon=-13.250000 ele=34.000000");
  SetGpsDefaults();
  gGpsState.FixValid = 0;
}

// The extra columns do not simply add up: starting from 2, recent adds 1 and groups adds 2, but
// both together give 6, not 5.
TEST(GetCurrentFileColumnTest, GroupsAndRecentColumns) {
  const int32_t savedFlags = gCallSettings.Flags;
  const int32_t savedReset = gLogResetEnabled;
  const struct {
    bool groups, recent;
    int column;
  } cases[] = {{false, false, 2}, {false, true, 3}, {true, false, 4}, {true, true, 6}};
  for (const auto& c : cases) {
    gCallSettings.Flags = c.groups ? static_cast<int32_t>(CallFlags::GROUPS) : 0;
    gLogResetEnabled = c.recent ? 1 : 0;
    EXPECT_EQ(GetCurrentFileColumn(), c.column) << c.groups << c.recent;
  }
  // EXPECT_EQ does not leave the test on a failure, so the saved globals are put back in that case
  // too.
  gCallSettings.Flags = savedFlags;
  gLogResetEnabled = savedReset;
}

// Surrounding blanks are ignored and the extension must come last. It counts in all lower or all
// upper case; the mixed "c.Wav" is refused, while a bare ".wav" is accepted.
TEST(IsWavFileNameTest, Table) {
  const struct {
    const char* name;
    int expected;
  } cases[] = {{"a.wav", 1}, {"  b.WAV  ", 1}, {"c.Wav", 0}, {"wav", 0}, {".wav", 1}, {"d.wav.txt", 0}};
  for (const auto& c : cases) EXPECT_EQ(IsWavFileName(c.name), c.expected) << c.name;
}

}  // namespace
