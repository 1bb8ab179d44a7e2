// The GPS window's texts, captions and drawing geometry, and the GPS Settings dialog's rules:
// what OK takes, which controls are enabled, what the port scan takes for a receiver.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/gps_settings_rules.h"
#include "field/gps_window_texts.h"
#include "tests/field_gps/gps_fixture.h"

namespace {

// Checks the plain functions behind the GPS window and the GPS Settings dialog without opening
// either. Tables of values go in through the GpsState, GpsSettings and GpsSettingsControls
// structures, and the text, pixel position, flag or enabled state that comes back is compared. The
// tests of OK start from one set of defaults, turn it into what the dialog's controls would hold,
// change the controls under test and apply them to the settings again. Checks inside loops add the
// row's input after <<, since the line number alone would not tell which row failed.
std::string Text(void (*format)(float, bool, char*, size_t), float value, bool service) {
  char text[GPS_WINDOW_TEXT_SIZE];
  format(value, service, text, sizeof text);
  return text;
}

// The braces zero the rest of the state, so only these three values can decide what the formatters
// show.
GpsState StateAt(float latitude, float longitude, float elevation) {
  GpsState g{};
  g.Latitude = latitude;
  g.Longitude = longitude;
  g.Elevation = elevation;
  return g;
}

// Precision has one decimal for 2.345 (2.3) and none for 12.6 (13). Zero, negative values and
// 10000 or more give a question mark, while 9999.4 still fits as 9999. The bool picks the prefix:
// err for the location service, dop for a receiver.
TEST(GpsWindowTexts, PrecisionElevationAndFixMode) {
  struct Case {
    float precision;
    bool service;
    const char* shown;
  } cases[] = {
      {2.345f, false, "dop:2.3 m"}, {12.6f, false, "dop:13 m"}, {0.0f, false, "dop:?"},
      {-1.0f, false, "dop:?"},      {9999.4f, false, "dop:9999 m"}, {10000.0f, false, "dop:?"},
      {30.0f, true, "err:30 m"},    {0.0f, true, "err:?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(FormatGpsPrecisionText, c.precision, c.service), c.shown) << c.precision;

  char text[GPS_WINDOW_TEXT_SIZE];
  FormatGpsElevationText(StateAt(48.1f, 11.5f, 545.4f), text, sizeof text);
  EXPECT_STREQ(text, "ele:545 m");
  // The elevation is the same 545.4 as before. It turns into a question mark because latitude and
  // longitude are both zero, which stands for no position.
  FormatGpsElevationText(StateAt(0.0f, 0.0f, 545.4f), text, sizeof text);
  EXPECT_STREQ(text, "ele:? m");
  // A position on the equator or the prime meridian alone is still a position.
  const GpsState onMeridian = StateAt(51.5f, 0.0f, 0.0f);
  FormatGpsCoordinateText(onMeridian.Latitude, onMeridian, text, sizeof text);
  EXPECT_STREQ(text, "51.500000");
  FormatGpsCoordinateText(onMeridian.Longitude, onMeridian, text, sizeof text);
  EXPECT_STREQ(text, "0.000000");
  // Both coordinates are zero here, so even a single coordinate is shown as unknown. The formatter
  // gets the state beside the value because a lone 0.0 cannot tell the two situations apart.
  const GpsState none = StateAt(0.0f, 0.0f, 0.0f);
  FormatGpsCoordinateText(none.Latitude, none, text, sizeof text);
  EXPECT_STREQ(text, "?");

  const struct {
    int mode;
    const char* shown;
  } modes[] = {{3, "3D"}, {2, "2D"}, {1, "?"}, {0, "?"}};
  for (const auto& m : modes) {
    FormatGpsFixModeText(m.mode, text, sizeof text);
    EXPECT_STREQ(text, m.shown) << m.mode;
  }
  // Number 0 means the satellite has no number yet and gives a dot, so its label is not left empty
  // like one without a satellite. 193 checks that three digits fit.
  const struct {
    int prn;
    const char* shown;
  } labels[] = {{12, "12"}, {0, "."}, {193, "193"}};
  for (const auto& l : labels) {
    FormatGpsSatelliteLabel(l.prn, text, sizeof text);
    EXPECT_STREQ(text, l.shown) << l.prn;
  }
}

TEST(GpsWindowTexts, StatusLineByPortResult) {
  TestClock clock;
  // The offset is in minutes: 21:30:15 UTC plus 120 minutes is the 23:30:15 expected below. Fixing
  // it keeps the result independent of the time zone of the machine.
  clock.UseOffset(120);
  GpsState g{};
  g.FixTime = UtcFileTime(2026, 5, 4, 21, 30, 15);
  // FixTime stays set for all rows, so the error rows also prove that a port result other than 1
  // wins over the time. Result 0 reads differently for the service and for a receiver, and -4 and
  // -7 leave the line empty.
  struct Case {
    int portResult;
    bool service;
    const char* shown;
  } cases[] = {
      {1, false, "2026-05-04 23:30:15"},     {1, true, "2026-05-04 23:30:15"},
      {0, true, "Error: Not supported!"},    {-1, true, "Error!"},
      {-2, true, "Access denied!"},          {-3, true, "Initializing..."},
      {-5, true, "Lokavant.exe err!"},       {-4, true, ""},
      {-7, true, ""},                        {0, false, "com port error!"},
  };
  for (const Case& c : cases) {
    g.PortResult = c.portResult;
    char text[GPS_WINDOW_TEXT_SIZE];
    FormatGpsStatusLine(g, c.service, text, sizeof text);
    EXPECT_STREQ(text, c.shown) << c.portResult << (c.service ? " service" : " receiver");
  }
}

// The talker is the letter after the G of a sentence address, except for the value 1, which marks
// the Location API. A letter outside the table, such as Q, is treated like 0: the no data caption
// and an empty corner.
TEST(GpsWindowTexts, CaptionAndCornerTextByTalker) {
  struct Case {
    uint8_t talker;
    const char* caption;
    const char* corner;
  } cases[] = {
      {1, "Location API", "LA"}, {'A', "Galileo", "GA"}, {'B', "BeiDou", "GD"},
      {'L', "GLONASS", "GL"},    {'N', "GNSS", "GN"},    {'P', "GPS", "GP"},
      {0, "GPS : no data", ""},  {'Q', "GPS : no data", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GpsWindowCaption(c.talker), c.caption) << int(c.talker);
    EXPECT_STREQ(GpsSatelliteTalkerText(c.talker), c.corner) << int(c.talker);
  }
}

// Validity is looked at before the mode: mode 3 with an invalid fix still gives the no-fix
// picture. A valid fix with mode 0 falls back to the 2-D picture, so only mode 3 earns the 3-D
// one.
TEST(GpsWindowTexts, FixPictureFollowsValidityAtOnce) {
  struct Case {
    int valid, mode, control;
  } cases[] = {{1, 3, IDC_GPS_FIX_3D}, {1, 2, IDC_GPS_FIX_2D}, {1, 0, IDC_GPS_FIX_2D},
               {0, 3, IDC_GPS_NO_FIX}, {0, 1, IDC_GPS_NO_FIX}};
  for (const Case& c : cases) {
    GpsState g{};
    g.FixValid = c.valid;
    g.FixMode = static_cast<uint8_t>(c.mode);
    EXPECT_EQ(GpsFixPictureControl(g), c.control) << c.valid << " " << c.mode;
  }
}

TEST(GpsWindowGeometry, SkyPlotNorthUpEastRight) {
  // Half the width less a margin of 10: 150 / 2 - 10 = 65.
  EXPECT_EQ(GpsSkyPlotRadius(150), 65);
  // The centre is at half the width and 4 pixels below the radius: 75 and 65 + 4 = 69. The
  // distance from it is radius x (90 - elevation) / 90, so 45 degrees gives 32.5 and x = 107.5,
  // rounded to 108. For width 144 the radius is 62 and 30 degrees gives 41.33; at azimuth 45 that
  // is 72 + 29.2 = 101 and 66 - 29.2 = 37. Overhead the distance is 0, so the azimuth has no
  // effect.
  struct Case {
    int width, elevation, azimuth, x, y;
  } cases[] = {
      {150, 90, 0, 75, 69},    // overhead: the centre
      {150, 90, 200, 75, 69},
      {150, 0, 90, 140, 69},   // east, on the horizon circle to the right
      {150, 0, 0, 75, 4},      // north, at the top
      {150, 0, 180, 75, 134},  // south
      {150, 0, 270, 10, 69},   // west
      {150, 45, 90, 108, 69},  // halfway: r = 32.5
      {144, 30, 45, 101, 37},  // r = 41.33: 29.2 right and up
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    GpsSkyPlotPosition(c.width, c.elevation, c.azimuth, &x, &y);
    EXPECT_EQ(x, c.x) << c.elevation << "/" << c.azimuth;
    EXPECT_EQ(y, c.y) << c.elevation << "/" << c.azimuth;
  }
}

TEST(GpsWindowGeometry, SignalBarsAndTheirGrid) {
  EXPECT_EQ(GpsBarStripHeight(144, 172), 48);
  // A bar starts above a signal of 15 and is full at 60, which makes 45 pixels, or the strip's
  // height where that is less. 30 gives 15 pixels in a strip of 45; 45 in a strip of 30 gives 30 x
  // 30 / 45 = 20. A signal of 99 stays at 45.
  struct Case {
    int snr, strip, height;
  } cases[] = {{15, 48, 0}, {10, 48, 0}, {16, 45, 1}, {30, 45, 15}, {60, 45, 45},
               {60, 48, 45}, {99, 60, 45}, {60, 30, 30}, {45, 30, 20}};
  for (const Case& c : cases) EXPECT_EQ(GpsSignalBarHeight(c.snr, c.strip), c.height) << c.snr << " in " << c.strip;

  // The width is shared by 12 bars. At width 144 each has a slot of 12 pixels, the bar starts one
  // pixel into it and its right edge is 10 further: slot 11 begins at 132, so the bar runs from
  // 133 to 143.
  int left = 0, right = 0;
  GpsSignalBarSpan(144, 0, &left, &right);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 11);
  GpsSignalBarSpan(144, 11, &left, &right);
  EXPECT_EQ(left, 133);
  EXPECT_EQ(right, 143);
  // The half pixel is dropped before the one pixel of gap is added: 62 + 1 = 63.
  GpsSignalBarSpan(150, 5, &left, &right);  // 5 x 150 / 12 = 62.5
  EXPECT_EQ(left, 63);
  EXPECT_EQ(right, 73);

  // Steps of h / 6 above the bottom edge (2 pixels up) while below h - 3 steps.
  std::vector<int> lines;
  // For height 172 and strip 48 the step is 8 and the lines count up from 170: 162 and 154. The
  // third would need 24 < 48 - 24, which fails, so the loop ends there.
  int y = 0;
  for (int m = 1; GpsBarGridLine(172, 48, m, &y); ++m) lines.push_back(y);
  EXPECT_EQ(lines, (std::vector<int>{162, 154}));
  lines.clear();
  // The limit on m stops the loop should the function go on returning true. Three lines are right:
  // 3 x 11 = 33 is below 70 - 33 = 37, and 44 is not.
  for (int m = 1; GpsBarGridLine(200, 70, m, &y) && m < 100; ++m) lines.push_back(y);
  EXPECT_EQ(lines, (std::vector<int>{187, 176, 165}));  // 11-pixel steps, 4 x 11 > 70 - 33
  // 5 / 6 is 0 in whole numbers. With a step of 0 the end condition would hold for any m, and a
  // loop drawing the lines would not finish.
  EXPECT_FALSE(GpsBarGridLine(100, 5, 1, &y)) << "a strip lower than 6 pixels has no grid";
}

TEST(GpsWindowGeometry, HeightEndsBelowTheStatusLineOrTheLabels) {
  // Both results are the bottom of the last item shown plus 9, less the window's top: 150 + 9 -
  // 100 = 59 without satellites and 330 + 9 - 100 = 239 with them.
  EXPECT_EQ(GpsWindowHeight(100, 150, 330, false), 59);
  EXPECT_EQ(GpsWindowHeight(100, 150, 330, true), 239);
}

// ---------------------------------------------------------------------------
// GPS Settings

GpsSettingsControls ControlsOf(const GpsSettings& s) {
  // Builds what the dialog would hold if the user changed nothing, so that a test can alter one
  // control and leave the others neutral. Numbers become text because that is the form the edit
  // fields deliver.
  GpsSettingsControls c{};
  // The list starts at COM1, so the index is one less than the port.
  c.PortIndex = s.ComPort - 1;
  std::snprintf(c.BaudText, sizeof c.BaudText, "%d", static_cast<int>(s.BaudRate));
  c.TickedFlags = static_cast<uint32_t>(s.SetupFlags);
  std::snprintf(c.RecordingsLogName, sizeof c.RecordingsLogName, "%s", s.RecordingsLogName);
  std::snprintf(c.RouteLogName, sizeof c.RouteLogName, "%s", s.RouteLogName);
  c.RecordingsLogFormat = s.RecordingsLogFormat;
  c.RouteLogFormat = s.RouteLogFormat;
  std::snprintf(c.TrackDistance, sizeof c.TrackDistance, "%d", static_cast<int>(s.TrackDistance));
  std::snprintf(c.TrackLogResolution, sizeof c.TrackLogResolution, "%d", static_cast<int>(s.TrackLogResolution));
  std::snprintf(c.WaypointInterval, sizeof c.WaypointInterval, "%d", static_cast<int>(s.WaypointInterval));
  std::snprintf(c.AlternatePath, sizeof c.AlternatePath, "%s", s.AlternatePath);
  return c;
}

// Fields not set here are zero or empty, among them the alternate path. The tests rely on the
// interval of 30 and on WAV_POSITION being set.
GpsSettings Defaults() {
  GpsSettings s{};
  s.ComPort = 1;
  s.BaudRate = 4800;
  s.SetupFlags = GpsSetupFlags::WAV_POSITION;
  s.TrackDistance = s.TrackLogResolution = 20;
  s.WaypointInterval = 30;
  std::snprintf(s.RecordingsLogName, sizeof s.RecordingsLogName, "recordings");
  std::snprintf(s.RouteLogName, sizeof s.RouteLogName, "route");
  return s;
}

TEST(GpsSettingsOk, TakesEachControl) {
  GpsSettings s = Defaults();
  GpsSettingsControls c = ControlsOf(s);
  // Index 2 is the third entry, COM3.
  c.PortIndex = 2;
  std::snprintf(c.BaudText, sizeof c.BaudText, "9600");
  c.TickedFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  // Blanks at both ends are cut off and those inside stay, as the names expected below show.
  std::snprintf(c.RecordingsLogName, sizeof c.RecordingsLogName, "  Nächte 2026 ");
  std::snprintf(c.RouteLogName, sizeof c.RouteLogName, " route A ");
  c.RecordingsLogFormat = SHAPEFILE;
  c.RouteLogFormat = KML;
  std::snprintf(c.TrackDistance, sizeof c.TrackDistance, " 35");
  std::snprintf(c.TrackLogResolution, sizeof c.TrackLogResolution, "0x10");
  std::snprintf(c.WaypointInterval, sizeof c.WaypointInterval, "fifteen");
  // The return value says whether the route format had to be replaced. Here the location service
  // is not ticked, so nothing is replaced.
  EXPECT_FALSE(ApplyGpsSettingsControls(c, s));
  EXPECT_EQ(s.ComPort, 3);
  EXPECT_EQ(s.BaudRate, 9600);
  // Compared as a whole: WAV_POSITION from the defaults must be gone, because its box is not
  // ticked.
  EXPECT_EQ(s.SetupFlags, static_cast<int32_t>(GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG));
  EXPECT_STREQ(s.RecordingsLogName, "Nächte 2026");
  EXPECT_STREQ(s.RouteLogName, "route A");
  EXPECT_EQ(s.RecordingsLogFormat, SHAPEFILE);
  EXPECT_EQ(s.RouteLogFormat, KML);
  EXPECT_EQ(s.TrackDistance, 35);
  EXPECT_EQ(s.TrackLogResolution, 16);  // read as "%i"
  EXPECT_EQ(s.WaypointInterval, 30) << "a text without a number keeps the value";
  // No selection, or one past the recordings list (it has no NMEA item), keeps the format.
  for (int recordings : {-1, static_cast<int>(NMEA_TEXT)}) {
    // The settings still hold the formats applied above, so an unwanted overwrite with -1 or
    // NMEA_TEXT would show. The route list does have an NMEA item; only the recordings list ends
    // before it.
    c.RecordingsLogFormat = recordings;
    c.RouteLogFormat = -1;
    ApplyGpsSettingsControls(c, s);
    EXPECT_EQ(s.RecordingsLogFormat, SHAPEFILE) << recordings;
    EXPECT_EQ(s.RouteLogFormat, KML);
  }
}

TEST(GpsSettingsOk, AlternatePathEndsInOneSlash) {
  // A forward slash is added even after a path written with backslashes, and one already there is
  // not doubled. Blanks alone count as empty and must not become a lone slash, which would name a
  // root folder.
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"D:\\field", "D:\\field/"}, {" D:\\field/ ", "D:\\field/"}, {"", ""}, {"   ", ""},
               {"file:///E:/Nächte", "file:///E:/Nächte/"}};
  for (const Case& c : cases) {
    GpsSettings s = Defaults();
    GpsSettingsControls controls = ControlsOf(s);
    std::snprintf(controls.AlternatePath, sizeof controls.AlternatePath, "%s", c.typed);
    ApplyGpsSettingsControls(controls, s);
    EXPECT_STREQ(s.AlternatePath, c.kept) << c.typed;
  }
}

