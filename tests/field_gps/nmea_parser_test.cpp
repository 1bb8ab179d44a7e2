// NMEA sentences through the read cycle into the fix, the satellites and the weather values;
// the data watchdog on a test tick count.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "field/nmea_parser.h"
#include "settings/field_records.h"
#include "tests/field_gps/gps_fixture.h"

namespace {

// Holds both a time and the date 230394, so this one sentence is enough for a full fix time. GGA
// below has a time but no date, and therefore leaves FixTime at 0 when it comes alone.
const char RMC[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const char GGA[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// Lists 04, 05, 09, 12 and 24 as used. Of these, 09 and 04 occur in the GSV pair below, which is
// why two entries end up marked in the satellite test.
const char GSA[] = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
// The two GSV sentences form one cycle of seven satellites: four groups here and three in GSV2.
const char GSV1[] = "$GPGSV,2,1,07,07,79,048,42,02,51,062,43,26,36,256,42,27,27,138,42*71\r\n";
const char GSV2[] = "$GPGSV,2,2,07,09,23,313,42,04,19,159,41,15,12,041,42*41\r\n";

// The field 4807.038 packs 48 degrees and 7.038 minutes, and the factor is 1/60 as a float, so the
// result is about 48.1173 degrees.
constexpr float LAT_4807 = 48.0f + 7.038f * 0.016666668f;
constexpr float LON_01131 = 11.0f + 31.0f * 0.016666668f;

// Expected values describe the state after the last read of the case. A fixTime of 0 means that no
// dated time was ever accepted.
struct FixCase {
  const char* name;
  std::vector<std::string> reads;  // each is one read of the port
  float latitude, longitude, elevation;
  uint64_t fixTime;
  int fixValid;
};

using NmeaParserTest = GpsTest;

TEST_F(NmeaParserTest, SentencesGiveTheFix) {
  // The date field has two digits for the year. The cases pin the turn of the century: 94 and 91
  // give 1994 and 1991, while 90 gives 2090.
  const uint64_t t1994 = UtcFileTime(1994, 3, 23, 12, 35, 19);
  const FixCase cases[] = {
      {"classic RMC", {RMC}, LAT_4807, LON_01131, 0, t1994, 1},
      {"RMC then GGA altitude", {RMC, GGA}, LAT_4807, LON_01131, 545.4f, t1994, 1},
      {"GGA before any RMC date keeps the time", {GGA}, LAT_4807, LON_01131, 545.4f, 0, 0},
      {"GN talker, south and west, year 91, two decimals",
       {"$GNRMC,235959.50,A,3352.1280,S,15112.6580,W,0.0,0.0,311291,,*2E\r\n"},
       -(33.0f + 52.128f * 0.016666668f), -(151.0f + 12.658f * 0.016666668f), 0,
       UtcFileTime(1991, 12, 31, 23, 59, 59, 500), 1},
      {"GL talker, status V, year 90, one decimal",
       {"$GLRMC,000001.5,V,6012.5000,N,02458.2500,E,,,010190,,*09\r\n"},
       60.0f + 12.5f * 0.016666668f, 24.0f + 58.25f * 0.016666668f, 0, UtcFileTime(2090, 1, 1, 0, 0, 1, 500), 0},
      {"wrong checksum changes nothing", {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B\r\n"},
       0, 0, 0, 0, 0},
      {"no checksum is taken", {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n"},
       LAT_4807, LON_01131, 0, t1994, 1},
      {"split over two reads", {"$GPRMC,123519,A,4807.0", "38,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"},
       LAT_4807, LON_01131, 0, t1994, 1},
      {"day 32 is no date: the time stays",
       {RMC, "$GPRMC,101010,A,4807.038,N,01131.000,E,,,320094,,*12\r\n"}, LAT_4807, LON_01131, 0, t1994, 1},
      {"hour 25 is no time: the time stays",
       {RMC, "$GPRMC,256099,A,4807.038,N,01131.000,E,,,230394,,*11\r\n"}, LAT_4807, LON_01131, 0, t1994, 1},
      {"proprietary sentence ignored, the next one taken", {std::string("$PGRME,15.0,M,45.0,M,25.0,M*1C\r\n") + RMC},
       LAT_4807, LON_01131, 0, t1994, 1},
      {"a sentence cut off by the next one's start", {std::string("$GPRMC,101010,A,5007.0") + RMC},
       LAT_4807, LON_01131, 0, t1994, 1},
      {"control bytes and noise around sentences", {std::string("\x01\xff garbage $$ *zz\r\n") + RMC + "\x00\x7f"},
       LAT_4807, LON_01131, 0, t1994, 1},
  };
  for (const FixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one global state, so SetUp and TearDown are called by hand around each of
    // them. googletest also runs the pair around the whole body, so the fixture has to bear being
    // set up repeatedly.
    SetUp();
    Open();
    for (const std::string& read : c.reads) Feed(read);
    // Floats near 48 lie about 4e-6 apart, so this tolerance does not let even one rounding step
    // pass. The expected values use float arithmetic for that reason.
    EXPECT_NEAR(gGpsState.Latitude, c.latitude, 1e-6);
    EXPECT_NEAR(gGpsState.Longitude, c.longitude, 1e-6);
    EXPECT_NEAR(gGpsState.Elevation, c.elevation, 1e-4);
    EXPECT_EQ(gGpsState.FixTime, c.fixTime);
    EXPECT_EQ(gGpsState.FixValid, c.fixValid);
    TearDown();
  }
}

TEST_F(NmeaParserTest, SplitSentenceWaitsForItsEnd) {
  Open();
  // Cut inside the date field, after the "23" of 230394. Without a line end nothing may be taken
  // yet, although time and position are already complete.
  const char half[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,23";
  Feed(half);
  EXPECT_EQ(gGpsState.FixTime, 0u);
  EXPECT_EQ(gGpsState.ReceiveCount, static_cast<int>(std::strlen(half)));
  // The sentence is finished at its carriage return. The line feed therefore stays in the buffer,
  // in front of the start of the next sentence.
  Feed("0394,003.1,W*6A\r\n$GPGGA,1235");
  EXPECT_NEAR(gGpsState.Latitude, LAT_4807, 1e-6);
  // What follows the handled sentence is kept for the next read.
  EXPECT_STREQ(gGpsState.ReceiveBuffer, "\n$GPGGA,1235");
}

TEST_F(NmeaParserTest, SatelliteCycleAndUsedList) {
  Open();
  Feed(GSV1);
  EXPECT_EQ(gGpsState.GsvMessageCount, 2);
  // The first message filled slots 0 to 3. The next one continues at slot 4, which puts PRN 9
  // there and brings the total to 7.
  EXPECT_EQ(gGpsState.GsvNextSlot, 4);
  Feed(std::string(GSV2) + GSA);
  EXPECT_EQ(gGpsState.SatelliteCount, 7);
  EXPECT_EQ(gGpsState.SatelliteTalker, 'P');
  const int prn[7] = {7, 2, 26, 27, 9, 4, 15};
  // Slots 4 and 5 hold PRN 9 and 4, the two that GSA also lists. PRN 5, 12 and 24 are in the GSA
  // list but not among the satellites in view, and no entry is added for them.
  const int used[7] = {0, 0, 0, 0, 1, 1, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(gGpsState.Satellites[i].Prn, prn[i]) << i;
    EXPECT_EQ(gGpsState.Satellites[i].Used, used[i]) << i;
  }
  // The last group of each sentence is read up to the "*".
  EXPECT_EQ(gGpsState.Satellites[3].Snr, 42);
  // The field is "041". Leading zeros are decimal padding and must not turn the number into octal,
  // which would give 33.
  EXPECT_EQ(gGpsState.Satellites[6].Azimuth, 41);
  EXPECT_EQ(gGpsState.Satellites[6].Snr, 42);
  EXPECT_EQ(gGpsState.FixMode, 3);
  EXPECT_FLOAT_EQ(gGpsState.Precision, 2.5f);

  // Message number 0 changes nothing, and what follows it is still read.
  Feed(std::string("$GPGSV,3,0,09,01,02,003,04*47\r\n") + RMC);
  // GSV messages are numbered from 1, so number 0 has no slots of its own. Slot 0 and the count
  // must stay as the full cycle left them.
  EXPECT_EQ(gGpsState.Satellites[0].Prn, 7);
  EXPECT_EQ(gGpsState.SatelliteCount, 7);
  EXPECT_NEAR(gGpsState.Latitude, LAT_4807, 1e-6);

  // Without the option GSV sentences are not read.
  gGpsSettings.SetupFlags &= ~GpsSetupFlags::SATELLITE_DETAILS;
  Feed("$GLGSV,1,1,01,33,10,100,20*XX\r\n");
  // This one has no checksum, which the fix cases show to be accepted. The cleared option is thus
  // what keeps PRN 33 out of slot 0.
  Feed("$GLGSV,1,1,01,33,10,100,20\r\n");
  EXPECT_EQ(gGpsState.Satellites[0].Prn, 7);
}

TEST_F(NmeaParserTest, NmeaWeatherSentences) {
  Open();
  // Pressure is sent twice, as 30.1 inches of mercury and as 1.0195 bar. The bar field is the one
  // that must reach the weather values.
  const std::string mda = "$WIMDA,30.1,I,1.0195,B,21.5,C,,,45.0,,,,120.0,T,118.0,M,,,3.5,M*60\r\n";
  Feed(mda);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "") << "weather sentences need their option";
  gGpsSettings.SetupFlags |= GpsSetupFlags::NMEA_WEATHER;
  Feed(mda);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "1.0195");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "21.5");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "45.0");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDDIRECTION], "120.0");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDSPEED], "3.5");
  EXPECT_EQ(gWeatherValues.Valid, 1);
  EXPECT_EQ(gWeatherValues.LastValidTick, gFakeGpsTick);
  EXPECT_NE(gWeatherValues.ValuesTime[0], '\0');
  // Values are kept as the text that was sent, with no conversion to a common unit: the pressure
  // goes from "1.0195" to "1013.2".
  Feed("$IISMD,1013.2,x,18.4*02\r\n");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "1013.2");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "18.4");
}

