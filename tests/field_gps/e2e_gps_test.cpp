// A GPS receiver on a COM port of the rig (a socat pty pair fed with NMEA sentences) and the
// real program recording bat calls: the recordings' names, their LOG lines, their "GPS "
// chunks and the recordings track log carry the fed position; once the receiver falls
// silent, the position is marked as old ("?", "u" in names). The location service instead of
// a receiver: the stand-in location program beside the real program feeds moving positions
// through its exchange file into the GPS window and the route log.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/support/fake_program_log.h"
#include "tools/probe/probe_lib.h"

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

// The real program with the stand-in as its location program beside it.
class LocationServiceRecordingTest : public RecordingRoadTest {
 protected:
  void SetUp() override {
    RecordingRoadTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DeleteTree(folder_);
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tolvane_e2e_location_", true));
    standIn_ = folder_ + "Lokavant.exe";
    ASSERT_TRUE(CopyFileA((SelfFolder() + "..\\..\\tools\\location_stand_in\\location_stand_in.exe").c_str(),
                          standIn_.c_str(), FALSE));
  }
  // The exchange file in the program's data folder, beside the configurations' folder.
  std::string ExchangeFile() {
    std::vector<std::string> inis;
    FindFiles(folder_ + "data\\", "TOLVANE.INI", &inis);
    if (inis.empty()) return "";
    const std::string& ini = inis.front();
    const size_t configurations = ini.find("\\Configurations\\");
    const size_t name = configurations + std::strlen("\\Configurations\\");
    const std::string data = ini.substr(0, configurations + 1) + ini.substr(name, ini.find('\\', name) - name) + "\\";
    CreateDirectoryA(data.c_str(), nullptr);
    return data + "Lokavant.ini";
  }
  std::string standIn_;
};

TEST_F(LocationServiceRecordingTest, StandInPositionsReachTheWindowAndTheRouteLog) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // GPS input from the location service with the route log in GPX; a point every 20 m.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"GPS/setupflags", "4136"},
                                                {"GPS/continuouslogfileformat", "0"},
                                                {"GPS/tracklogresolution", "20"}}));
  const std::string exchange = ExchangeFile();
  ASSERT_FALSE(exchange.empty()) << ListFiles(folder_);
  // Positions 55 m apart going north, one a second from now (UTC), each stamped last.
  {
    std::ofstream script(standIn_ + ".script", std::ios::binary);
    script << "file " << exchange << "\r\ntick\r\nset State status 4\r\n";
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER t{{file.dwLowDateTime, file.dwHighDateTime}};
    for (int i = 0; i < 60; ++i) {
      char stamp[32], lat[32];
      FILETIME f{t.LowPart, t.HighPart};
      SYSTEMTIME s;
      FileTimeToSystemTime(&f, &s);
      std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", s.wYear, s.wMonth, s.wDay, s.wHour,
                    s.wMinute, s.wSecond);
      std::snprintf(lat, sizeof lat, "%.7f", 59.3345917 + i * 0.0005);
      script << "set Location lat " << lat << "\r\nset Location lon 18.0632400\r\nset Location alt 28.4\r\n"
             << "set Location errorRadius 30\r\nset Location altitudeError 20\r\nset Location timestamp " << stamp
             << "\r\nwait 1000\r\n";
      t.QuadPart += 10000000ULL;
    }
  }
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());

  // The GPS window shows the service's fix.
  HWND window = nullptr;
  std::map<int, std::string> texts;
  for (DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs && Running(); Sleep(200)) {
    const std::vector<HWND> found = LookAtWindows(info_.dwProcessId).GpsWindows;
    window = found.empty() ? nullptr : found.front();
    if (window && GetCaption(window) == "Location API") break;
  }
  ASSERT_NE(window, nullptr) << "no GPS window";
  EXPECT_EQ(GetCaption(window), "Location API");
  for (const ChildText& child : ListChildTexts(window)) texts[child.Id] = child.Text;
  EXPECT_EQ(texts[1257], "err:30 m");
  EXPECT_EQ(texts[1275], "3D");
  EXPECT_EQ(texts[1254].substr(0, 4), "59.3") << texts[1254];
  EXPECT_EQ(texts[1255].substr(0, 7), "18.0632") << texts[1255];
  EXPECT_EQ(texts[1260], "ele:28 m");
  EXPECT_EQ(texts[1256].size(), 19u) << "the fix time: " << texts[1256];

  // The route log gets points as the positions come.
  std::string route = recordings_ + "route.gpx", gpx;
  auto points = [&] {
    size_t n = 0;
    for (size_t at = gpx.find("<trkpt "); at != std::string::npos; at = gpx.find("<trkpt ", at + 1)) ++n;
    return n;
  };
  for (DWORD start = GetTickCount(); GetTickCount() - start < kTimeoutMs && Running(); Sleep(300))
    if (ReadWholeFile(route, &gpx) && points() >= 4) break;
  ASSERT_GE(points(), 4u) << ListFiles(folder_) << gpx;
  ExpectNoDialog("while monitoring");
  CloseAndExpectCleanEnd();

  // On its end the program asked the stand-in to end; it was started once by its full path.
  std::vector<std::string> log;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(100)) {
    log = ReadFakeProgramLog(standIn_);
    if (!log.empty() && log.back() == "exit") break;
  }
  EXPECT_EQ(log, (std::vector<std::string>{"\"" + standIn_ + "\"", "exit"}));

  ASSERT_TRUE(ReadWholeFile(route, &gpx));
  const std::string verdict = CheckXmlWithXmllint(route, SelfFolder() + "gpx.xsd");
  EXPECT_EQ(verdict.substr(0, 2), "0\n") << verdict;
  EXPECT_NE(verdict.find(" validates"), std::string::npos) << verdict;
  // The points follow the positions north, each at least 20 m (0.00018 degrees) on.
  std::vector<double> lats;
  for (size_t at = gpx.find("<trkpt lat=\""); at != std::string::npos; at = gpx.find("<trkpt lat=\"", at + 1))
    lats.push_back(std::atof(gpx.c_str() + at + 12));
  ASSERT_GE(lats.size(), 4u);
  for (size_t i = 0; i < lats.size(); ++i) {
    EXPECT_GE(lats[i], 59.3345917 - 1e-5) << i;
    EXPECT_LE(lats[i], 59.3345917 + 60 * 0.0005) << i;
    if (i > 0 && i + 1 < lats.size()) {
      EXPECT_GT(lats[i] - lats[i - 1], 0.00018) << i;
    }
  }
  EXPECT_NE(gpx.find("lon=\"18.06324"), std::string::npos) << gpx;
  EXPECT_NE(gpx.find("<ele>28.4"), std::string::npos) << gpx;
}

}  // namespace
