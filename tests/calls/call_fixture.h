// Saves and restores the globals the call analysis reads, and sets up one channel on slot 0.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis/call_hooks_install.h"
#include "analysis/call_measurement.h"
#include "analysis/call_rows.h"
#include "common/number_text.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/platform_hooks.h"
#include "settings/trigger_flags.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "tests/support/kept_globals.h"

// Common ground for call tests without a window: global state is zeroed, a few settings get usable
// values, and slot 0 is left ready for a first call.
class CallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever SetUp or a test changes has to be in this list before the clearing below, or the
    // change would leak into later tests.
    globals_.Keep(gConfig, gCallSettings, gCallMeasurements, gChannelStates[0], gDeviceStates[0],
                  gTriggerLogicSettings, gGpsSettings, gTriggerFlags, gPaused, gDateFormat, gDecimalSeparator,
                  gFileTimeTexts[0], gRunStartTexts[0]);

    std::memset(&gConfig, 0, sizeof gConfig);
    std::memset(&gCallSettings, 0, sizeof gCallSettings);
    std::memset(gCallMeasurements, 0, sizeof gCallMeasurements);
    std::memset(&gChannelStates[0], 0, sizeof gChannelStates[0]);
    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    std::memset(&gTriggerLogicSettings, 0, sizeof gTriggerLogicSettings);
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gGpsSettings.SetupFlags = 0;
    gPaused = 0;
    gDateFormat = 0;
    gDecimalSeparator = '.';
    // Bins are 250000 / 256 = 976.5625 Hz wide, and with overlap 4 a step advances 256 / 4 = 64
    // samples, or 0.256 ms. Expected frequencies in the tests follow from this.
    UseRate(250000, 256, 4);
    gConfig.Active[0] = 1;
    gCallSettings.SlopeCalcDistance = 2;
    gCallSettings.TraceMaxEntries = 10000;
    gCallSettings.GroupTime = 1.0f;
    gCallSettings.MaxCallEntries = 100;
    ResetPlatformHooks();
    InstallCallHooks();
    CallReset(0);
    // Message boxes queued earlier are taken out, so a test that looks into the queue finds its
    // own.
    while (TakeQueuedMessageBox(&box_)) {
    }
  }
  void TearDown() override {
    // The trace buffers are released while the globals still describe this test's channel, before
    // Restore puts the former contents back.
    ReleaseCallTraceBuffers(0);
    globals_.Restore();
    ResetPlatformHooks();
  }

  static void UseRate(int rate, int fftLength, int overlap) {
    // The nominal and the actual rate are set alike, so a result does not depend on which of the
    // two the code reads.
    gConfig.SampleRate[0] = rate;
    gConfig.ActualSampleRate[0] = rate;
    gConfig.FftLength = static_cast<int16_t>(fftLength);
    gConfig.Overlap = static_cast<int16_t>(overlap);
  }
  // Returns a reference into the global array, so tests can also write steps and trace points
  // directly.
  static CallMeasurement& M() { return gCallMeasurements[0]; }
  // Live steps of one call from its first step at position start.
  static void Feed(uint64_t start, std::initializer_list<int> bins, int amplitude = 1000) {
    // The call is begun and fed but not evaluated, so a test can look at the running measurement
    // or end it itself.
    BeginCallMeasurement(0, start, 1);
    for (int bin : bins) AddCallMeasurementStep(0, bin, amplitude, 1, 0, 0.0);
  }

  KeptGlobals globals_;
  QueuedMessageBox box_{};
};
