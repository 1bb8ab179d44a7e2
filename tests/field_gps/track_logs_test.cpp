// Route and per-recording logs in GPX, KML and NMEA text, read back by the tools that users
// open them with (native build).
#include <cstdio>
#include <cstring>
#include <filesystem>
#if defined(_WIN32)
#include <direct.h>
#else
#include <sys/stat.h>
#endif
#include <string>

#include "engine/monitoring_state.h"
#include "field/track_logs.h"
#include "settings/settings_blocks.h"
#include "tests/field_gps/gps_fixture.h"

namespace {

#if !defined(_WIN32)
// Exit code of a shell command; its output into *out.
int RunTool(const std::string& command, std::string* out = nullptr) {
  // Error output is merged in, so that the tools' warnings and messages end up in the text shown
  // by a failing test.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char block[4096];
  size_t n;
  std::string text;
  while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, n);
  // Called after the output has been read to its end. Closing earlier could break the pipe under a
  // tool that is still writing and change its exit code.
  const int status = pclose(pipe);
  if (out) *out = text;
  // A tool ended by a signal has no exit code and counts as -1, as does a pipe that could not be
  // opened.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
// Single quotes carry blanks, "&" and backslashes through the shell. A path that itself contains a
// single quote would end the quoting early.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }
#endif

// Tags should be passed with their closing bracket where it matters: "<trk>" does not match
// "<trkpt", but "<trk" would.
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Six decimals, the same form that the logs use for coordinates and elevation.
std::string F6(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

// 10:00 UTC or 12:00 local time. Track names show the local form and points the UTC form, so the
// two hours tell them apart.
const uint64_t T0 = UtcFileTime(2026, 5, 1, 10, 0, 0);
constexpr uint64_t SECOND = 10000000;

// Gives each test an empty folder and saves the settings it changes. gMonitoring is included
// because the NMEA text test switches it on, and it would otherwise stay on for later tests.
class TrackLogsTest : public GpsTest {
 protected:
  void SetUp() override {
    GpsTest::SetUp();
    temp_.Make();
    savedSubfolders_ = gFileNameSettings.subfolders;
    savedMonitoring_ = gMonitoring;
    // Keeps the logs directly in the test folder, where Path() expects them.
    gFileNameSettings.subfolders = 0;
    clock_.UseOffset(120);
  }
  void TearDown() override {
    gFileNameSettings.subfolders = savedSubfolders_;
    gMonitoring = savedMonitoring_;
    temp_.Remove();
    GpsTest::TearDown();
  }
  // Bypasses the parser. The logs take position and time from this shared state, so a test sets
  // the next fix first and then calls the append.
  static void SetFix(uint64_t time, float lat, float lon, float ele) {
    gGpsState.FixTime = time;
    gGpsState.Latitude = lat;
    gGpsState.Longitude = lon;
    gGpsState.Elevation = ele;
  }
  std::string Folder() const { return temp_.FolderText(); }
  std::string Path(const char* name) const { return temp_.PathOf(name); }
  static std::string Read(const std::string& path) { return GpsTestFolder::ReadFile(path); }

  GpsTestFolder temp_;
  int32_t savedSubfolders_ = 0;
  int32_t savedMonitoring_ = 0;
};

// Serves both as the expected beginning of a written file and as the beginning of the cut file
// that one test puts in the way.
const std::string GPX_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "creator=\"Quorvel-TOLVANE\" version=\"1.1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">";

// Takes floats on purpose: the logs print the float held in the state, so 24.00019 has to go
// through the same rounding here to give equal digits.
std::string Trkpt(float lat, float lon, float ele, const char* utc) {
  return "<trkpt lat=\"" + F6(lat) + "\" lon=\"" + F6(lon) + "\"><ele>" + F6(ele) + "</ele><time>" + utc +
         "</time></trkpt>";
}

TEST_F(TrackLogsTest, RouteGpxByteForByteWithTheDistanceThreshold) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  // The movement below is first in latitude and then in longitude. At 60 degrees north 0.00019
  // degrees of longitude are only about 11 m on the ground, yet they count as a point: the
  // threshold is compared in degrees, without regard to latitude.
  SetFix(T0, 60.0f, 24.0f, 12.5f);
  ASSERT_EQ(StartRouteLog(Folder().c_str()), 1);
  EXPECT_EQ(std::string(gGpsState.RouteLogPath), Path("route.gpx"));
  // 20 m are 0.00018018 degrees: 0.00017 is no point, 0.00019 is one.
  SetFix(T0 + 5 * SECOND, 60.00017f, 24.0f, 13.0f);
  // The second argument is 0 for a periodic call and 2 for the end of the log. The return value
  // tells whether a point was written.
  EXPECT_EQ(AppendRouteLog(GPX, 0), 0);
  SetFix(T0 + 6 * SECOND, 60.0f, 24.00019f, 14.0f);
  EXPECT_EQ(AppendRouteLog(GPX, 0), 1);
  // The stop adds the last position even without movement.
  SetFix(T0 + 7 * SECOND, 60.0f, 24.00019f, 14.0f);
  EXPECT_EQ(AppendRouteLog(GPX, 2), 1);
  // The fix 5 s after the start is absent, and the track name is in local time. The file closes
  // with all its end tags, so later points have to be inserted before them.
  EXPECT_EQ(Read(Path("route.gpx")),
            GPX_HEAD + "<trk><name>2026-05-01 12:00:00</name><trkseg>" +
                Trkpt(60.0f, 24.0f, 12.5f, "2026-05-01T10:00:00Z") +
                Trkpt(60.0f, 24.00019f, 14.0f, "2026-05-01T10:00:06Z") +
                Trkpt(60.0f, 24.00019f, 14.0f, "2026-05-01T10:00:07Z") + "</trkseg></trk></gpx>");
}

TEST_F(TrackLogsTest, ExtraPointsFollowTheIntervalWithoutMovement) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG | GpsSetupFlags::EXTRA_POINTS;
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  StartRouteLog(Folder().c_str());
  // The position stays the same through the test, so time alone decides. One second short of the
  // 30 s interval gives no point, exactly 30 s gives one.
  SetFix(T0 + 29 * SECOND, 60.0f, 24.0f, 0.0f);
  EXPECT_EQ(AppendRouteLog(GPX, 0), 0);
  SetFix(T0 + 30 * SECOND, 60.0f, 24.0f, 0.0f);
  EXPECT_EQ(AppendRouteLog(GPX, 0), 1);
  EXPECT_EQ(CountOf(Read(Path("route.gpx")), "<trkpt"), 2);
}

