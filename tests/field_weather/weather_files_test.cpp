// Weather from other programs' files: the text helpers, the generic log reader and the
// current-data INI files of the two station programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/field_weather/weather_fixture.h"

namespace {

#ifdef _WIN32
// Paths are compared with CurrentInputFile as plain strings, so the test has to join folder and
// name with the separator of the platform.
constexpr char SEP = '\\';
#else
constexpr char SEP = '/';
#endif

// Gives each test an empty folder of its own and the means to play the other program: write or
// extend a file, make it look older and point the settings at it. The readers keep their progress
// in gWeatherValues and gWeatherSettings, so the order of writes and reads within a test matters.
class WeatherFilesTest : public WeatherTest {
 protected:
  void SetUp() override {
    WeatherTest::SetUp();
    // The object's address and the test's name together keep the folders of different tests apart.
    folder_ = (std::filesystem::temp_directory_path() /
               ("weather_files_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
    // Write appends by default, so a file left by an aborted run would put its old lines in front
    // of the new ones.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return folder_ + SEP + name; }

  // Appends the way a logging program does, or replaces the file when append is false. Binary mode
  // keeps the line ends exactly as given on each platform.
  void Write(const std::string& name, const std::string& text, bool append = true) {
    FILE* file = std::fopen(Path(name).c_str(), append ? "ab" : "wb");
    ASSERT_TRUE(file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // Last-write times a whole second apart: the newest is the one given the latest.
  void SetAge(const std::string& name, int secondsAgo) {
    std::filesystem::last_write_time(Path(name), std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::seconds(secondsAgo));
  }

  // The first column is that of the stamp; the values follow in the order temperature, humidity,
  // pressure. Columns count from 1, and 0 means none. Entries beyond the given list keep what they
  // held.
  void UseGenericLog(const std::string& pattern, const char* delimiter, std::initializer_list<int> columns) {
    gWeatherSettings.Model = GENERIC_LOG_FILE;
    std::snprintf(gWeatherSettings.InputLogFile, sizeof gWeatherSettings.InputLogFile, "%s", Path(pattern).c_str());
    std::snprintf(gWeatherSettings.Delimiter, sizeof gWeatherSettings.Delimiter, "%s", delimiter);
    int i = 0;
    for (int column : columns) gWeatherSettings.FieldIndex[i++] = column;
  }

  std::string folder_;
};

TEST(WeatherTextHelpers, DelimitersFieldsBlanksAndNumbers) {
  const struct {
    const char* in;
    const char* out;
  } tokens[] = {{"<SP>,", " ,"}, {"<HT>", "\t"}, {";", ";"}, {"a<SP><SP>b<HT>", "a  b\t"}};
  for (const auto& t : tokens) {
    char text[32];
    // The helpers change the text in place, so each case works on a copy in a buffer.
    std::snprintf(text, sizeof text, "%s", t.in);
    DecodeDelimiterTokens(text);
    EXPECT_STREQ(text, t.out) << t.in;
  }

  // Fields count from 0 here, and the result is the field's offset in the line: in "a;bb;;c" field
  // 2 is empty and starts at 5. A field that doesn't exist gives an empty text and 0, and so does
  // the empty end after a last delimiter.
  const struct {
    const char* line;
    int n;
    const char* delimiter;
    const char* text;
    int offset;
  } fields[] = {
      {"a;bb;;c\r\n", 0, ";", "a", 0},     {"a;bb;;c\r\n", 1, ";", "bb", 2},
      {"a;bb;;c\r\n", 2, ";", "", 5},      {"a;bb;;c\r\n", 3, ";", "c\r\n", 6},
      {"a;bb;;c\r\n", 4, ";", "", 0},      {"a;b;", 2, ";", "", 0},
      {"1 , 21.5 , 40", 1, " ,", " 21.5", 3}, {"x", -1, ",", "", 0},
  };
  for (const auto& f : fields) {
    // The filling shows that the output is emptied even when there is no such field.
    char out[64] = "junk";
    EXPECT_EQ(GetDelimitedField(f.line, f.n, f.delimiter, out, sizeof out), f.offset) << f.line << " " << f.n;
    EXPECT_STREQ(out, f.text) << f.line << " " << f.n;
  }

  // Each pair of blanks becomes one in a single pass, and the result is not looked at again: four
  // blanks leave two, and five leave two from the pairs and the odd one.
  const struct {
    const char* in;
    const char* out;
  } blanks[] = {{"a  b", "a b"}, {"a   b", "a  b"}, {"a    b", "a  b"}, {"a     b", "a   b"}, {" x ", " x "}};
  for (const auto& b : blanks) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", b.in);
    CollapseDoubleBlanks(text);
    EXPECT_STREQ(text, b.out) << '"' << b.in << '"';
  }

  // The cut comes at the first character that can't belong to a number. Blanks, comma, slash, line
  // end and the byte B0 stay, while a colon or a letter ends the text. The literal is split
  // because a C after \xB0 would be read as another hex digit.
  const struct {
    const char* in;
    const char* out;
  } numbers[] = {{"21.5\xB0" "C", "21.5\xB0"}, {"12:30", "12"}, {" -3,5 \r\n", " -3,5 \r\n"}, {"hPa", ""}, {"1/2", "1/2"}};
  for (const auto& n : numbers) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", n.in);
    CutAtNonNumeric(text);
    EXPECT_STREQ(text, n.out) << n.in;
  }
}

TEST_F(WeatherFilesTest, GenericLogTakesOnlyNewStampsOfTheNewestFile) {
  // The bits that select values start at bit 9, so 0x200 asks for temperature and 0x400 for
  // humidity.
  gWeatherSettings.SetupFlags = 0x201 | 0x400;  // temperature, humidity
  UseGenericLog("*log.txt", ";", {2, 3, 4});
  Write("1217log.txt", "1;17.12.26 21:00;20.1;50\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(1), 1);  // priming notes the stamp only
  EXPECT_STREQ(gWeatherValues.SourceStamp, "17.12.26 21:00");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "");

  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);  // same line: the path is noted, nothing taken
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "");
  EXPECT_EQ(gWeatherValues.Valid, 0);

  // The first stamp that differs from the noted one. Both selected values arrive, so the reading
  // counts as valid.
  Write("1217log.txt", "2;17.12.26 21:01;20.4;51\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "20.4");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "51");  // the line end is not in the value
  EXPECT_EQ(gWeatherValues.Valid, 1);
  EXPECT_STREQ(gWeatherSettings.CurrentInputFile, Path("1217log.txt").c_str());

  // The other program rewrites the file without a new reading.
  gWeatherValues.Valid = 0;
  // The last line keeps the stamp 21:01 but has other values. The stamp alone decides, so 99.9
  // must not be taken, and Valid, cleared above, must stay 0.
  Write("1217log.txt", "1;17.12.26 21:00;20.1;50\r\n2;17.12.26 21:01;99.9;99\r\n", false);
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "20.4");
  EXPECT_EQ(gWeatherValues.Valid, 0);

  // Midnight: a newer file. Its first cycle only notes the path, the next new stamp is taken.
  SetAge("1217log.txt", 60);
  Write("1218log.txt", "1;18.12.26 00:00;19.0;55\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherSettings.CurrentInputFile, Path("1218log.txt").c_str());
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "20.4");
  Write("1218log.txt", "2;18.12.26 00:01;18.5;56\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "18.5");
  EXPECT_EQ(gWeatherValues.Valid, 1);
}

TEST_F(WeatherFilesTest, MissingOrTooLongColumnLeavesTheReadingIncomplete) {
  gWeatherSettings.SetupFlags = 0x201 | 0x400 | 0x800;  // temperature, humidity, pressure
  // The delimiter decodes to a blank and a comma, two characters that separate only together.
  UseGenericLog("wx.csv", "<SP>,", {1, 3, 4, 5});
  Write("wx.csv", "21:00:00 , x , 20.0\xB0" "C , 50\r\n");
  // The first call notes the stamp and the second the path. Only after both is the next new line
  // taken.
  ReadGenericWeatherLogFile(1);
  ReadGenericWeatherLogFile(0);
  // A line with double blanks: "<SP>," splits after they are collapsed; no fifth column.
  Write("wx.csv", "21:01:00 , x ,  21.5\xB0" "C , 48\r\n");
  // The call still returns 1, as the file was read. That a selected value is missing shows only in
  // Valid and in the empty pressure, while the values that were found are stored.
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "21.5\xB0");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "48");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "");
  EXPECT_EQ(gWeatherValues.Valid, 0);