TEST(GpsSettingsOk, FlagsOnlyFromTickedBoxes) {
  GpsSettings s = Defaults();
  // Old bits above the boxes are set on purpose: they must not survive. The result 0x1FFF is the
  // thirteen low bits, although all 32 are claimed as ticked.
  s.SetupFlags = static_cast<int32_t>(0xFFFF0000u);
  GpsSettingsControls c = ControlsOf(s);
  c.TickedFlags = 0xFFFFFFFFu;
  ApplyGpsSettingsControls(c, s);
  EXPECT_EQ(s.SetupFlags, 0x1FFF);
  // The second call starts from 0x1FFF and must end at 0x10, which proves that the flags are
  // replaced and not added to.
  c.TickedFlags = GpsSetupFlags::SATELLITE_DETAILS;
  ApplyGpsSettingsControls(c, s);
  EXPECT_EQ(s.SetupFlags, 0x10);
}

TEST(GpsSettingsOk, NmeaRouteFormatGivesWayToGpxWithTheLocationService) {
  // Two flags decide, ROUTE_LOG and LOCATION_HELPER together. ENABLED makes no difference, and
  // without a route log the NMEA format stays although the service is ticked.
  struct Case {
    uint32_t flags;
    bool replaced;
    uint8_t format;
  } cases[] = {
      {GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG | GpsSetupFlags::LOCATION_HELPER, true, GPX},
      {GpsSetupFlags::ROUTE_LOG | GpsSetupFlags::LOCATION_HELPER, true, GPX},
      {GpsSetupFlags::ENABLED | GpsSetupFlags::LOCATION_HELPER, false, NMEA_TEXT},
      {GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG, false, NMEA_TEXT},
  };
  for (const Case& c : cases) {
    GpsSettings s = Defaults();
    GpsSettingsControls controls = ControlsOf(s);
    controls.TickedFlags = c.flags;
    controls.RouteLogFormat = NMEA_TEXT;
    EXPECT_EQ(ApplyGpsSettingsControls(controls, s), c.replaced) << std::hex << c.flags;
    EXPECT_EQ(s.RouteLogFormat, c.format) << std::hex << c.flags;
  }
}

