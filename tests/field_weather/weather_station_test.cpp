// The LOOP and Kestrel answers, the weather text, and the time-out and reconnect rule on the
// test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/field_weather/weather_fixture.h"

namespace {

// Checks the decoders by handing them finished answers, and the reader by running its cycles
// against the scripted station. For the decoders, SamplePacket fills the bytes and Packet() adds
// the CRC, so a byte has to be changed before Packet() is called unless a broken packet is wanted.
// For the cycles, time moves only through FakeSleep and the tests' own additions to the tick,
// which makes narrow bounds possible without real waiting. Results land in the shared
// gWeatherValues and stay there between the steps of a test; several checks rely on an older text
// still being present. A LoopCase is one choice of units and stations with the ten texts it must
// give.
struct LoopCase {
  const char* name;
  uint32_t units;  // FAHRENHEIT | MPH | INCH | INHG or 0
  uint32_t station, station2;
  const char* expected[WEATHER_FIELD_COUNT];  // in WeatherField order
};

// Barometer 29921, inside 70.5 F, outside 14.0 F, humidity 40 inside / 85 outside, wind 10 mph
// from 270, 30 rain clicks, no UV or solar sensor, extra station 1 at 70 F and 55 %.
LoopBytes SamplePacket() {
  LoopBytes loop;
  // Two-byte values are stored low byte first and count thousandths here: 29921 is 29.921 inHg, or
  // 1013.2 hPa.
  loop.Set16(7, 29921);
  loop.Set16(9, 705);
  loop.Bytes[11] = 40;
  // Tenths of a degree: 140 is 14.0 F, which is -10 C.
  loop.Set16(12, 140);
  loop.Bytes[14] = 10;
  loop.Set16(16, 270);
  // One-byte temperatures carry an offset of 90, so 160 is 70 F; 255 means that there is no
  // sensor.
  loop.Bytes[18] = 160;
  loop.Bytes[33] = 85;
  loop.Bytes[34] = 55;
  loop.Set16(41, 30);
  return loop;
}

TEST_F(WeatherTest, LoopPacketValuesInBothUnitSystems) {
  const uint32_t imperial = WeatherSetupFlags::FAHRENHEIT | WeatherSetupFlags::MPH | WeatherSetupFlags::INCH |
                            WeatherSetupFlags::INHG;
  // Station 0 is the inside sensor, 1 the outside one and 2 the first extra station. Station 3 has
  // only 255 bytes and gives "--". Temperatures are cut to four characters, not rounded: 70.5 F is
  // 21.39 C and shows as "21.3", and -10.0 as "-10.".
  const LoopCase cases[] = {
      {"metric inside/outside", 0, 0, 1, {"21.3", "40", "1013.2", "6.0", "4.5", "270", "--", "--", "-10.", "85"}},
      {"imperial inside/outside", imperial, 0, 1, {"70.5", "40", "29.921", "0.3", "10.0", "270", "--", "--", "14.0", "85"}},
      {"extra station, missing second", 0, 2, 3, {"21.1", "55", "1013.2", "6.0", "4.5", "270", "--", "--", "--", "--"}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the temperature is selected, yet all ten texts are compared: the decoder fills the
    // values whatever the selection is.
    gWeatherSettings.SetupFlags = static_cast<int32_t>(0x202 | c.units);
    gWeatherSettings.Station = c.station;
    gWeatherSettings.Station2 = c.station2;
    // Cleared for each case, so that the check below proves this packet set it.
    gWeatherValues.Valid = 0;
    LoopBytes loop = SamplePacket();
    const std::string received = "\x06" + loop.Packet();  // the acknowledge comes first
    // The size has to be passed along, because the packet contains zero bytes and cannot be
    // measured as a C string.
    ASSERT_EQ(TakeLoopPacket(received.c_str(), static_cast<int>(received.size())), 1);
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) EXPECT_STREQ(gWeatherValues.Value[k], c.expected[k]) << k;
    EXPECT_EQ(gWeatherValues.Valid, 1);
    EXPECT_EQ(gWeatherValues.LastValidTick, gWeatherTestTick);
    EXPECT_STREQ(gWeatherValues.ValuesTime, "12/17/26 21:30:05");
  }
}

// Below 0 F the two-byte temperatures are negative, not thousands of degrees.
TEST_F(WeatherTest, LoopTemperaturesBelowZeroFahrenheitAreSigned) {
  // -50 is stored as 0xFFCE, which read without a sign would be 6548.6 F. As -5.0 F it is -20.56
  // C, cut to "-20.".
  const struct {
    int tenths;
    uint32_t units;
    const char* expected;
  } cases[] = {{-50, 0, "-20."}, {-50, WeatherSetupFlags::FAHRENHEIT, "-5.0"}, {-400, 0, "-40."}};
  for (const auto& c : cases) {
    gWeatherSettings.SetupFlags = static_cast<int32_t>(0x202 | c.units);
    gWeatherSettings.Station = 1;
    LoopBytes loop = SamplePacket();
    loop.Set16(12, c.tenths);
    const std::string packet = loop.Packet();
    ASSERT_EQ(TakeLoopPacket(packet.c_str(), 99), 1);
    EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], c.expected) << c.tenths;
  }
}

