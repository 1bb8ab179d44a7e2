// A LOG test: a temp folder as base directory, a fixed clock, a pinned decimal separator and
// clean LOG, naming and channel settings.
#pragma once
#include <cstring>
#include <string>

#include "../paths/temp_folder.h"
#include "common/clock.h"
#include "common/number_text.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/log_file.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

// Puts the engine's global clock, settings and hooks into a known state for each test and restores
// them afterwards, so tests can change them freely. The clock hook takes a plain function, so the
// time it returns lives in this global, which SetNow replaces in mid-test.
inline ClockReading gLogTestReading;
inline ClockReading ReadLogTestClock() { return gLogTestReading; }

class LogFileTest : public TempFolderTest {
 protected:
  // The base class goes first because FolderText() below needs its folder. Derived fixtures call
  // this before making their own changes.
  void SetUp() override {
    TempFolderTest::SetUp();
    savedClock_ = gClockSource;
    gClockSource = ReadLogTestClock;
    // Stamped as "12/14/26", "06:04:11.007" in date format 0; the 7 ms also shows the padding to
    // three digits.
    SetNow({2026, 12, 14, 6, 4, 11, 7});
    savedSeparator_ = gDecimalSeparator;
    gDecimalSeparator = '.';
    savedConfig_ = gConfig;
    savedNaming_ = gFileNameSettings;
    savedAlarm_ = gDailyAlarm;
    savedDateFormat_ = gDateFormat;
    savedMultichannel_ = gMultichannelFile;
    savedWeather_ = gWeatherTextSource;
    savedWriter_ = gSubfolderNumberWriter;
    gWeatherTextSource = nullptr;
    gSubfolderNumberWriter = nullptr;
    gDateFormat = 0;
    gMultichannelFile = 0;
    gDailyAlarm.LogFile_reset = 0;
    gDailyAlarm.LogFile_keepoldfiles = 0;
    // Must precede the channelname line, which it would otherwise wipe out.
    std::memset(&gFileNameSettings, 0, sizeof gFileNameSettings);
    gFileNameSettings.channelname = 1;  // LOG files right in the base directory
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    gConfig.Notes = 0;
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", FolderText().c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "Bat%d", c + 1);
      gChannelStates[c] = ChannelState{};
    }
  }
  // Channel and device states are reset to their defaults, not restored: SetUp keeps no copy of
  // them.
  void TearDown() override {
    gClockSource = savedClock_;
    gDecimalSeparator = savedSeparator_;
    gConfig = savedConfig_;
    gFileNameSettings = savedNaming_;
    gDailyAlarm = savedAlarm_;
    gDateFormat = savedDateFormat_;
    gMultichannelFile = savedMultichannel_;
    gWeatherTextSource = savedWeather_;
    gSubfolderNumberWriter = savedWriter_;
    for (auto& state : gChannelStates) state = ChannelState{};
    for (auto& state : gDeviceStates) state = DeviceState{};
    TempFolderTest::TearDown();
  }
  // Both times of the reading are the same, so the stamp doesn't depend on the time zone.
  static void SetNow(CalendarTime local) { gLogTestReading = ClockReading{local, local}; }
  // Builds the path from the current settings, so a naming change after the write looks for
  // another file. A file that isn't there reads as "<missing>".
  std::string LogOf(int channel, int recent = 0) const {
    char path[LOG_PATH_SIZE];
    BuildLogFilePath(channel, path, recent);
    return ReadFile(path);
  }
  std::string LogPath(const char* name) const { return PathOf(name); }

 private:
  ClockSource savedClock_ = nullptr;
  char savedSeparator_ = ',';
  Configuration savedConfig_;
  FileNameSettings savedNaming_;
  DailyAlarmSettings savedAlarm_;
  uint8_t savedDateFormat_ = 0;
  int32_t savedMultichannel_ = 0;
  void (*savedWeather_)(char*) = nullptr;
  void (*savedWriter_)(int32_t) = nullptr;
};