TEST_F(TrackLogsTest, TwoRunsMakeTwoTracksInOneValidFile) {
  const struct {
    int format;
    uint32_t extra;
    const char* file;
    const char* footer;
  } cases[] = {
      {GPX, 0, "route.gpx", "</gpx>"},
      {KML, 0, "route.kml", "</kml>"},
      {KML, GpsSetupFlags::MULTITRACK, "route.kml", "</kml>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + std::to_string(c.extra));
    // Both KML cases write route.kml, and tracks from the first would be counted in the second.
    std::filesystem::remove(Path(c.file));
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG | c.extra;
    gGpsSettings.RouteLogFormat = static_cast<uint8_t>(c.format);
    for (int run = 0; run < 2; ++run) {
      // The second run begins one hour later, so its track is named 13:00:00 local time and can be
      // told from the first.
      const uint64_t start = T0 + run * 3600 * SECOND;
      SetFix(start, 60.0f, 24.0f, 5.0f);
      StartRouteLog(Folder().c_str());
      SetFix(start + SECOND, 60.001f, 24.001f, 6.0f);
      AppendRouteLog(c.format, 0);
      // Writes a third point per run, because the stop adds the last position even without
      // movement.
      AppendRouteLog(c.format, 2);
    }
    const std::string text = Read(Path(c.file));
    // The second run finds a finished file and puts its track before the footer. Appending at the
    // end would leave two footers and invalid XML.
    EXPECT_EQ(CountOf(text, c.footer), 1);
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.footer)), c.footer);
    EXPECT_EQ(CountOf(text, c.format == GPX ? "<trk>" : "<Placemark>"), 2);
    EXPECT_EQ(CountOf(text, "<name>2026-05-01 13:00:00</name>"), 1);
