// Saves and restores everything the naming code reads, with a fixed clock at
// 2026-12-14 06:04:11 and channel 0 named ch1 below C:\Data\.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/call_services.h"
#include "engine/call_file_names.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "settings/block_defaults.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/text/fixed_clock.h"

// Declared inline so that the test sources including this header share one list. The writer hook
// is a plain function pointer and cannot carry state, so the numbers go into a global.
inline std::vector<int32_t> gWrittenSubfolderNumbers;
inline void RecordSubfolderNumber(int32_t number) { gWrittenSubfolderNumbers.push_back(number); }

class NamingTest : public FixedClockTest {
 protected:
  void SetUp() override {
    FixedClockTest::SetUp();
    // Heap copies, like the GPS state below; TearDown assigns them back before it deletes them.
    savedConfig_ = new Configuration(gConfig);
    savedNames_ = gFileNameSettings;
    savedCalls_ = gCallSettings;
    savedGps_ = gGpsSettings;
    // Reset leaves the GPS state alone. It is saved so that a test may change it freely.
    savedGpsState_ = new GpsState(gGpsState);
    savedRatBase_ = gRatBatchBase;
    savedHour_ = gDailyAlarm.TestSignal_hour;
    savedMinute_ = gDailyAlarm.TestSignal_min;
    std::memcpy(savedFileTimes_, gFileTimeTexts, sizeof savedFileTimes_);
    std::memcpy(savedStatisticsDate_, gCallStatisticsDate, sizeof savedStatisticsDate_);
    savedLogNumber_ = gCallMeasurements[0].LogFileNumber;
    savedWriter_ = gSubfolderNumberWriter;
    savedWeather_ = gWeatherTextSource;
    // Only channels 0 and 1 are saved and cleared, so a test that changes the state of another
    // channel must restore it itself.
    for (int c = 0; c < 2; ++c) savedStates_[c] = gChannelStates[c];

    Reset();
  }
  // The state every case starts from.
  void Reset() {
    // Clears the whole configuration, so fields not set below are zero in each case. Reset saves
    // nothing and can therefore be called again between the cases of one test.
    std::memset(&gConfig, 0, sizeof gConfig);
    std::strcpy(gConfig.BaseDirectory, "C:\\Data\\");
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
      gConfig.DeviceType[c] = SOUND_CARD;
      // The same number on each channel makes the digits in an expected name easy to foresee.
      gConfig.FileNumber[c] = 12;
    }
    ApplyFileNameDefaults();
    gCallSettings.Flags = 0;
    gCallSettings.Flags2 = 0;
    gCallSettings.FileFormat = 0;
    gGpsSettings.SetupFlags = 0;
    gRatBatchBase = 0;
    gDailyAlarm.TestSignal_hour = 0;
    gDailyAlarm.TestSignal_min = 0;
    std::memset(gFileTimeTexts, 0, sizeof gFileTimeTexts);
    // One zero byte is enough to make the text empty.
    gCallStatisticsDate[0] = 0;
    // Emptied with the rest, so a case sees only the numbers written since its own Reset.
    gWrittenSubfolderNumbers.clear();
    // Subfolder numbers land in the list above, where a test can check which were written and in
    // what order.
    gSubfolderNumberWriter = RecordSubfolderNumber;
    gWeatherTextSource = nullptr;
    for (int c = 0; c < 2; ++c) gChannelStates[c].FilePath[0] = 0;  // no recording yet
  }
  // Restores while the clock is still fixed; the base class gives the clock back last.
  void TearDown() override {
    gConfig = *savedConfig_;
    delete savedConfig_;
    gFileNameSettings = savedNames_;
    gCallSettings = savedCalls_;
    gGpsSettings = savedGps_;
    gGpsState = *savedGpsState_;
    delete savedGpsState_;
    gRatBatchBase = savedRatBase_;
    gDailyAlarm.TestSignal_hour = savedHour_;
    gDailyAlarm.TestSignal_min = savedMinute_;
    std::memcpy(gFileTimeTexts, savedFileTimes_, sizeof savedFileTimes_);
    std::memcpy(gCallStatisticsDate, savedStatisticsDate_, sizeof savedStatisticsDate_);
    gCallMeasurements[0].LogFileNumber = savedLogNumber_;
    gSubfolderNumberWriter = savedWriter_;
    gWeatherTextSource = savedWeather_;
    for (int c = 0; c < 2; ++c) gChannelStates[c] = savedStates_[c];
    FixedClockTest::TearDown();
  }

  static std::string WavName(int channel, int* folderLength = nullptr) {
    char path[FILE_NAME_PATH_SIZE];
    // The filler makes sloppy writing visible: a missing terminator would leave # signs in the
    // returned text.
    std::memset(path, '#', sizeof path);
    // The return value is the length of the folder part, passed on only if the caller asks for it.
    const int result = BuildWavFileName(channel, path);
    if (folderLength) *folderLength = result;
    return path;
  }
  // Channel, kind and recent go on unchanged; only the finished path is returned.
  static std::string CallName(int channel, int kind, int recent) {
    char path[FILE_NAME_PATH_SIZE];
    BuildCallFileName(channel, path, kind, recent);
    return path;
  }

 private:
  Configuration* savedConfig_ = nullptr;
  FileNameSettings savedNames_{};
  CallSettings savedCalls_{};
  GpsSettings savedGps_{};
  GpsState* savedGpsState_ = nullptr;
  int32_t savedRatBase_ = 0;
  int32_t savedHour_ = 0, savedMinute_ = 0;
  char savedFileTimes_[8][FILE_TIME_TEXT_SIZE]{};
  char savedStatisticsDate_[CALL_STATISTICS_DATE_SIZE]{};
  int32_t savedLogNumber_ = 0;
  void (*savedWriter_)(int32_t) = nullptr;
  void (*savedWeather_)(char*) = nullptr;
  ChannelState savedStates_[2]{};
};