TEST_F(WeatherTest, LoopUvAndSolarReadings) {
  LoopBytes loop = SamplePacket();
  // Both readings replace the no-sensor marks that LoopBytes starts with, 255 for UV and 32767 for
  // solar radiation.
  loop.Bytes[43] = 7;
  loop.Set16(44, 650);
  const std::string packet = loop.Packet();
  ASSERT_EQ(TakeLoopPacket(packet.c_str(), 99), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_UVINDEX], "7");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_SOLARRADIATION], "650");
}

TEST_F(WeatherTest, ShortBrokenOrOtherPacketsAreNotTaken) {
  std::strcpy(gWeatherValues.Value[WEATHER_PRESSURE], "old");
  // 100 bytes: the acknowledge and the 99 of the packet. The cases below cut it with that one byte
  // of shift in mind.
  const std::string good = "\x06" + SamplePacket().Packet();
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"one byte changed", good},
      {"98 bytes", good.substr(0, 99)},
      {"98 bytes behind LOO in a longer buffer", std::string(20, 'x') + good.substr(1, 98)},
      {"packet type 1", ""},
  };
  cases[0].bytes[30] ^= 0x01;
  LoopBytes other = SamplePacket();
  // Set before Packet() computes the CRC, so this packet is intact and can be refused only for its
  // type.
  other.Bytes[4] = 1;
  cases[3].bytes = other.Packet();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TakeLoopPacket(c.bytes.c_str(), static_cast<int>(c.bytes.size())), 0);
    EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "old");
    EXPECT_EQ(gWeatherValues.Valid, 0);
  }
}

TEST_F(WeatherTest, KestrelAnswerFields) {
  // The fields behind the echoed request are a first number that is not stored, then wind speed,
  // temperature, humidity, pressure and wind direction, which is not the WeatherField order.
  const std::string sample = "O\r\n4500,1.2,21.5,45.3,1013.2,270\r\n";
  ASSERT_EQ(TakeKestrelAnswer(sample.c_str(), static_cast<int>(sample.size())), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDSPEED], "1.2");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "21.5");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "45.3");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "1013.2");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDDIRECTION], "270");  // no CR
  EXPECT_EQ(gWeatherValues.Valid, 1);

  // Temperature cut to 4 characters, pressure to 6; a field of 10 characters keeps the old text.
  const std::string cut = "O\r\n1,2.0,-10.25,1234567890,1013.25,90\r\n";
  ASSERT_EQ(TakeKestrelAnswer(cut.c_str(), static_cast<int>(cut.size())), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "-10.");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "45.3");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "1013.2");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDDIRECTION], "90");

  // Without an LF nothing is taken; fields behind the LF do not count.
  gWeatherValues.Valid = 0;
  // The LF behind the echo does not count; what is missing is the one that ends the line of
  // values.
  const std::string open = "O\r\n4500,3.3,22.5,40";
  EXPECT_EQ(TakeKestrelAnswer(open.c_str(), static_cast<int>(open.size())), 0);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDSPEED], "2.0");
  EXPECT_EQ(gWeatherValues.Valid, 0);
  // Two values come before the LF and are taken; the 40 behind it is not, so the humidity is still
  // the 45.3 of the first answer.
  const std::string early = "O\r\n4500,3.3,22.5\n,40,1000.0,10";
  EXPECT_EQ(TakeKestrelAnswer(early.c_str(), static_cast<int>(early.size())), 1);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "22.5");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "45.3");
}