#if !defined(_WIN32)
    std::string out;
    // GPX is checked against its schema, which also fixes the order of elements. For KML the check
    // is that the XML is well formed.
    if (c.format == GPX)
      EXPECT_EQ(RunTool("xmllint --noout --schema " + Quoted(GPX_SCHEMA) + " " + Quoted(Path(c.file)), &out), 0) << out;
    else
      EXPECT_EQ(RunTool("xmllint --noout " + Quoted(Path(c.file)), &out), 0) << out;
    ASSERT_EQ(RunTool("ogrinfo -ro -al -q " + Quoted(Path(c.file)), &out), 0) << out;
    if (c.format == GPX) {
      // Two runs with three points each: start, movement and stop.
      EXPECT_EQ(CountOf(out, "OGRFeature(track_points)"), 6) << out;
    } else {
      EXPECT_EQ(CountOf(out, "LINESTRING"), 2) << out;
    }
#endif
  }
}

TEST_F(TrackLogsTest, FolderWithMarkupAndUmlautPassesXmllint) {
  // The folder's name in the code page, as the program has it (Windows-1252 in the tests).
#if defined(_WIN32)
  const std::string baseText = Folder() + "R&D \xfc\\";
  ASSERT_EQ(_mkdir(baseText.c_str()), 0);
#else
  const std::string baseText = Folder() + "R&D \xfc/";
  ASSERT_EQ(mkdir(baseText.c_str(), 0700), 0);
#endif
  // The letters \xe9 and \xfc are single bytes in Windows-1252. Copied as they are, they would be
  // invalid in a file declared as UTF-8, and the "&" in the folder name would break the markup.
  const std::string wav = baseText + "Grand Caf\xe9 \xfc.wav";
  for (int format : {GPX, KML}) {
    SCOPED_TRACE(format);
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION | GpsSetupFlags::WAV_TRACKLOG |
                              GpsSetupFlags::WAV_LINK | GpsSetupFlags::EXTRA_POINTS;
    gGpsSettings.RecordingsLogFormat = static_cast<uint8_t>(format);
    SetFix(T0, 60.0f, 24.0f, 1.0f);
    ASSERT_EQ(StartRecordingsLog(0, wav.c_str(), baseText.c_str()), 1);
    // Each second moves the fix by 0.0001 degrees, about 11 m, so the 20 m threshold is passed at
    // every other one. The 40 s also reach beyond the 30 s interval of the extra points.
    for (int s = 1; s <= 40; ++s) {
      SetFix(T0 + s * SECOND, 60.0f + s * 0.0001f, 24.0f, 1.0f);
      AppendRecordingsLog(format, 0);
    }
    AppendRecordingsLog(format, 2);
    // Taken from the state, so the test reads the very file that the log reports as its own.
    const std::string log = gGpsState.RecordingsLogPath;
    const std::string text = Read(log);
    // The recording's path as the track's name, escaped and in UTF-8.
    EXPECT_NE(text.find("R&amp;D \xc3\xbc"), std::string::npos) << text;
    // In UTF-8 each of these letters has two bytes: \xe9 becomes \xc3\xa9 and \xfc becomes
    // \xc3\xbc.
    EXPECT_NE(text.find("Grand Caf\xc3\xa9 \xc3\xbc.wav"), std::string::npos);
    // Extra points and the entry for the start must not show up as further tracks.
    EXPECT_EQ(CountOf(text, format == GPX ? "<trk>" : "<LineString>"), 1);
#if !defined(_WIN32)
    std::string out;
    EXPECT_EQ(RunTool("xmllint --noout " + Quoted(log), &out), 0) << out;
    EXPECT_EQ(RunTool("ogrinfo -ro -al -q " + Quoted(log), &out), 0) << out;
#endif
  }
}

TEST_F(TrackLogsTest, AFileWithoutItsFooterIsKeptAside) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  // Ends in the middle of "</trkseg>", as after a write that was broken off. New points are placed
  // before the footer, and here there is no footer to find.
  const std::string cut = GPX_HEAD + "<trk><name>old</name><trkseg>" + Trkpt(1, 2, 3, "2026-04-01T00:00:00Z") + "</trks";
  GpsTestFolder::WriteFile(Path("route.gpx"), cut);
  // Occupies the first name for a file set aside, so the cut file has to go to route_old2 and
  // nothing earlier is overwritten.
  GpsTestFolder::WriteFile(Path("route_old.gpx"), "older");
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  StartRouteLog(Folder().c_str());
  EXPECT_EQ(Read(Path("route_old.gpx")), "older");
  EXPECT_EQ(Read(Path("route_old2.gpx")), cut);
  EXPECT_EQ(Read(Path("route.gpx")), GPX_HEAD + "<trk><name>2026-05-01 12:00:00</name><trkseg>" +
                                         Trkpt(60.0f, 24.0f, 0.0f, "2026-05-01T10:00:00Z") + "</trkseg></trk></gpx>");
}