  // The pressure is too long for its field and is left empty instead of being cut short, since a
  // shortened number could pass for a real one.
  Write("wx.csv", "21:02:00 , x , 21.7 , 47 , 1013.25000\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "21.7");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "");  // 10 characters
  EXPECT_EQ(gWeatherValues.Valid, 0);

  Write("wx.csv", "21:03:00 , x , 21.8 , 46 , 1013.2\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "1013.2");
  EXPECT_EQ(gWeatherValues.Valid, 1);
  // The complete reading is marked with the current tick.
  EXPECT_EQ(gWeatherValues.LastValidTick, gWeatherTestTick);
}

// Blank-separated columns padded with runs of blanks line up only after the runs are collapsed.
TEST_F(WeatherFilesTest, BlankDelimitedColumnsAreSplitAfterCollapsingBlanks) {
  gWeatherSettings.SetupFlags = 0x201 | 0x400;
  // Uncollapsed, "21:01  20.7  44" would split at each blank into "21:01", an empty field and
  // "20.7", and the temperature would land in the humidity column.
  UseGenericLog("blanks.txt", "<SP>", {1, 2, 3});
  Write("blanks.txt", "21:00  20.5  45\r\n");
  ReadGenericWeatherLogFile(1);
  ReadGenericWeatherLogFile(0);
  Write("blanks.txt", "21:01  20.7  44\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "20.7");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "44");
  EXPECT_EQ(gWeatherValues.Valid, 1);
}

TEST_F(WeatherFilesTest, StampColumnZeroOrNoMatchTakesNothing) {
  gWeatherSettings.SetupFlags = 0x201;
  // Without a stamp column no line can be told from the one before, so the new value 21 is not
  // taken, although the call returns 1.
  UseGenericLog("a.txt", ",", {0, 2});
  Write("a.txt", "1,20\r\n");
  ReadGenericWeatherLogFile(1);
  ReadGenericWeatherLogFile(0);
  Write("a.txt", "2,21\r\n");
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "");

  // With no matching file the call returns 0 and the path noted earlier is emptied.
  UseGenericLog("none*.txt", ",", {1, 2});
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 0);
  EXPECT_STREQ(gWeatherSettings.CurrentInputFile, "");

  // A file of a single character gives 0, like a file that isn't there.
  Write("short.txt", "1");
  UseGenericLog("short.txt", ",", {1, 2});
  EXPECT_EQ(ReadGenericWeatherLogFile(0), 0);
}

TEST_F(WeatherFilesTest, LastLineOfALongLogIsReadFromItsTail) {
  gWeatherSettings.SetupFlags = 0x201;
  UseGenericLog("long.txt", "\t", {1, 2});
  std::string text;
  // About 4700 bytes in 500 lines. The first column counts up and serves as the stamp, so "499"
  // proves that the last line was found.
  for (int i = 0; i < 500; ++i) text += std::to_string(i) + "\t" + std::to_string(i % 30) + ".5\r\n";
  Write("long.txt", text);
  ReadGenericWeatherLogFile(1);
  EXPECT_STREQ(gWeatherValues.SourceStamp, "499");
  ReadGenericWeatherLogFile(0);
  Write("long.txt", "500\t-3.5\r\n");
  ReadGenericWeatherLogFile(0);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "-3.5");
}