bool EnabledIn(const GpsSettingsEnabling& e, int control) {
  for (const GpsControlState& c : e.Controls)
    if (c.Control == control) return c.Enabled;
  // Without this failure a control absent from the table would read as disabled and satisfy the
  // checks that expect it off.
  ADD_FAILURE() << "no control " << control;
  return false;
}

TEST(GpsSettingsEnablingTable, EachRowOfTheTable) {
  using namespace GpsSetupFlags;
  // Each row lists the controls that matter for its name; a control in neither list is not
  // checked. The flags may be ticked while their own boxes are disabled, as in the rows without
  // input: a ticked box gives nothing while ENABLED is missing.
  struct Case {
    const char* name;
    uint32_t ticked;
    int recordingsFormat;
    std::vector<int> on, off;
  } cases[] = {
      {"all off", 0, GPX, {IDC_GS_PORT, IDC_GS_BAUD, IDC_GS_SCAN},
       {IDC_GS_SATELLITES, IDC_GS_NMEA_WEATHER, IDC_GS_WAV_POSITION, IDC_GS_ROUTE_LOG, IDC_GS_EXTRA_POINTS,
        IDC_GS_LOCATION_SERVICE, IDC_GS_RESOLUTION, IDC_GS_RECORDINGS_FORMAT, IDC_GS_ROUTE_FORMAT}},
      {"receiver", ENABLED, GPX,
       {IDC_GS_PORT, IDC_GS_SATELLITES, IDC_GS_NMEA_WEATHER, IDC_GS_WAV_POSITION, IDC_GS_ROUTE_LOG,
        IDC_GS_EXTRA_POINTS, IDC_GS_LOCATION_SERVICE, IDC_GS_RESOLUTION},
       {IDC_GS_RECORDINGS_FORMAT, IDC_GS_INDIVIDUAL, IDC_GS_ROUTE_FORMAT, IDC_GS_WAYPOINT_INTERVAL}},
      {"service", ENABLED | LOCATION_HELPER, GPX, {IDC_GS_WAV_POSITION, IDC_GS_LOCATION_SERVICE},
       {IDC_GS_PORT, IDC_GS_BAUD, IDC_GS_SCAN, IDC_GS_SATELLITES, IDC_GS_NMEA_WEATHER}},
      {"service without input", LOCATION_HELPER, GPX, {}, {IDC_GS_PORT, IDC_GS_SCAN, IDC_GS_LOCATION_SERVICE}},
      {"positions", ENABLED | WAV_POSITION, GPX,
       {IDC_GS_RECORDINGS_FORMAT, IDC_GS_INDIVIDUAL, IDC_GS_WAV_TRACKLOG, IDC_GS_RECORDINGS_NAME,
        IDC_GS_RECORDINGS_DATE},
       {IDC_GS_TRACK_DISTANCE, IDC_GS_WAV_LINK, IDC_GS_ALTERNATE_PATH}},
      {"positions without input", WAV_POSITION | WAV_TRACKLOG, KML, {},
       {IDC_GS_RECORDINGS_FORMAT, IDC_GS_TRACK_DISTANCE, IDC_GS_WAV_LINK}},
      {"individual logs", ENABLED | WAV_POSITION | INDIVIDUAL_LOGS | WAV_TRACKLOG, GPX,
       {IDC_GS_INDIVIDUAL, IDC_GS_TRACK_DISTANCE}, {IDC_GS_RECORDINGS_NAME, IDC_GS_RECORDINGS_DATE}},
      {"kml link", ENABLED | WAV_POSITION | WAV_LINK, KML, {IDC_GS_WAV_LINK, IDC_GS_ALTERNATE_PATH}, {}},
      {"kml without link", ENABLED | WAV_POSITION, KML, {IDC_GS_WAV_LINK}, {IDC_GS_ALTERNATE_PATH}},
      {"link but gpx", ENABLED | WAV_POSITION | WAV_LINK, GPX, {}, {IDC_GS_WAV_LINK, IDC_GS_ALTERNATE_PATH}},
      {"route", ENABLED | ROUTE_LOG, GPX,
       {IDC_GS_ROUTE_FORMAT, IDC_GS_ROUTE_NAME, IDC_GS_ROUTE_DATE, IDC_GS_MULTITRACK}, {IDC_GS_WAYPOINT_INTERVAL}},
      {"route without input", ROUTE_LOG | EXTRA_POINTS, GPX, {}, {IDC_GS_ROUTE_FORMAT, IDC_GS_WAYPOINT_INTERVAL}},
      {"extra points", ENABLED | EXTRA_POINTS, GPX, {IDC_GS_WAYPOINT_INTERVAL}, {IDC_GS_ROUTE_NAME}},
  };
  for (const Case& c : cases) {
    // The route format stays GPX here, as the rows vary only the boxes and the recordings format.
    const GpsSettingsEnabling e = ComputeGpsSettingsEnabling(c.ticked, c.recordingsFormat, GPX);
    for (int control : c.on) EXPECT_TRUE(EnabledIn(e, control)) << c.name << ": " << control;
    for (int control : c.off) EXPECT_FALSE(EnabledIn(e, control)) << c.name << ": " << control;
  }
  // Every control once.
  const GpsSettingsEnabling e = ComputeGpsSettingsEnabling(0, GPX, GPX);
  // The search above returns the first match, so a second entry for the same control with another
  // state would go unnoticed without this comparison of pairs.
  for (int i = 0; i < GPS_ENABLING_COUNT; ++i)
    for (int j = i + 1; j < GPS_ENABLING_COUNT; ++j) EXPECT_NE(e.Controls[i].Control, e.Controls[j].Control);
  // MULTITRACK shows only with the KML route format, whatever the boxes.
  for (int format : {GPX, KML, SHAPEFILE, NMEA_TEXT})
    EXPECT_EQ(ComputeGpsSettingsEnabling(0, GPX, format).MultitrackShown, format == KML) << format;
}

