// A GPS receiver on a COM port of the rig (a socat pty pair fed with NMEA sentences) and the
// real program recording bat calls: the recordings' names, their LOG lines, their "GPS "
// chunks and the recordings track log carry the fed position; once the receiver falls
// silent, the position is marked as old ("?", "u" in names).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"

namespace {

using namespace recording_road;

constexpr int kComPort = 7;

class GpsRecordingTest : public RecordingRoadTest {
 protected:
  void TearDown() override {
    if (!control_.empty()) {
      WriteWholeFile(control_ + "quit", "quit");
      // The feeder removes its COM link as it ends.
      for (DWORD start = GetTickCount(); GetTickCount() - start < 10000 && ComLinkExists();) Sleep(100);
    }
    RecordingRoadTest::TearDown();
  }

  bool ComLinkExists() const {
    return GetFileAttributesA((dosdevices_ + "\\com" + std::to_string(kComPort)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  void StartFeeder(const std::string& position) {
    control_ = folder_ + "gps\\";
    CreateDirectoryA(control_.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(control_ + "position", position));
    const std::string driveC = UnixPathOf("C:\\");
    ASSERT_FALSE(driveC.empty());
    // C: is dosdevices/c: of the prefix (or its drive_c beside dosdevices).
    std::string devices = driveC;
    while (!devices.empty() && devices.back() == '/') devices.pop_back();
    const bool viaDrive = devices.size() >= 7 && devices.compare(devices.size() - 7, 7, "drive_c") == 0;
    devices = devices.substr(0, devices.find_last_of('/'));
    if (viaDrive) devices += "/dosdevices";
    dosdevices_ = ConvertToWindowsPath(devices);
    const std::string feeder = UnixPathOf(SelfFolder() + "gps_feeder.py");
    ASSERT_TRUE(RunUnixShell("/usr/bin/python3 '" + feeder + "' '" + UnixPathOf(control_) + "' '" + devices +
                                 "' " + std::to_string(kComPort) + " > '" + UnixPathOf(control_) + "feeder.log' 2>&1 &",
                             10000));
    std::string ready;
    for (DWORD start = GetTickCount(); !ReadWholeFile(control_ + "ready", &ready) && GetTickCount() - start < kTimeoutMs;)
      Sleep(100);
    std::string log;
    ReadWholeFile(control_ + "feeder.log", &log);
    ASSERT_EQ(ready, "ok\n") << "the GPS feeder (socat, python3) did not start: " << UnixPathOf(control_) << "\n" << log;
  }

  // Plays the one-burst signal and waits for the recording it makes.
  std::string RecordOneBurst(const std::string& signalPath, size_t before) {
    EXPECT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed file " + signalPath)));
    std::vector<std::string> paths;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs && Running(); Sleep(200)) {
      paths.clear();
      FindFiles(recordings_, ".wav", &paths);
      // The recording is closed when its LOG line with the duration is there.
      if (paths.size() > before) {
        const std::string name = paths.back().substr(paths.back().find_last_of('\\') + 1);
        if (ReadLog().find(name + "\t") != std::string::npos) return paths.back();
      }
    }
    ADD_FAILURE() << "no recording of the burst; files:\n" << ListFiles(folder_);
    return "";
  }

  std::string control_;
  std::string dosdevices_;
};

std::string Unblanked(std::string text) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}
std::string Tabbed(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '\t';
  return text;
}
// The number behind label ("lat=") in text, "" when none.
std::string NumberAfter(const std::string& text, const char* label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return "";
  const size_t from = at + std::strlen(label);
  return text.substr(from, text.find_first_not_of("-.0123456789", from) - from);
}

// The sub-chunk texts of a recording's "GPS " chunk.
bool ReadGpsChunk(const std::string& path, std::string texts[4]) {
  std::string b;
  if (!ReadWholeFile(path, &b)) return false;
  const size_t at = b.find("GPS ", 44 + U32At(b, 40));
  if (at == std::string::npos) return false;
  size_t p = at + 8;
  const char* ids[4] = {"lat ", "lon ", "ele ", "time"};
  for (int i = 0; i < 4; ++i) {
    if (b.compare(p, 4, ids[i]) != 0) return false;
    const uint32_t n = U32At(b, p + 4);
    texts[i] = b.substr(p + 8, n);
    p += 8 + n;
  }
  return U32At(b, at + 4) == p - at - 8;
}

TEST_F(GpsRecordingTest, RecordingsCarryTheFedPositionUntilTheReceiverFallsSilent) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // GPS input on COM7 at 4800 bit/s with the per-recording log; the position in file names.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"GPS/setupflags", "33"},
                                                {"GPS/comport", std::to_string(kComPort)},
                                                {"GPS/boudrate", "4800"},
                                                {"FileNameMode/gps", "1"}}));
  ASSERT_NO_FATAL_FAILURE(StartFeeder("59.3345917 18.06324 28.5"));

  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 1.5, {{0.5, 0.030, 40000.0, 8000}});
  const std::string signalPath = folder_ + "burst.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());

  // The first recording after the fix came in (blanks in names may have become "_").
  std::string first, name;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs && Running();) {
    std::vector<std::string> before;
    FindFiles(recordings_, ".wav", &before);
    first = RecordOneBurst(signalPath, before.size());
    name = Unblanked(first.substr(first.find_last_of('\\') + 1));
    if (first.empty() || name.find("lat=59.") != std::string::npos) break;
  }
  const std::string lat = NumberAfter(name, "lat="), lon = NumberAfter(name, "lon=");
  ASSERT_FALSE(lat.empty()) << first;
  // What was fed, to the four decimals of the minutes and the float of the fix.
  EXPECT_NEAR(std::atof(lat.c_str()), 59.3345917, 5e-6) << name;
  EXPECT_NEAR(std::atof(lon.c_str()), 18.06324, 5e-6) << name;
  const std::string fed = "lat=" + lat + " lon=" + lon + " ele=28.500000";
  ASSERT_NE(name.find(fed + " "), std::string::npos) << name;
  const std::string firstName = first.substr(first.find_last_of('\\') + 1);
  EXPECT_NE(ReadLog().find(Tabbed(fed) + "\t" + firstName), std::string::npos) << ReadLog();
  std::string chunk[4];
  ASSERT_TRUE(ReadGpsChunk(first, chunk)) << first;
  EXPECT_EQ(chunk[0], lat);
  EXPECT_EQ(chunk[1], lon);
  EXPECT_EQ(chunk[2].substr(0, 4), "28.5");
  EXPECT_EQ(chunk[3].size(), 20u) << chunk[3];
  // The common recordings log in the base folder names the recording at the fed position.
  std::string gpx;
  ASSERT_TRUE(ReadWholeFile(recordings_ + "recordings.gpx", &gpx)) << ListFiles(folder_);
  EXPECT_NE(gpx.find("<wpt lat=\"" + lat + "\" lon=\"" + lon + "\">"), std::string::npos) << gpx;
  EXPECT_NE(gpx.find("<name>" + firstName + "</name>"), std::string::npos) << gpx;
  EXPECT_EQ(CheckXmlWithXmllint(recordings_ + "recordings.gpx"), "0");

  // The receiver falls silent: within a few seconds the position is marked as old.
  ASSERT_TRUE(WriteWholeFile(control_ + "position", "silent"));
  const std::string old = "lat=" + lat + "u lon=" + lon + "u ele=28.500000u";
  std::string late, lateName;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs && Running();) {
    std::vector<std::string> before;
    FindFiles(recordings_, ".wav", &before);
    late = RecordOneBurst(signalPath, before.size());
    lateName = late.substr(late.find_last_of('\\') + 1);
    if (late.empty() || Unblanked(lateName).find(old) != std::string::npos) break;
  }
  ASSERT_NE(Unblanked(lateName).find(old), std::string::npos) << late;
  const std::string logOld = "lat=" + lat + "?\tlon=" + lon + "?\tele=28.500000?\t" + lateName;
  EXPECT_NE(ReadLog().find(logOld), std::string::npos) << ReadLog();
  ExpectNoDialog("while monitoring");
  CloseAndExpectCleanEnd();
}

}  // namespace