TEST_F(TrackLogsTest, NoPointOrEntryFromAFixNeverReceived) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG | GpsSetupFlags::WAV_POSITION;
  // A FixTime of 0 marks that no fix was received. Without that check the logs would start with a
  // point at latitude 0, longitude 0.
  SetFix(0, 0.0f, 0.0f, 0.0f);
  StartRouteLog(Folder().c_str());
  StartRecordingsLog(0, (Folder() + "a.wav").c_str(), Folder().c_str());
  EXPECT_FALSE(GpsTestFolder::Exists(Path("route.gpx")));
  EXPECT_FALSE(GpsTestFolder::Exists(Path("recordings.gpx")));
  // The position texts for the recording stay empty as well, so no made-up place gets attached to
  // it.
  EXPECT_STREQ(gGpsState.ChunkLatitude, "");
  EXPECT_STREQ(gGpsState.RecordingWavPath, "");
  // The first fix starts the track.
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  // The append does the work that the start had to leave undone: it creates the file, opens the
  // track and writes its first point.
  EXPECT_EQ(AppendRouteLog(GPX, 0), 1);
  const std::string text = Read(Path("route.gpx"));
  EXPECT_EQ(CountOf(text, "<trk>"), 1);
  EXPECT_EQ(CountOf(text, "<trkpt"), 1);
}

// Names of the wpt entries in the order of the file.
std::string EntryNames(const std::string& text) {
  std::string names;
  for (size_t at = text.find("<wpt"); at != std::string::npos; at = text.find("<wpt", at + 1)) {
    // The 6 is the length of "<name>", so the copy starts at the text between the tags.
    const size_t from = text.find("<name>", at) + 6;
    names += text.substr(from, text.find("</name>", from) - from) + ";";
  }
  return names;
}

TEST_F(TrackLogsTest, ARecordingWithoutTrackLeavesTheNextOnesEntriesAlone) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION | GpsSetupFlags::WAV_TRACKLOG |
                            GpsSetupFlags::EXTRA_POINTS;
  const std::string a = Folder() + "A.wav", b = Folder() + "B.wav";
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  StartRecordingsLog(0, a.c_str(), Folder().c_str());
  SetFix(T0 + 5 * SECOND, 60.0f, 24.0f, 0.0f);
  AppendRecordingsLog(GPX, 2);  // no track: too short
  // Periodic cycles after A's end name nothing after A.
  SetFix(T0 + 40 * SECOND, 60.01f, 24.0f, 0.0f);
  // Recording A has ended, but periodic calls go on. This one has moved far enough and waited long
  // enough for an entry, and must still not add one under A.
  AppendRecordingsLog(GPX, 0);
  SetFix(T0 + 50 * SECOND, 60.01f, 24.0f, 0.0f);
  StartRecordingsLog(0, b.c_str(), Folder().c_str());
  // 65.7 s after B's start: the entry is named by whole seconds.
  gGpsState.FixTime = T0 + 50 * SECOND + 657 * SECOND / 10;
  gGpsState.Latitude = 60.02f;
  // The name is the time since the recording's start in minutes and seconds. The 65.7 s are cut to
  // 65, giving 1:05; rounding would give 1:06.
  AppendRecordingsLog(GPX, 0);
  EXPECT_EQ(EntryNames(Read(Path("recordings.gpx"))), "A.wav;B.wav;1:05;");
  // A discarded A no longer owns the last entry: B's entries stay.
  EXPECT_EQ(ForgetLoggedRecording(a.c_str()), 0);
  // The state holds the path of the recording that was logged last, now B. Forgetting A finds no
  // match, returns 0 and leaves B in place.
  EXPECT_EQ(std::string(gGpsState.RecordingWavPath), b);
  // For the matching path the call returns 1 and clears it, so B's entries cannot be claimed a
  // second time.
  EXPECT_EQ(ForgetLoggedRecording(b.c_str()), 1);
  EXPECT_STREQ(gGpsState.RecordingWavPath, "");
}