TEST_F(WeatherTest, WeatherTextFollowsEnableSelectionValidityAndNmeaSource) {
  std::strcpy(gWeatherValues.Value[WEATHER_TEMPERATURE], "21.5");
  std::strcpy(gWeatherValues.Value[WEATHER_HUMIDITY], "45");
  std::strcpy(gWeatherValues.Value[WEATHER_HUMIDITY2], "60");
  const struct {
    const char* name;
    uint32_t weather;
    uint32_t gps;
    int valid;
    const char* expected;
  } cases[] = {
      {"off", 0x600, 0, 1, ""},
      {"enabled, valid", 0x601, 0, 1, " temp=21.5 hum=45"},
      {"enabled, stale", 0x601, 0, 0, " temp=21.5 hum=45 ?"},
      {"second humidity, k order", 0x40201, 0, 1, " temp=21.5 hum2=60"},
      {"NMEA weather of the GPS receiver", 0x600, GpsSetupFlags::ENABLED | GpsSetupFlags::NMEA_WEATHER, 1,
       " temp=21.5 hum=45"},
      {"NMEA option without the receiver", 0x600, GpsSetupFlags::NMEA_WEATHER, 1, ""},
      {"nothing selected, valid", 0x1, 0, 1, ""},
      {"nothing selected, stale", 0x1, 0, 0, " ?"},
  };
  for (const auto& c : cases) {
    gWeatherSettings.SetupFlags = static_cast<int32_t>(c.weather);
    gGpsSettings.SetupFlags = static_cast<int32_t>(c.gps);
    gWeatherValues.Valid = c.valid;
    // The start text shows that the formatter writes an empty string when there is nothing to say,
    // and does not leave the buffer alone.
    char text[256] = "untouched";
    FormatWeatherValuesText(text);
    EXPECT_STREQ(text, c.expected) << c.name;
  }
}

// Cycles of the reader as the thread runs them: a cycle, then 300 ms.
void RunCycles(uint64_t until, std::vector<uint64_t>* invalidAt) {
  while (gWeatherTestTick < until) {
    const int wasValid = gWeatherValues.Valid;
    // Taken before the poll, since the reads inside a silent cycle move the tick by up to a
    // second.
    const uint64_t cycleStart = gWeatherTestTick;
    PollWeatherStation();
    if (wasValid && !gWeatherValues.Valid && invalidAt) invalidAt->push_back(cycleStart);
    gWeatherTestTick += 300;
  }
}

