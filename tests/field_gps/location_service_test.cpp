// The location service under Wine: its exchange file (a real INI file, written and read with
// the profile functions) polled into the fix, and the stand-in program started, found running
// and asked to end from a program folder whose name has a blank.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/time_stamps.h"
#include "tests/field_gps/gps_window_fixture.h"

namespace {

using namespace gps_window_test;

using Keys = std::vector<std::pair<std::string, std::string>>;  // "Section/key", value

// The tests run on two clocks: polling takes its time from gFakeTick, which moves only when a test
// moves it, while the launch tests measure real time with GetTickCount64.
class LocationServiceTest : public GpsWindowsTest {
 protected:
  void SetUp() override {
    GpsWindowsTest::SetUp();
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::LOCATION_HELPER;
    gFakeTick = 100000;
    gPlatformHooks.TickCountMs = FakeTick;
  }
  // The exchange file with exactly these keys.
  void WriteExchange(const Keys& keys) {
    // WritePrivateProfileStringA merges into an existing file, so without this the keys of an
    // earlier case would survive, and a key left out on purpose would still be there. With no keys
    // the loop writes nothing and there is no file at all.
    DeleteFileA(exchange_.c_str());
    for (const auto& [name, value] : keys) {
      // "State/status" becomes section "State" and key "status".
      const size_t slash = name.find('/');
      ASSERT_TRUE(WritePrivateProfileStringA(name.substr(0, slash).c_str(), name.substr(slash + 1).c_str(),
                                             value.c_str(), exchange_.c_str()))
          << name;
    }
  }
};

uint64_t TimeOf(const char* text) {
  uint64_t t = 0;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function has one to give.
  EXPECT_TRUE(ParseDateTimeText(text, &t)) << text;
  return t;
}

const char kStamp[] = "2026-05-04 21:30:15";

// A location in the file with the given changes: key "" removes it.
Keys Location(const Keys& changes) {
  // Unchanged, these keys make a three-dimensional fix: status 4, radius 30 and altitude error 20
  // give mode 3 in the table below.
  Keys keys = {{"State/tickcount", "4711"},       {"State/status", "4"},
               {"Location/timestamp", kStamp},    {"Location/lat", "59.3345917"},
               {"Location/lon", "18.06324"},      {"Location/alt", "28.5"},
               {"Location/errorRadius", "30"},    {"Location/altitudeError", "20"}};
  for (const auto& [name, value] : changes) {
    bool found = false;
    // The break must follow at once, since erase makes the iterator invalid.
    for (auto it = keys.begin(); it != keys.end(); ++it)
      if (it->first == name) {
        found = true;
        if (value.empty()) keys.erase(it);
        else it->second = value;
        break;
      }
    // A name not in the list above is added; with an empty value there is nothing to remove and it
    // is ignored.
    if (!found && !value.empty()) keys.emplace_back(name, value);
  }
  return keys;
}

TEST_F(LocationServiceTest, ExchangeFileIntoTheFix) {
  struct Case {
    const char* name;
    Keys keys;
    // Poor locations run with both values: at radius 1500 the position is taken with mode 0, but
    // the valid flag stays what it was, 0 or 1.
    int validBefore;
    // Follows the status key: 4 gives 1, 3 gives -3, 1 gives -1, 0 gives 0, and a missing,
    // negative or non-numeric status gives -5.
    int portResult;
    // Not the same as portResult 1: with status 4 and latitude 95.5 the result is 1, yet the
    // location is refused as a whole.
    bool taken;
    // A fixMode of 9 means untouched, as the loop sets 9 before each poll.
    int fixMode, fixValid;
    // Compared only in rows that are taken; the 0 in the others is a filler.
    float precision;
  } cases[] = {
      {"status 3", Location({{"State/status", "3"}}), 0, -3, false, 9, 0, 0},
      {"status 0", Location({{"State/status", "0"}}), 1, 0, false, 9, 1, 0},
      {"status 1", Location({{"State/status", "1"}}), 0, -1, false, 9, 0, 0},
      {"status missing", Location({{"State/status", ""}}), 0, -5, false, 9, 0, 0},
      {"no file keys at all", {}, 0, -5, false, 9, 0, 0},
      {"status negative", Location({{"State/status", "-2"}}), 0, -5, false, 9, 0, 0},
      {"status no number", Location({{"State/status", "ok"}}), 0, -5, false, 9, 0, 0},
      {"three-dimensional", Location({}), 0, 1, true, 3, 1, 30},
      {"no altitude error", Location({{"Location/altitudeError", ""}}), 0, 1, true, 2, 1, 30},
      {"radius 500", Location({{"Location/errorRadius", "500"}}), 0, 1, true, 2, 1, 500},
      {"radius 1500, no fix before", Location({{"Location/errorRadius", "1500"}}), 0, 1, true, 0, 0, 1500},
      {"radius 1500, fix before", Location({{"Location/errorRadius", "1500"}}), 1, 1, true, 0, 1, 1500},
      {"radius 50, altitude error 0", Location({{"Location/errorRadius", "50"}, {"Location/altitudeError", "0"}}), 0, 1,
       true, 2, 1, 50},
      {"radius 100", Location({{"Location/errorRadius", "100"}}), 0, 1, true, 2, 1, 100},
      {"altitude error 50", Location({{"Location/altitudeError", "50"}}), 0, 1, true, 2, 1, 30},
      {"no radius", Location({{"Location/errorRadius", ""}}), 0, 1, true, 3, 1, 0},
      {"latitude beyond the pole", Location({{"Location/lat", "95.5"}}), 0, 1, false, 9, 0, 0},
      {"longitude beyond 180", Location({{"Location/lon", "-180.5"}}), 0, 1, false, 9, 0, 0},
      {"latitude no number", Location({{"Location/lat", "north"}}), 0, 1, false, 9, 0, 0},
      {"latitude missing", Location({{"Location/lat", ""}}), 0, 1, false, 9, 0, 0},
      {"altitude with a unit", Location({{"Location/alt", "28.5m"}}), 0, 1, false, 9, 0, 0},
      {"radius not a number", Location({{"Location/errorRadius", "nan"}}), 0, 1, false, 9, 0, 0},
      {"time stamp no time", Location({{"Location/timestamp", "yesterday"}}), 0, 1, false, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteExchange(c.keys);
    // Must differ from kStamp: a row that was taken leaves FixTime at kStamp, and the next row's
    // file would then pass for the same location and be ignored.
    gGpsState.FixTime = TimeOf("2026-05-04 21:00:00");
    gGpsState.Latitude = 1.0f;
    gGpsState.Longitude = 2.0f;
    gGpsState.Elevation = 3.0f;
    gGpsState.Precision = 0.0f;
    gGpsState.FixMode = 9;
    gGpsState.FixTalker = 'P';
    gGpsState.FixValid = c.validBefore;
    // No row expects 99, so a poll that leaves the result alone fails.
    gGpsState.PortResult = 99;
    // No silence has passed, so the ten-second limit cannot clear the flag in rows that start with
    // a valid fix.
    gGpsState.LastDataTick = gFakeTick;
    PollLocationHelper();
    EXPECT_EQ(gGpsState.PortResult, c.portResult);
    EXPECT_EQ(gGpsState.FixMode, c.fixMode);
    EXPECT_EQ(gGpsState.FixValid, c.fixValid);
    if (c.taken) {
      EXPECT_EQ(gGpsState.FixTime, TimeOf(kStamp));
      EXPECT_FLOAT_EQ(gGpsState.Latitude, 59.3345917f);
      EXPECT_FLOAT_EQ(gGpsState.Longitude, 18.06324f);
      EXPECT_FLOAT_EQ(gGpsState.Elevation, 28.5f);
      EXPECT_FLOAT_EQ(gGpsState.Precision, c.precision);
      EXPECT_EQ(gGpsState.FixTalker, 1);
    } else {
      EXPECT_EQ(gGpsState.FixTime, TimeOf("2026-05-04 21:00:00")) << "the fix stays as it was";
      EXPECT_FLOAT_EQ(gGpsState.Latitude, 1.0f);
      EXPECT_FLOAT_EQ(gGpsState.Elevation, 3.0f);
      EXPECT_EQ(gGpsState.FixTalker, 'P');
    }
  }
  // South of the equator and west of Greenwich, and the edges of the ranges.
  const struct {
    // The limits themselves are accepted: 90 and 180 pass with either sign, where the table above
    // has 95.5 and -180.5 refused.
    const char *lat, *lon;
    float latitude, longitude;
  } signs[] = {{"-33.4489", "-70.6693", -33.4489f, -70.6693f}, {"-90", "180", -90.0f, 180.0f}, {"90", "-180", 90.0f, -180.0f}};
  for (const auto& c : signs) {
    SCOPED_TRACE(std::string(c.lat) + " " + c.lon);
    WriteExchange(Location({{"Location/lat", c.lat}, {"Location/lon", c.lon}}));
    gGpsState.FixTime = TimeOf("2026-05-04 21:00:00");
    gGpsState.FixValid = 0;
    gGpsState.LastDataTick = gFakeTick;
    PollLocationHelper();
    EXPECT_EQ(gGpsState.FixValid, 1);
    EXPECT_EQ(gGpsState.FixTime, TimeOf(kStamp));
    EXPECT_FLOAT_EQ(gGpsState.Latitude, c.latitude);
    EXPECT_FLOAT_EQ(gGpsState.Longitude, c.longitude);
  }
}

// The first poll takes the location at tick 100000. The later ones run at 109000, 110000 and
// 110001, and only the last is more than 10000 ms after it.
TEST_F(LocationServiceTest, SameTimeStampKeepsTheFixAndTenSilentSecondsClearIt) {
  WriteExchange(Location({}));
  PollLocationHelper();
  ASSERT_EQ(gGpsState.FixValid, 1);
  ASSERT_EQ(gGpsState.LastDataTick, gFakeTick);

  // New values under the old time stamp are not a new location.
  WriteExchange(Location({{"Location/lat", "48.5"}, {"Location/errorRadius", "1500"}}));
  // If the rewritten file counted as new data here, the silence would start again at 109000 and
  // the fix would still be valid at 110001.
  gFakeTick += 9000;
  PollLocationHelper();
  EXPECT_FLOAT_EQ(gGpsState.Latitude, 59.3345917f);
  EXPECT_EQ(gGpsState.FixMode, 3);
  EXPECT_EQ(gGpsState.FixValid, 1);
  gFakeTick += 1000;
  PollLocationHelper();
  EXPECT_EQ(gGpsState.FixValid, 1) << "10 s exactly";
  gFakeTick += 1;
  PollLocationHelper();
  EXPECT_EQ(gGpsState.FixValid, 0) << "more than 10 s without a new location";
  // Silence clears only the valid flag; the result still follows status 4 in the file.
  EXPECT_EQ(gGpsState.PortResult, 1);

  // A new time stamp is enough to make the fix valid again. Its fraction has to survive into
  // FixTime, as the last check compares with .250.
  WriteExchange(Location({{"Location/timestamp", "2026-05-04 21:30:16.250"}, {"Location/lat", "48.5"}}));
  PollLocationHelper();
  EXPECT_EQ(gGpsState.FixValid, 1);
  EXPECT_FLOAT_EQ(gGpsState.Latitude, 48.5f);
  EXPECT_EQ(gGpsState.FixTime, TimeOf("2026-05-04 21:30:16.250"));
}

TEST_F(LocationServiceTest, StaleFileIsDeletedAndTheProgramStartsOnceByItsFullPath) {
  // Given an unquoted command line, Windows first tries the text up to a blank as the program. The
  // decoy shows by its log whether that happened.
  const std::string decoy = InstallDecoy();
  const std::string program = InstallStandIn({"wait 100", "tick", "set State status 4"});
  // Left behind by a program that has ended.
  WriteExchange(Location({}));
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(LaunchLocationHelper(), 1);
  EXPECT_GE(GetTickCount64() - start, 700u) << "the stale tick count is waited for 7 x 100 ms first";
  EXPECT_EQ(StandInLog(), std::vector<std::string>{"\"" + program + "\""}) << "started once, without arguments";
  EXPECT_FALSE(FileExists(decoy + ".log")) << "a command line split at the blank started " << decoy;
  EXPECT_EQ(ProfileValue(exchange_, "Location", "lat"), "<missing>") << "the stale file went";
  // The script sets status after its tick, so the launch may return before status is in the file.
  ASSERT_TRUE(PumpMessagesUntil([&] { return ProfileValue(exchange_, "State", "status") == "4"; }, 5000));

  // Asked to end, the program takes its tick count out (the file is read once it has ended:
  // a read while it writes may find the file half written).
  StopLocationHelper();
  EXPECT_TRUE(PumpMessagesUntil([&] { return StandInLogEndsWith("exit"); }, 5000));
  EXPECT_EQ(ProfileValue(exchange_, "State", "exit"), "1");
  EXPECT_EQ(ProfileValue(exchange_, "State", "tickcount"), "<missing>");
}

TEST_F(LocationServiceTest, RunningProgramIsNotStartedAgain) {
  const std::string program = InstallStandIn({"tick", "set State status 4"});
  ASSERT_EQ(LaunchLocationHelper(), 1);
  // It writes its file anew once the launch has deleted it.
  EXPECT_EQ(LaunchLocationHelper(), 1);
  // A second start would have added another command line to the log.
  EXPECT_EQ(StandInLog(), std::vector<std::string>{"\"" + program + "\""});
  EXPECT_TRUE(PumpMessagesUntil([&] { return ProfileValue(exchange_, "State", "status") == "4"; }, 5000));
}

TEST_F(LocationServiceTest, ProgramStartedAfterAnEndRequestStays) {
  const std::string program = InstallStandIn({"tick", "set State status 4"});
  ASSERT_EQ(LaunchLocationHelper(), 1);
  StopLocationHelper();
  ASSERT_TRUE(PumpMessagesUntil([&] { return StandInLogEndsWith("exit"); }, 5000));
  // The file still holds exit=1 from the request.
  ASSERT_EQ(ProfileValue(exchange_, "State", "exit"), "1");
  EXPECT_EQ(LaunchLocationHelper(), 1);
  // Gives the second program time to notice a leftover exit=1; it would then log a second "exit"
  // as a fourth line.
  Sleep(500);
  const std::vector<std::string> expected = {"\"" + program + "\"", "exit", "\"" + program + "\""};
  EXPECT_EQ(StandInLog(), expected) << "the second program ended at once";
}

TEST_F(LocationServiceTest, ProgramWithoutTickCountGivesMinus5AfterTwoSeconds) {
  InstallStandIn({"set State status 3"});
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(LaunchLocationHelper(), -5);
  EXPECT_GE(GetTickCount64() - start, 2000u);
  // The program was started and logged its command line; only its tick count never came.
  EXPECT_EQ(StandInLog().size(), 1u);
  // Without a tick count nobody is asked to end.
  StopLocationHelper();
  EXPECT_EQ(ProfileValue(exchange_, "State", "exit"), "<missing>");

  // Through the GPS input: the result is what OpenGpsPort gives.
  EndStandIn();
  // Its process may hold the file a moment after its last line.
  ASSERT_TRUE(PumpMessagesUntil([&] { return DeleteFileA((programFolder_ + "Lokavant.exe").c_str()) != FALSE; }, 5000));
  gGpsState.PortResult = 0;
  const ULONGLONG again = GetTickCount64();
  // The same -5 as for the silent program above, so only the elapsed time tells the two apart.
  EXPECT_EQ(OpenGpsPort(nullptr, 1, 4800, 1), -5);
  EXPECT_LT(GetTickCount64() - again, 2000u) << "a program that is not there is not waited for";
}

TEST_F(LocationServiceTest, IdleTextWhileLaunching) {
  // Static, so that the hook's lambda can reach it without a capture; it outlives the test and is
  // therefore cleared first.
  static std::vector<std::string> texts;
  texts.clear();
  gUiHooks.PaintIdleMainWindow = [](HWND, const char* text) { texts.push_back(text ? text : "<none>"); };
  HWND main = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  gMainWindow = main;
  InstallStandIn({"tick"});
  EXPECT_EQ(LaunchLocationHelper(), 1);
  // The notice goes up first, and a call without text follows once the launch is done.
  EXPECT_EQ(texts, (std::vector<std::string>{"Launching Lokavant.exe", "<none>"}));
  texts.clear();
  gMonitoring = 1;
  EXPECT_EQ(LaunchLocationHelper(), 1);
  EXPECT_TRUE(texts.empty()) << "nothing is painted over the live display";
  // The globals are reset before the window goes, so that gMainWindow never holds a destroyed
  // handle.
  gMonitoring = 0;
  gMainWindow = nullptr;
  DestroyWindow(main);
}

TEST_F(LocationServiceTest, TimerTicksDuringTheLaunchLeaveTheFileAlone) {
  // The main window's timer polls the file; the launch hands its ticks on while it waits.
  static std::vector<int> seen;
  seen.clear();
  // Status 3 is written before the tick, so the file can already be read while the launch still
  // waits. A poll that took it would turn the 7 below into -3.
  InstallStandIn({"wait 300", "set State status 3", "tick"});
  gGpsState.PortResult = 7;
  // A timer without a window runs its callback only when the thread dispatches messages, so
  // entries in seen prove that the launch pumps them.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    PollLocationHelper();
    seen.push_back(gGpsState.PortResult);
  });
  EXPECT_EQ(LaunchLocationHelper(), 1);
  KillTimer(nullptr, timer);
  // Without this the next check would pass on an empty list, 0 equal to 0.
  EXPECT_GE(seen.size(), 3u) << "the launch handed on the timer's ticks";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 7), static_cast<std::ptrdiff_t>(seen.size()))
      << "a poll during the launch took the file";
}

}  // namespace