TEST(GpsPortScan, ReceiverSentenceAddresses) {
  // An address is $G, a capital letter and one of RMC, GGA, GSV or GSA. The characters 1 and [ lie
  // just outside the capitals in ASCII and test both ends of the range. The row with zero bytes
  // gives its length, 3 + 6 = 9, because a string made from the bare literal would end at the
  // first zero.
  struct Case {
    std::string bytes;
    bool found;
  } cases[] = {
      {"$GPRMC,123519,A,4807.038,N", true},
      {"\x8f\x11$GNGGA,1", true},
      {"$GLGSV,2,1", true},
      {"$GBGSA,A,3", true},
      {"$GZGSV,1", true},  // any capital after the G
      {std::string("\0\0\xff$GARMC", 9), true},  // bytes at a wrong rate before it
      {"$GPGLL,4916.45,N", false},
      {"$PGRME,15.0,M", false},
      {"$G1RMC,", false},
      {"$G[RMC,", false},
      {"$gprmc,", false},
      {"$GNRM", false},
      {"GPRMC,", false},
      {"$WIMDA,30.1,I", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContainsGpsSentenceAddress(c.bytes.data(), c.bytes.size()), c.found) << c.bytes;
  // Only the bytes given count.
  const char text[] = "$GPRMC,";
  // Five bytes end at $GPRM. The C that completes the address is in the array but past the given
  // length, so it must not be read as part of it.
  EXPECT_FALSE(ContainsGpsSentenceAddress(text, 5));
}

}  // namespace