TEST_F(NmeaParserTest, FieldParsers) {
  EXPECT_EQ(NmeaChecksum("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39"), 0x39);
  // Without a "*" there is no checksum to read, and the result is 0.
  EXPECT_EQ(NmeaChecksum("$GPGSA,A,3"), 0);
  EXPECT_EQ(ParseNmeaInt("08"), 8);
  EXPECT_EQ(ParseNmeaInt(""), 0);
  EXPECT_FLOAT_EQ(ParseNmeaFloat("0545.40"), 545.4f);
  EXPECT_FLOAT_EQ(ParseNmeaLatitude(""), 0.0f);
  // Longitude has three digits for the degrees: 000 degrees and 30.0 minutes make 0.5.
  EXPECT_FLOAT_EQ(ParseNmeaLongitude("00030.0"), 0.5f);
  // Fractions of a second: .5, .50 and .500 are all 500 ms.
  for (const char* time : {"120000.5", "120000.50", "120000.500"}) {
    uint64_t t = 0;
    ASSERT_EQ(NmeaTimeToFileTime(time, "010126", &t), 1) << time;
    EXPECT_EQ(t, UtcFileTime(2026, 1, 1, 12, 0, 0, 500)) << time;
  }
  // The 77 is a marker. Both failing calls below must return 0 and leave the output alone, so that
  // a caller keeps its earlier time.
  uint64_t kept = 77;
  EXPECT_EQ(NmeaTimeToFileTime("120000", "290226", &kept), 0);  // 2026 is no leap year
  EXPECT_EQ(NmeaTimeToFileTime("", "010126", &kept), 0);
  EXPECT_EQ(kept, 77u);
}