// Here values stand in quotes, most of them in two units, and the sections are named for indoor
// and outdoor.
const char kCurrentData[] =
    "[time]\r\nlast_actualisation=1734465600\r\n"
    "[indoor_temperature]\r\ndeg_C=\"21.3\"\r\ndeg_F=\"70.3\"\r\n"
    "[outdoor_temperature]\r\ndeg_C=\"-4.2\"\r\ndeg_F=\"24.4\"\r\n"
    "[indoor_humidity]\r\npercent=\"40\"\r\n[outdoor_humidity]\r\npercent=\"88\"\r\n"
    "[pressure_relative]\r\nhpa=\"1013.2\"\r\ninHg=\"29.92\"\r\n"
    "[rain_1h]\r\nmm=\"0.3\"\r\ninch=\"0.01\"\r\n"
    "[wind_speed]\r\nmps=\"3.1\"\r\nmph=\"6.9\"\r\n[wind_direction]\r\ndeg=\"225\"\r\n";
// The other layout has no quotes, a written date as its stamp and a numbered section for each
// channel.
const char kKlimaLogg[] =
    "[time]\r\nlast_actualisation=2026-12-17 21:30:00\r\n"
    "[temperature_channel_0]\r\ndeg_C=7.5\r\n[humidity_channel_0]\r\npercent=91\r\n"
    "[temperature_channel_5]\r\ndeg_C=3.0\r\n[humidity_channel_5]\r\npercent=70\r\n";

