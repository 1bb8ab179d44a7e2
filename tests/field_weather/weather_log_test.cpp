// The weather log in its four formats, its daily name, the sampling grid and a damaged tail;
// and what the settings dialog's OK stores.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/field_weather/weather_fixture.h"

namespace {

#ifdef _WIN32
// Puts readings into the shared gWeatherValues, has the log writer add lines to a file and
// compares the bytes found on disk. The fixture points gConfig.BaseDirectory at a temporary
// folder, NewValues supplies the readings and Read fetches the result. A line is written only when
// the time text of the values has changed since the last one, so the tests call NewValues before
// each line they expect. The sampling test goes through PollWeatherStation instead, on the
// fixture's tick clock. The dialog tests at the end need no fixture, since they work on local
// structs and constant tables.
constexpr char SEP = '\\';
#else
constexpr char SEP = '/';
#endif

class WeatherLogTest : public WeatherTest {
 protected:
  // The base SetUp has to run first: it keeps gConfig.BaseDirectory before this one overwrites it,
  // and it sets the default flags that are replaced here.
  void SetUp() override {
    WeatherTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() /
               ("weather_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string();
    // Clears what an aborted run may have left, because the writer would append to an old log and
    // the byte comparisons would fail.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The directory must end in a separator, since the expected log path is this text with the
    // file name put straight behind it.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s%c", folder_.c_str(), SEP);
    // 0x601 is 0x1 for enabled, 0x200 for field 0 and 0x400 for field 1; field k has bit 9 + k.
    gWeatherSettings.SetupFlags = 0x601 | WeatherSetupFlags::LOG_FILE;  // temperature, humidity
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Binary mode keeps the CR LF pairs that the expected texts contain. A missing file reads as
  // empty text, so it shows up as a failed comparison and not as an error here.
  std::string Read(const std::string& name) const {
    std::ifstream file(folder_ + SEP + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // New values: another time text, so that the next line is due.
  void NewValues(const char* stamp, const char* temperature, const char* humidity) {
    std::snprintf(gWeatherValues.ValuesTime, sizeof gWeatherValues.ValuesTime, "%.19s", stamp);
    std::snprintf(gWeatherValues.Value[WEATHER_TEMPERATURE], 11, "%s", temperature);
    std::snprintf(gWeatherValues.Value[WEATHER_HUMIDITY], 11, "%s", humidity);
  }

  std::string folder_;
};

// Each format gets two lines with a refused one between them. The second HTML or XML record must
// go in front of the closing text, which the expected files therefore hold only once.
TEST_F(WeatherLogTest, EachFormatByteForByte) {
  const struct {
    uint32_t format;
    const char* name;
    const char* expected;
  } cases[] = {
      {WEATHER_LOG_TXT, "weather.txt",
       "time\ttemperature\thumidity\r\n12/17/26 21:30:00\t21.5\t45\r\n12/17/26 21:31:00\t-3.0\t--\r\n"},
      {WEATHER_LOG_CSV, "weather.csv",
       "time;temperature;humidity\r\n12/17/26 21:30:00;21.5;45\r\n12/17/26 21:31:00;-3.0;--\r\n"},
      {WEATHER_LOG_HTML, "weather.html",
       "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
       "CELLPADDING=2>\r\n\r\n<TR><TD>time</TD><TD>temperature</TD><TD>humidity</TD></TR>"
       "<TR><TD>12/17/26 21:30:00</TD><TD>21.5</TD><TD>45</TD></TR>"
       "<TR><TD>12/17/26 21:31:00</TD><TD>-3.0</TD><TD>--</TD></TR></TABLE></BODY></HTML>"},
      {WEATHER_LOG_XML, "weather.xml",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- created by Quorvel-TOLVANE (www.quorvel.example) --> \r\n"
       "<weather>\r\n"
       "<record><time>12/17/26 21:30:00</time><temperature>21.5</temperature><humidity>45</humidity></record>"
       "<record><time>12/17/26 21:31:00</time><temperature>-3.0</temperature><humidity>--</humidity></record>"
       "</weather>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gWeatherSettings.LogFileFormat = c.format;
    // Forgets the last line of the previous format, so that the first write here does not depend
    // on it.
    gWeatherValues.LoggedTime[0] = '\0';
    // The values are stamped two seconds before the line. The file shows 21:30:00, so the time
    // column comes from the argument and the stamp only decides whether there is anything new.
    NewValues("12/17/26 21:29:58", "21.5", "45");
    EXPECT_EQ(WriteWeatherLogLine("12/17/26 21:30:00"), 1);
    EXPECT_EQ(WriteWeatherLogLine("12/17/26 21:30:30"), 0);  // no new values since
    NewValues("12/17/26 21:30:58", "-3.0", "--");
    EXPECT_EQ(WriteWeatherLogLine("12/17/26 21:31:00"), 1);
    EXPECT_EQ(Read(c.name), c.expected);
  }
}

TEST_F(WeatherLogTest, HeaderWithoutFieldsAndOfOtherFormats) {
  gWeatherSettings.SetupFlags = 0x1;
  char head[512];
  FormatWeatherLogHeader(WEATHER_LOG_TXT, head, sizeof head);
  EXPECT_STREQ(head, "time\r\n");
  // The buffer still holds the text header, so the empty result also shows that it is overwritten.
  FormatWeatherLogHeader(WEATHER_LOG_XML, head, sizeof head);
  EXPECT_STREQ(head, "");
  gWeatherSettings.LogFileFormat = WEATHER_LOG_TXT;
  NewValues("12/17/26 21:29:58", "21.5", "45");
  WriteWeatherLogLine("12/17/26 21:30:00");
  EXPECT_EQ(Read("weather.txt"), "time\r\n12/17/26 21:30:00\r\n");
}

// The input is in the ANSI code page: the single byte B0 must become C2 B0 to fit the declared
// UTF-8, and markup characters must become entities.
TEST_F(WeatherLogTest, XmlStaysOneDocumentWithEscapedUtf8Values) {
  gWeatherSettings.LogFileFormat = WEATHER_LOG_XML;
  const char* temperatures[] = {"21.5\xB0", "a&b", "<1>"};
  for (int i = 0; i < 3; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "12/17/26 21:3%d:00", i);
    NewValues(time, temperatures[i], "45");
    ASSERT_EQ(WriteWeatherLogLine(time), 1);
  }
  const std::string text = Read("weather.xml");
  // The closing tag is 10 characters long, so it has to be the very end of the file; the next
  // check makes its first and last occurrence the same.
  EXPECT_EQ(text.find("</weather>"), text.size() - 10);
  EXPECT_EQ(text.find("</weather>"), text.rfind("</weather>"));
  EXPECT_NE(text.find("<temperature>21.5\xC2\xB0</temperature>"), std::string::npos);
  EXPECT_NE(text.find("<temperature>a&amp;b</temperature>"), std::string::npos);
  EXPECT_NE(text.find("<temperature>&lt;1&gt;</temperature>"), std::string::npos);
#ifndef _WIN32
  // A real parser judges the whole document. xmllint has to be installed, as a missing program
  // also gives a non-zero result.
  const std::string command = "xmllint --noout '" + folder_ + "/weather.xml' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
#endif
}

// The date in the name comes from the local clock and not from the line's time text, so the clock
// has to be moved past midnight before the second file starts with its own header.
TEST_F(WeatherLogTest, DailyLogNameCarriesTheDate) {
  gWeatherSettings.SetupFlags |= WeatherSetupFlags::DAILY_LOG_FILE;
  gWeatherSettings.LogFileFormat = WEATHER_LOG_CSV;
  EXPECT_EQ(GetWeatherLogPath(), folder_ + SEP + "weather 2026-12-17.csv");
  NewValues("12/17/26 23:59:58", "1.0", "90");
  WriteWeatherLogLine("12/17/26 23:59:59");
  clock_.SetLocal(2026, 12, 18, 0, 0, 30);
  NewValues("12/18/26 00:00:28", "0.5", "91");
  WriteWeatherLogLine("12/18/26 00:00:30");
  EXPECT_EQ(Read("weather 2026-12-17.csv"), "time;temperature;humidity\r\n12/17/26 23:59:59;1.0;90\r\n");
  EXPECT_EQ(Read("weather 2026-12-18.csv"), "time;temperature;humidity\r\n12/18/26 00:00:30;0.5;91\r\n");
}

TEST_F(WeatherLogTest, DamagedTailKeepsTheOldFileAside) {
  const struct {
    uint32_t format;
    const char* name;
    const char* aside;
    const char* tail;
  } cases[] = {{WEATHER_LOG_XML, "weather.xml", "weather damaged.xml", "</weather>"},
               {WEATHER_LOG_HTML, "weather.html", "weather damaged.html", "</TABLE></BODY></HTML>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gWeatherSettings.LogFileFormat = c.format;
    NewValues("12/17/26 21:29:58", "21.5", "45");
    ASSERT_EQ(WriteWeatherLogLine("12/17/26 21:30:00"), 1);
    std::string old = Read(c.name);
    // "</weather>" becomes "</weat" and "</HTML>" becomes "</H", so the writer no longer finds the
    // closing text where it would insert the next record.
    old.resize(old.size() - 4);  // cut inside the closing text, as a crash while writing leaves it
    // The temporary stream closes at the end of this statement, before the writer opens the file.
    std::ofstream(folder_ + SEP + c.name, std::ios::binary | std::ios::trunc) << old;
    NewValues("12/17/26 21:30:58", "22.0", "44");
    ASSERT_EQ(WriteWeatherLogLine("12/17/26 21:31:00"), 1);
    // The file put aside holds exactly the cut bytes, so the earlier records are not lost.
    EXPECT_EQ(Read(c.aside), old);
    const std::string fresh = Read(c.name);
    EXPECT_EQ(fresh.find("21:30:00"), std::string::npos);
    EXPECT_NE(fresh.find("21:31:00"), std::string::npos);
    EXPECT_EQ(fresh.rfind(c.tail), fresh.size() - std::strlen(c.tail));
  }
  // A text log cut inside its last line gets its line end before the next line.
  gWeatherSettings.LogFileFormat = WEATHER_LOG_TXT;
  // This format has no closing text, so the cut line stays in weather.txt with its short value 21
  // and only a CR LF is added.
  std::ofstream(folder_ + SEP + "weather.txt", std::ios::binary) << "time\ttemperature\thumidity\r\n12/17/26 21:30:00\t21";
  NewValues("12/17/26 21:31:58", "23.0", "43");
  WriteWeatherLogLine("12/17/26 21:32:00");
  EXPECT_EQ(Read("weather.txt"),
            "time\ttemperature\thumidity\r\n12/17/26 21:30:00\t21\r\n12/17/26 21:32:00\t23.0\t43\r\n");
}

// A cycle runs every 1300 ms, so lines fall at 0, 61100, 120900 and 180700 ms after the start, the
// first cycles past each full minute. Were the next line counted from the last write, the third
// would come at 122200 ms, beyond the 1300 ms allowed.
TEST_F(WeatherLogTest, LinesFollowAFixedSamplingGrid) {
  gWeatherSettings.Model = DAVIS_VANTAGE;  // no port: the cycle still writes the log
  gWeatherSettings.SampleInterval = 60;
  gWeatherSettings.Timeout = 1e6f;
  gWeatherValues.LastValidTick = 1;  // no reconnect in this test
  station_.PortOpens = false;
  const uint64_t start = gWeatherTestTick;
  int lines = 0;
  std::vector<uint64_t> written;
  for (uint64_t t = start; t < start + 190000; t += 1300) {
    gWeatherTestTick = t;
    char time[32];
    std::snprintf(time, sizeof time, "%llu", static_cast<unsigned long long>(t));
    NewValues(time, "1.0", "2");  // new values every cycle
    const uint64_t due = gWeatherValues.NextLogTick;
    PollWeatherStation();
    // A moved due time is taken as the sign that this cycle wrote a line.
    if (gWeatherValues.NextLogTick != due) {
      written.push_back(t);
      ++lines;
    }
  }
  // Due at once, then at start + 60 s, + 120 s, + 180 s: the grid, not the write times.
  ASSERT_EQ(lines, 4);
  EXPECT_EQ(written[0], start);
  for (int i = 1; i < 4; ++i) {
    EXPECT_GT(written[i], start + 60000u * i);
    EXPECT_LE(written[i], start + 60000u * i + 1300);
  }
  EXPECT_EQ(gWeatherValues.NextLogTick, start + 240000);
}

// The same settings struct goes through two conversions, so the second can show which values
// survive input that cannot be used.
TEST(WeatherDialogOk, ControlsToSettings) {
  WeatherDialogControls c{};
  c.PortIndex = 2;
  std::snprintf(c.BaudText, sizeof c.BaudText, "19200");
  c.Station = 0;
  c.Station2 = 4;
  c.Model = DAVIS_VANTAGE;
  c.LogFormat = WEATHER_LOG_XML;
  std::snprintf(c.Delimiter, sizeof c.Delimiter, "<SP>,");
  // The literal is split after \xE4 because the following c would otherwise be read as another hex
  // digit.
  std::snprintf(c.LogFile, sizeof c.LogFile, "C:\\Wetter N\xE4" "chte\\*.csv");
  // Texts that are not a number, "x" and the empty ones, become column 0.
  const char* columns[WEATHER_FIELD_INDEX_COUNT] = {"2", "15", "x", "", "9", "7", "8", "11", "", "19", "3"};
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) std::snprintf(c.Columns[i], sizeof c.Columns[i], "%s", columns[i]);
  std::snprintf(c.TimeoutText, sizeof c.TimeoutText, "30");
  // A decimal comma is accepted, and minutes become seconds: 1.5 * 60 = 90.
  std::snprintf(c.SampleMinutesText, sizeof c.SampleMinutesText, "1,5");
  c.TemperatureUnit = 1;
  c.WindUnit = 0;
  c.PressureUnit = 1;
  c.RainUnit = 0;
  c.Enabled = 1;
  c.LogFileBox = 1;
  c.Field[WEATHER_TEMPERATURE] = 1;
  c.Field[WEATHER_HUMIDITY2] = 1;

  WeatherSettings s{};
  s.Timeout = 3;
  int32_t gps = 0x7FFF;
  ApplyWeatherDialogControls(c, s, gps);
  EXPECT_EQ(s.ComPort, 3);
  EXPECT_EQ(s.BaudRate, 19200);
  EXPECT_EQ(s.Station2, 4u);
  EXPECT_EQ(s.Model, DAVIS_VANTAGE);
  EXPECT_EQ(s.LogFileFormat, 2u);
  EXPECT_STREQ(s.Delimiter, "<SP>,");
  EXPECT_STREQ(s.InputLogFile, "C:\\Wetter N\xE4" "chte\\*.csv");
  const int expected[WEATHER_FIELD_INDEX_COUNT] = {2, 15, 0, 0, 9, 7, 8, 11, 0, 19, 3};
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) EXPECT_EQ(s.FieldIndex[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(s.Timeout, 30.0f);
  EXPECT_FLOAT_EQ(s.SampleInterval, 90.0f);
  // 0x1 is the enable box, 0x200 the temperature and 0x40000 the second humidity, field 9. The
  // other three bits come from the two units set to 1 and the log box.
  EXPECT_EQ(s.SetupFlags, 0x1 | 0x4 | 0x10 | 0x80 | 0x200 | 0x40000);
  EXPECT_EQ(gps, 0x7BFF);  // the receiver's NMEA weather option goes

  // Not a number: the time-out and baud rate stay; an empty delimiter stays; off: the GPS keeps it.
  std::snprintf(c.TimeoutText, sizeof c.TimeoutText, "soon");
  c.BaudText[0] = '\0';
  c.Delimiter[0] = '\0';
  c.Enabled = 0;
  gps = 0x7FFF;
  ApplyWeatherDialogControls(c, s, gps);
  EXPECT_FLOAT_EQ(s.Timeout, 30.0f);
  EXPECT_EQ(s.BaudRate, 19200);
  EXPECT_STREQ(s.Delimiter, "<SP>,");
  EXPECT_EQ(gps, 0x7FFF);
  EXPECT_EQ(s.SetupFlags & 1, 0);
}

TEST(WeatherDialogOk, ListNumbersAndPresets) {
  const struct {
    double value;
    const char* text;
  } numbers[] = {{3, "3"}, {0.5, "0.5"}, {1.25, "1.25"}, {600, "600"}};
  for (const auto& n : numbers) {
    char text[32];
    FormatWeatherListNumber(n.value, text, sizeof text);
    EXPECT_STREQ(text, n.text);
  }
  // Cumulus: stamp 2, temperature 3, humidity 4, pressure 11, rain 9, wind 6, direction 8, UV 18,
  // solar 19, all of the first eight checked.
  const WeatherFilePreset& cumulus = kWeatherFilePresets[2];
  EXPECT_EQ(cumulus.Button, 8);
  EXPECT_STREQ(cumulus.LogFile, "C:\\Cumulus\\data\\*log.txt");
  // Index 0 is the column of the time stamp and index k + 1 that of field k; 0 stands for a value
  // without a column.
  const int columns[WEATHER_FIELD_INDEX_COUNT] = {2, 3, 4, 11, 9, 6, 8, 18, 19, 0, 0};
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) EXPECT_EQ(cumulus.Columns[i], columns[i]) << i;
  // Bits 9 to 16, which are fields 0 to 7.
  EXPECT_EQ(cumulus.Checked, 0x1FE00u);
}

}  // namespace