TEST_F(WeatherTest, SilentStationGoesStaleAtTimeoutAndIsReopenedEveryTwoTimeouts) {
  gWeatherSettings.Model = DAVIS_VANTAGE;
  gWeatherSettings.Timeout = 3;
  gStatusEnabled = 1;
  station_.Reply = "\x06" + SamplePacket().Packet();
  const uint64_t start = gWeatherTestTick;
  PollWeatherStation();  // opens (no reading yet) and takes the first packet
  ASSERT_EQ(station_.Opens, 1);
  ASSERT_EQ(gWeatherValues.Valid, 1);
  EXPECT_NE(station_.Written.find("\nLOOP 1\n"), std::string::npos);  // wake-up LF, then the request
  const uint64_t lastGood = gWeatherValues.LastValidTick;
  // The reply is ready at the first read, so no sleep has passed and the tick has not moved.
  EXPECT_EQ(lastGood, start);

  station_.Silent = true;
  gWeatherTestTick += 300;
  std::vector<uint64_t> invalidAt;
  RunCycles(start + 20000, &invalidAt);
  ASSERT_FALSE(invalidAt.empty());
  // The cycle (10 reads of 100 ms) and the pause are 1.3 s: the first cycle past T drops Valid.
  EXPECT_GT(invalidAt[0] - lastGood, 3000u);
  EXPECT_LE(invalidAt[0] - lastGood, 3000u + 1300u);
  ASSERT_GE(station_.OpenTicks.size(), 3u);
  EXPECT_GT(station_.OpenTicks[1] - lastGood, 6000u);
  EXPECT_LE(station_.OpenTicks[1] - lastGood, 6000u + 1300u);
  EXPECT_GT(station_.OpenTicks[2] - station_.OpenTicks[1], 6000u);
  EXPECT_LE(station_.OpenTicks[2] - station_.OpenTicks[1], 6000u + 1300u);
  EXPECT_GE(gWeatherAlerts, 1);
}

// Without a port a cycle takes no time of its own, so attempts can start only on multiples of 300
// ms. The tenth, at 3000 ms, is not yet past the time-out and the eleventh, at 3300, is, which
// gives the bounds below.
TEST_F(WeatherTest, PortThatDoesNotOpenIsTriedEveryTimeoutWithoutAlert) {
  gWeatherSettings.Model = KESTREL;
  gWeatherSettings.Timeout = 3;
  gStatusEnabled = 1;
  station_.PortOpens = false;
  EXPECT_EQ(PollWeatherStation(), 0);
  RunCycles(gWeatherTestTick + 15000, nullptr);
  ASSERT_GE(station_.OpenTicks.size(), 4u);
  for (size_t i = 1; i < station_.OpenTicks.size(); ++i) {
    const uint64_t gap = station_.OpenTicks[i] - station_.OpenTicks[i - 1];
    EXPECT_GT(gap, 3000u) << i;
    EXPECT_LE(gap, 3300u) << i;  // a cycle without a port is only the pause
  }
  EXPECT_EQ(gWeatherAlerts, 0);  // no data was ever valid
}

TEST_F(WeatherTest, KestrelCycleWritesRequestAndTakesAnswer) {
  gWeatherSettings.Model = KESTREL;
  station_.Reply = "O\r\n4500,1.2,21.5,45.3,1013.2,270\r\n";
  EXPECT_EQ(PollWeatherStation(), 1);
  // The wake-up CR and the request must be separate writes, because the fake station answers only
  // a write that is exactly the request.
  EXPECT_EQ(station_.Written, "\rO\r");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "21.5");
  EXPECT_EQ(gWeatherValues.Valid, 1);
}

TEST(WeatherConversions, FahrenheitToCelsius) {
  EXPECT_FLOAT_EQ(FahrenheitToCelsius(32.0f), 0.0f);
  // A tolerance is used because 5/9 has no exact float value; -40 is the same on both scales.
  EXPECT_NEAR(FahrenheitToCelsius(212.0f), 100.0f, 1e-4);
  EXPECT_NEAR(FahrenheitToCelsius(-40.0f), -40.0f, 1e-4);
}

// Each refused character is replaced in place, so the length stays the same. A slash or backslash
// left in would split the recording's name into folders.
TEST(WeatherNames, RefusedNameCharactersBecomeUnderscores) {
  char text[] = " temp=21.5\r hum=4/5 dir=a:b*c?\"<>|\\";
  ReplaceRefusedNameCharacters(text);
  EXPECT_STREQ(text, " temp=21.5_ hum=4_5 dir=a_b_c______");
}

}  // namespace