TEST_F(WeatherFilesTest, CurrentDataFilesOfBothLayouts) {
  gWeatherSettings.Model = HEAVY_WEATHER_FILE;
  // Six bits from bit 9 select temperature to wind direction; 0xF0 switches to the second units,
  // such as deg_F and inHg. Stations 0 and 1 are indoor and outdoor, and from 2 on the channel is
  // the number less 2, so 7 reads channel 5. Bits 17 and 18 select temperature and humidity of the
  // second station, which land in the last two fields.
  const struct {
    const char* name;
    const char* text;
    uint32_t flags;
    uint32_t station, station2;
    const char* expected[WEATHER_FIELD_COUNT];
  } cases[] = {
      {"currdat.lst", kCurrentData, 0x3F << 9, 1, 0, {"-4.2", "88", "1013.2", "0.3", "3.1", "225", "", "", "", ""}},
      {"currdat.lst", kCurrentData, (0x3F << 9) | 0xF0, 0, 0, {"70.3", "40", "29.92", "0.01", "6.9", "225", "", "", "", ""}},
      {"KlimaLogg.dat1", kKlimaLogg, 0x3 << 9 | 0x3 << 17, 2, 7, {"7.5", "91", "", "", "", "", "", "", "3.0", "70"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Values of the case before would otherwise remain in fields that this one expects empty.
    ClearWeatherValues();
    // Replaces the file: the first two cases share a name, and appending would leave each section
    // in it twice.
    Write(c.name, c.text, false);
    std::snprintf(gWeatherSettings.InputLogFile, sizeof gWeatherSettings.InputLogFile, "%s", Path(c.name).c_str());
    gWeatherSettings.SetupFlags = static_cast<int32_t>(c.flags | 1);
    gWeatherSettings.Station = c.station;
    gWeatherSettings.Station2 = c.station2;
    EXPECT_EQ(ReadWeatherIniFile(1), 1);
    // Unlike the log reader, this one returns 0 when there is nothing new.
    EXPECT_EQ(ReadWeatherIniFile(0), 0);  // the stamp is unchanged
    EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "");
    // Emptying the noted stamp makes the one in the file count as new without writing the file
    // again.
    gWeatherValues.SourceStamp[0] = '\0';  // a new stamp
    EXPECT_EQ(ReadWeatherIniFile(0), 1);
    // Goes through all the fields, so a value stored without being selected is found as well.
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) EXPECT_STREQ(gWeatherValues.Value[k], c.expected[k]) << k;
    EXPECT_EQ(gWeatherValues.Valid, 1);
  }
  // UV index selected: no such section, never complete; the others are still stored.
  ClearWeatherValues();
  std::snprintf(gWeatherSettings.InputLogFile, sizeof gWeatherSettings.InputLogFile, "%s", Path("currdat.lst").c_str());
  // The result is 0 because one selected value can't be found, yet the temperature is stored. A
  // caller must therefore look at Valid before using the values as a whole.
  gWeatherSettings.SetupFlags = 0x201 | (1 << (9 + WEATHER_UVINDEX));
  gWeatherSettings.Station = 1;
  EXPECT_EQ(ReadWeatherIniFile(0), 0);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "-4.2");
  EXPECT_EQ(gWeatherValues.Valid, 0);
  // Station 8 has no section.
  ClearWeatherValues();
  gWeatherSettings.SetupFlags = 0x201;
  // Nothing selected can be found for this station, so the call returns 0.
  gWeatherSettings.Station = 8;
  EXPECT_EQ(ReadWeatherIniFile(0), 0);
}

}  // namespace
