// Keeps the call settings, the call counters, the live configuration and the decimal
// separator of the process as they were around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis/call_services.h"
#include "common/number_text.h"
#include "settings/configuration.h"
#include "settings/folder_paths.h"
#include "settings/settings_blocks.h"

class CallSettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = gCallSettings;
    std::memcpy(savedCounters_, gCallMeasurements, sizeof savedCounters_);
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    savedSeparator_ = gDecimalSeparator;
    std::memcpy(savedProgramFolder_, gProgramFolderPath, sizeof savedProgramFolder_);
    std::memcpy(savedConfigFolder_, gConfigFolderPath, sizeof savedConfigFolder_);
    gDecimalSeparator = '.';
  }
  void TearDown() override {
    gCallSettings = savedSettings_;
    std::memcpy(gCallMeasurements, savedCounters_, sizeof savedCounters_);
    gConfig = *savedConfig_;
    gDecimalSeparator = savedSeparator_;
    std::memcpy(gProgramFolderPath, savedProgramFolder_, sizeof savedProgramFolder_);
    std::memcpy(gConfigFolderPath, savedConfigFolder_, sizeof savedConfigFolder_);
  }

  // Channel c gets log file c + 1, call 10 c and group 100 + c.
  static void NumberTheCounters() {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gCallMeasurements[c].LogFileNumber = c + 1;
      gCallMeasurements[c].CallNumber = 10 * c;
      gCallMeasurements[c].GroupNumber = 100 + c;
    }
  }

 private:
  CallSettings savedSettings_{};
  CallMeasurement savedCounters_[CHANNEL_COUNT]{};
  std::unique_ptr<Configuration> savedConfig_;
  char savedSeparator_ = '.';
  char savedProgramFolder_[sizeof gProgramFolderPath]{};
  char savedConfigFolder_[sizeof gConfigFolderPath]{};
};