TEST_F(NmeaParserTest, WatchdogClearsTheFixThenReconnects) {
  gStatusEnabled = 1;
  Open();
  Feed(RMC);
  EXPECT_EQ(gGpsState.FixValid, 1);
  EXPECT_EQ(gGpsState.LastDataTick, 1000u);
  // The watchdog works in two steps counted from the last data at tick 1000. By 3.5 s the fix is
  // invalid while the port stays open; by 5.5 s the port is reopened.
  gFakeGpsTick = 1000 + 3500;
  ReadGpsPort();
  EXPECT_EQ(gGpsState.FixValid, 0);
  EXPECT_EQ(gFakeGpsPort.Opens, 1) << "port still open at 3.5 s";
  EXPECT_EQ(QueuedFieldAlertCount(), 0);

  // 5.5 s: closed and opened again; the status window is told.
  gFakeGpsPort.OpenFails = true;
  gFakeGpsTick = 1000 + 5500;
  ReadGpsPort();
  EXPECT_EQ(gFakeGpsPort.Closes, 1);
  // Opens counts attempts, including the one that fails here, so it is 2 although PortHandle is
  // null.
  EXPECT_EQ(gFakeGpsPort.Opens, 2);
  EXPECT_EQ(gGpsState.PortHandle, nullptr);
  EXPECT_EQ(QueuedFieldAlertCount(), 1);
  // A failed attempt is repeated 2 s later, not before.
  gFakeGpsTick += 1900;
  ReadGpsPort();
  EXPECT_EQ(gFakeGpsPort.Opens, 2);
  gFakeGpsPort.OpenFails = false;
  // Now 2100 ms have passed since the failed attempt, against 1900 ms at the check before.
  gFakeGpsTick += 200;
  ReadGpsPort();
  EXPECT_EQ(gFakeGpsPort.Opens, 3);
  EXPECT_NE(gGpsState.PortHandle, nullptr);
  // A successful reopening restarts the data clock. With the old tick the connection would look
  // silent from its first moment.
  EXPECT_EQ(gGpsState.LastDataTick, gFakeGpsTick);
  // The fix itself persists; the position text marks it as old.
  EXPECT_NEAR(gGpsState.Latitude, LAT_4807, 1e-6);
  // The elevation is 0 because RMC carries no altitude. Each number gets its own question mark.
  char text[192] = "", expected[192];
  FormatGpsPositionText(text);
  std::snprintf(expected, sizeof expected, " lat=%f? lon=%f? ele=0.000000?", LAT_4807, LON_01131);
  EXPECT_STREQ(text, expected);
}

