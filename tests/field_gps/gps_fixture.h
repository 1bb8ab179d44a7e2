// A GPS input over a port of bytes the test gives, a tick count the test sets and a zone of
// its own; settings and state are put back afterwards.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/calendar.h"
#include "engine/platform_hooks.h"
#include "field/field_alerts.h"
#include "field/gps_reader.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"
#include "tests/support/test_clock.h"

struct FakeGpsPort {
  std::deque<std::string> Reads;  // one entry per read that returns bytes
  int Opens = 0;
  int Closes = 0;
  bool OpenFails = false;
};
inline FakeGpsPort gFakeGpsPort;
inline uint64_t gFakeGpsTick;

inline void* OpenFakeGpsPort(int, int) {
  ++gFakeGpsPort.Opens;
  return gFakeGpsPort.OpenFails ? nullptr : &gFakeGpsPort;
}
inline void CloseFakeGpsPort(void*) { ++gFakeGpsPort.Closes; }
inline int ReadFakeGpsPort(void*, char* buffer, int size) {
  if (gFakeGpsPort.Reads.empty()) return 0;
  std::string& next = gFakeGpsPort.Reads.front();
  const int n = static_cast<int>(next.size()) < size ? static_cast<int>(next.size()) : size;
  next.copy(buffer, static_cast<size_t>(n));
  next.erase(0, static_cast<size_t>(n));
  if (next.empty()) gFakeGpsPort.Reads.pop_front();
  return n;
}
inline uint64_t FakeGpsTick() { return gFakeGpsTick; }

// File time of UTC calendar fields.
inline uint64_t UtcFileTime(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  uint64_t t = 0;
  CalendarTimeToFileTime(CalendarTime{year, month, day, hour, minute, second, ms}, &t);
  return t;
}

// The temporary folder of TempFolderTest for a fixture that derives from GpsTest.
struct GpsTestFolder : TempFolderTest {
  void TestBody() override {}
  void Make() { TempFolderTest::SetUp(); }
  void Remove() { TempFolderTest::TearDown(); }
  using TempFolderTest::Exists;
  using TempFolderTest::FolderText;
  using TempFolderTest::PathOf;
  using TempFolderTest::ReadFile;
  using TempFolderTest::WriteFile;
};

class GpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = gGpsSettings;
    savedState_ = std::make_unique<GpsState>(gGpsState);
    savedWeather_ = std::make_unique<WeatherValues>(gWeatherValues);
    savedWeatherSettings_ = gWeatherSettings;
    savedHooks_ = gPlatformHooks;
    savedInput_ = gGpsInputHooks;
    savedStatus_ = gStatusEnabled;
    savedDxml_ = gDxml.Flags;
    gGpsState.TrackPoints = nullptr;  // owned by the saved copy
    SetGpsDefaults();
    gGpsState.RouteLogPath[0] = gGpsState.RecordingsLogPath[0] = gGpsState.RecordingWavPath[0] = '\0';
    gGpsState.PortHandle = nullptr;
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::SATELLITE_DETAILS;
    gDxml.Flags = 0;
    gFakeGpsPort = FakeGpsPort{};
    gFakeGpsTick = 1000;
    gPlatformHooks.TickCountMs = FakeGpsTick;
    gGpsInputHooks.OpenSerialPort = OpenFakeGpsPort;
    gGpsInputHooks.CloseSerialPort = CloseFakeGpsPort;
    gGpsInputHooks.ReadSerialPort = ReadFakeGpsPort;
    DropFieldAlerts();
  }
  void TearDown() override {
    DropFieldAlerts();
    CloseGpsInput();
    std::free(gGpsState.TrackPoints);
    gGpsSettings = savedSettings_;
    gGpsState = *savedState_;
    gWeatherValues = *savedWeather_;
    gWeatherSettings = savedWeatherSettings_;
    gPlatformHooks = savedHooks_;
    gGpsInputHooks = savedInput_;
    gStatusEnabled = savedStatus_;
    gDxml.Flags = savedDxml_;
  }
  // Opens the fake port (no window).
  void Open() { ASSERT_EQ(OpenGpsInput(nullptr, 3, 4800, 1), 1); }
  // The bytes as one read, then a read cycle.
  void Feed(const std::string& bytes) {
    gFakeGpsPort.Reads.push_back(bytes);
    ReadGpsPort();
  }
  TestClock clock_;

 private:
  GpsSettings savedSettings_;
  std::unique_ptr<GpsState> savedState_;
  std::unique_ptr<WeatherValues> savedWeather_;
  WeatherSettings savedWeatherSettings_;
  PlatformHooks savedHooks_;
  GpsInputHooks savedInput_;
  int32_t savedStatus_;
  int32_t savedDxml_;
};