TEST_F(TrackLogsTest, KmlStartPlacemarkWithItsLink) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION | GpsSetupFlags::WAV_LINK;
  gGpsSettings.RecordingsLogFormat = KML;
  std::snprintf(gGpsSettings.AlternatePath, sizeof gGpsSettings.AlternatePath, "%s", "http://host/bats/");
  SetFix(T0, -33.5f, 151.25f, 35.0f);
  // The backslash separates folder and name on the native build too. The entry and its link use
  // the bare name "ch1 0007.wav", and the folder "night 1" is dropped.
  StartRecordingsLog(0, (Folder() + "night 1\\ch1 0007.wav").c_str(), Folder().c_str());
  const std::string text = Read(Path("recordings.kml"));
  EXPECT_NE(text.find("<Document><name>recordings.kml</name>"), std::string::npos);
  EXPECT_NE(text.find("<Placemark><name>ch1 0007.wav</name><TimeStamp><when>2026-05-01T10:00:00Z</when></TimeStamp>"
                      "<styleUrl>#StartIcon</styleUrl><description><A href=\"http://host/bats/ch1 0007.wav\">open</A>"
                      "</description><Point><coordinates>151.250000,-33.500000,35.000000</coordinates></Point>"
                      "</Placemark></Document></kml>"),
            std::string::npos)
      << text;
  // These texts put latitude and longitude in separate fields, whereas the KML coordinates above
  // list the longitude first.
  EXPECT_STREQ(gGpsState.ChunkLatitude, "-33.500000");
  EXPECT_STREQ(gGpsState.ChunkTime, "2026-05-01T10:00:00Z");
}

TEST_F(TrackLogsTest, LocalTimeUsesTheZonesOffsetAtTheFix) {
  char text[40];
  const uint64_t late = UtcFileTime(2026, 3, 28, 23, 30, 0);
  // An offset of 5 hours 30 minutes, so 23:30 UTC becomes 05:00 on the next day: date and time
  // both have to change.
  clock_.UseOffset(330);
  FormatIsoTime(late, text, 1);
  EXPECT_STREQ(text, "2026-03-29 05:00:00");
  // Summer time begins between the two fixes; "now" lies after both.
  const int64_t change = UtcFieldsToUnixSeconds(CalendarTime{2026, 3, 29, 1, 0, 0, 0});
  // The offset is 60 minutes before the change at 01:00 UTC on 29 March and 120 minutes after it.
  clock_.UseChange(60, 120, change);
  clock_.SetNow(change + 86400);
  // At this fix winter time was in force, so the result is 00:30. Using the offset that holds now
  // would give 01:30.
  FormatIsoTime(late, text, 1);
  EXPECT_STREQ(text, "2026-03-29 00:30:00");
  // Two hours later it is 01:30 UTC, past the change, and 120 minutes give 03:30. The local clock
  // thus advances by three hours.
  FormatIsoTime(late + 2 * 3600 * SECOND, text, 1);
  EXPECT_STREQ(text, "2026-03-29 03:30:00");
  // With 0 as the last argument the text is in UTC, with "T" and "Z", and the zone plays no part.
  FormatIsoTime(late, text, 0);
  EXPECT_STREQ(text, "2026-03-28T23:30:00Z");
}

TEST_F(TrackLogsTest, NmeaTextRouteLogHoldsWhatWasFed) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  gGpsSettings.RouteLogFormat = NMEA_TEXT;
  gMonitoring = 1;
  StartRouteLog(Folder().c_str());
  // This format has no header or track to open, so the start creates nothing. The file appears
  // with the first bytes that arrive.
  EXPECT_FALSE(GpsTestFolder::Exists(Path("route.txt")));
  Open();
  const std::string fed =
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  // The cut lies inside the first sentence. The log must join both reads without a gap or a
  // repeated part, because it records the bytes read and not the parsed sentences.
  Feed(fed.substr(0, 30));
  Feed(fed.substr(30) + "\x01");
  // The control byte \x01 is logged as a blank, so the text stays readable and keeps its length.
  EXPECT_EQ(Read(Path("route.txt")), fed + " ");
#if !defined(_WIN32)
  std::string out;
  ASSERT_EQ(RunTool("gpsbabel -t -i nmea -f " + Quoted(Path("route.txt")) + " -o unicsv -F -", &out), 0) << out;
  // The converter works out the position on its own: 7.038/60 gives 48.117300 and 31/60 gives
  // 11.516667.
  EXPECT_NE(out.find("1,48.117300,11.516667,"), std::string::npos) << out;
  EXPECT_NE(out.find(",12:35:19"), std::string::npos) << out;
#endif
}

}  // namespace
