// Keeps the call settings, the call counters, the live configuration and the decimal
// separator of the process as they were around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis/call_services.h"
#include "common/number_text.h"
#include "settings/configuration.h"
#include "common/folder_paths.h"
#include "settings/settings_blocks.h"
#include "tests/support/kept_globals.h"

class CallSettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    globals_.Keep(gCallSettings, gCallMeasurements, gConfig, gDecimalSeparator, gProgramFolderPath,
                  gConfigFolderPath);
    gDecimalSeparator = '.';
  }
  void TearDown() override { globals_.Restore(); }

  // Channel c gets log file c + 1, call 10 c and group 100 + c.
  static void NumberTheCounters() {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gCallMeasurements[c].LogFileNumber = c + 1;
      gCallMeasurements[c].CallNumber = 10 * c;
      gCallMeasurements[c].GroupNumber = 100 + c;
    }
  }

 private:
  KeptGlobals globals_;
};
