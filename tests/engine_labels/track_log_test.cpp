/*
 * Checks how the last element, a GPX "wpt" or a KML "Placemark", is taken out of a track log.
 * RemoveLastTrackElement() cuts from the last opening tag through its closing tag, and
 * RemoveRecordingFromTrackLog() decides from the GPS settings whether to cut and which element.
 * Both return 1 for a cut and 0 when the file stays as it was. The GPS settings and state are
 * global, so the fixture puts them back after each test.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/recording_tools.h"
#include "field/field_services.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"

namespace {

class TrackLogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedGps_ = gGpsSettings;
    savedState_ = std::make_unique<GpsState>(gGpsState);
  }
  void TearDown() override {
    gGpsSettings = savedGps_;
    gGpsState = *savedState_;
    TempFolderTest::TearDown();
  }
  GpsSettings savedGps_;
  std::unique_ptr<GpsState> savedState_;
};

const char GPX_HEAD[] = "<?xml version=\"1.0\"?>\r\n<gpx>\r\n";
const char WPT1[] = "<wpt lat=\"1\" lon=\"2\"><name>T0001.wav</name></wpt>\r\n";
const char WPT2[] = "<wpt lat=\"3\" lon=\"4\"><name>T0002.wav</name></wpt>\r\n";
const char GPX_TAIL[] = "</gpx>\r\n";

TEST_F(TrackLogTest, OnlyTheLastElementIsCut) {
  const std::string path = PathOf("recordings.gpx");
  WriteFile(path, std::string(GPX_HEAD) + WPT1 + WPT2 + GPX_TAIL);
  ASSERT_EQ(RemoveLastTrackElement(path.c_str(), "wpt"), 1);
  // The cut ends with the closing tag, so the line break behind the element stays as an empty
  // line.
  EXPECT_EQ(ReadFile(path), std::string(GPX_HEAD) + WPT1 + "\r\n" + GPX_TAIL);
  ASSERT_EQ(RemoveLastTrackElement(path.c_str(), "wpt"), 1);
  EXPECT_EQ(ReadFile(path), std::string(GPX_HEAD) + "\r\n\r\n" + GPX_TAIL);
  // Nothing left to cut: the file stays.
  EXPECT_EQ(RemoveLastTrackElement(path.c_str(), "wpt"), 0);
  EXPECT_EQ(ReadFile(path), std::string(GPX_HEAD) + "\r\n\r\n" + GPX_TAIL);
}

TEST_F(TrackLogTest, OnlyTheLast1000BytesAreSearched) {
  const std::string path = PathOf("long.kml");
  const std::string head(3000, ' ');
  const std::string early = "<Placemark><name>early</name></Placemark>";
  const std::string late = "<Placemark><name>late</name></Placemark>";
  // The opening tag lies before the last 1000 bytes: nothing is cut.
  const std::string farTail(990, '-');
  // The 41 bytes of the early element start 1031 bytes before the end, so only the last 10 bytes
  // of its closing tag are in reach.
  WriteFile(path, head + early + farTail);
  EXPECT_EQ(RemoveLastTrackElement(path.c_str(), "Placemark"), 0);
  EXPECT_EQ(ReadFile(path), head + early + farTail);
  // Inside them, the cut is placed right in a file longer than the window.
  WriteFile(path, head + early + "mid" + late + "end");
  // The file has 3087 bytes, so the window starts at 2087 and the late element lies at 957 within
  // it. Without adding the start, the cut would fall among the leading blanks.
  ASSERT_EQ(RemoveLastTrackElement(path.c_str(), "Placemark"), 1);
  EXPECT_EQ(ReadFile(path), head + early + "mid" + "end");
}

TEST_F(TrackLogTest, UnclosedOrMissingElementChangesNothing) {
  const std::string path = PathOf("open.gpx");
  // The last "wpt" is not closed. The complete one before it must not be cut in its place.
  const std::string text = std::string(GPX_HEAD) + WPT1 + "<wpt lat=\"5\"><name>half";
  WriteFile(path, text);
  EXPECT_EQ(RemoveLastTrackElement(path.c_str(), "wpt"), 0);
  EXPECT_EQ(ReadFile(path), text);
  EXPECT_EQ(RemoveLastTrackElement(PathOf("none.gpx").c_str(), "wpt"), 0);
  EXPECT_FALSE(Exists(PathOf("none.gpx")));
}

TEST_F(TrackLogTest, RejectedRecordingLeavesTheCommonLogByItsFormat) {
  struct Case {
    const char* name;
    int32_t flags;
    GpsLogFormat format;
    const char* element;
    int removed;
  } cases[] = {
      {"gpx", GpsSetupFlags::ENABLED, GPX, "wpt", 1},
      {"kml", GpsSetupFlags::ENABLED, KML, "Placemark", 1},
      {"nmea text", GpsSetupFlags::ENABLED, NMEA_TEXT, "wpt", 0},
      {"gps off", 0, GPX, "wpt", 0},
      {"one log per recording", GpsSetupFlags::ENABLED | GpsSetupFlags::INDIVIDUAL_LOGS, GPX, "wpt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("log.txt");
    const std::string element = std::string("<") + c.element + "></" + c.element + ">";
    WriteFile(path, "a" + element + "b");
    // The file is log.txt in each case, so the format setting and not the extension must choose
    // the element.
    std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s", path.c_str());
    gGpsSettings.SetupFlags = c.flags;
    gGpsSettings.RecordingsLogFormat = c.format;
    // The element here holds no name at all: the cut goes by position, so it takes out the last
    // entry whichever recording that belongs to.
    EXPECT_EQ(RemoveRecordingFromTrackLog("T0001.wav"), c.removed);
    EXPECT_EQ(ReadFile(path), c.removed ? "ab" : "a" + element + "b");
  }
}

}  // namespace