// A receiver at another rate sends bytes but no sentence: the reconnection says so, also when
// no data ever came; the position stays marked as unknown.
TEST_F(NmeaParserTest, BytesWithoutSentencesAreTold) {
  gStatusEnabled = 1;
  Open();
  // Puts the state back to where no data has been taken, so the alert below must come from the
  // bytes that arrive and not from an earlier good sentence.
  gGpsState.LastDataTick = 0;
  // Twelve steps of 500 ms make 6 s, enough for one reconnection but not for a second, hence two
  // opens in total.
  for (int i = 0; i < 12; ++i) {
    gFakeGpsTick += 500;
    // The piece of RMC has no line end, and the "$" in the next read's noise cuts it off. Bytes
    // arrive at each step, yet no sentence is ever completed.
    Feed("\xf0\x0f\x9c$G\x80\x80\r\n" + std::string(RMC).substr(0, 40));
  }
  EXPECT_EQ(gFakeGpsPort.Opens, 2);
  EXPECT_EQ(QueuedFieldAlertCount(), 1);
  EXPECT_EQ(gGpsState.FixTime, 0u);
  EXPECT_EQ(gGpsState.FixValid, 0);
}

TEST_F(NmeaParserTest, NoAlertWhenNoDataEverCame) {
  gStatusEnabled = 1;
  Open();
  gFakeGpsTick = 1000 + 5500;
  // Same silence as in the watchdog test, but with no data on record. The port is still reopened;
  // there is just no lost reception to report.
  gGpsState.LastDataTick = 0;
  ReadGpsPort();
  EXPECT_EQ(gFakeGpsPort.Opens, 2);
  EXPECT_EQ(QueuedFieldAlertCount(), 0);
}

}  // namespace
