/*
 * Checks the analysis buffer's size against sums worked out in the tests, and that allocation
 * yields just that size. A test writes channels and devices straight into the program's globals
 * through the fixture's helpers. The expected size is the largest device block plus the lead-in,
 * as seconds times rate times bytes per sample.
 */
#include "engine/analysis_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

// Saves and restores the globals the sizing reads.
class AnalysisBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(&savedConfig_, &gConfig, sizeof gConfig);
    savedMonitor_ = gMonitorSettings;
    std::memcpy(savedDevices_, gDeviceStates, sizeof gDeviceStates);
    savedCount_ = gDeviceCount;
    // Only the active flags are cleared here; rates, slots and pretriggers keep earlier values, so
    // a test sets them for each channel it switches on.
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    for (auto& m : gMonitorSettings.Channel) m.Mode = 0, m.Delay = 0;
    std::memset(gDeviceStates, 0, sizeof gDeviceStates);
    gDeviceCount = 0;
  }
  void TearDown() override {
    // Runs even after a failed ASSERT in the test, so a buffer allocated before the failure is
    // still released.
    FreeAnalysisBuffer();
    std::memcpy(&gConfig, &savedConfig_, sizeof gConfig);
    gMonitorSettings = savedMonitor_;
    std::memcpy(gDeviceStates, savedDevices_, sizeof gDeviceStates);
    gDeviceCount = savedCount_;
  }
  void Channel(int c, uint8_t slot, int32_t rate, float pretrigger) {
    gConfig.Active[c] = 1;
    gConfig.DeviceSlot[c] = slot;
    // A slot number past the table gets no rate, since the write would land outside SampleRate.
    if (slot < SLOT_COUNT) gConfig.SampleRate[slot] = rate;
    gConfig.Pretrigger[c] = pretrigger;
  }
  void Device(int32_t bufferBytes, uint8_t bytesPerSample) {
    // The count doubles as the index of the next free entry.
    gDeviceStates[gDeviceCount].BufferBytes = bufferBytes;
    gDeviceStates[gDeviceCount].BytesPerSample = bytesPerSample;
    ++gDeviceCount;
  }

 private:
  Configuration savedConfig_;
  MonitorSettings savedMonitor_;
  DeviceState savedDevices_[DEVICE_STATE_COUNT];
  int32_t savedCount_;
};

TEST_F(AnalysisBufferTest, HoldsTheLargestBlockAndTheLongestLeadIn) {
  Channel(0, 0, 48000, 1.5f);
  Channel(2, 1, 192000, 0.5f);
  // A monitor delay counts only while the channel's monitor is on.
  gMonitorSettings.Channel[0].Mode = 0;
  gMonitorSettings.Channel[0].Delay = 9.0f;
  gMonitorSettings.Channel[2].Mode = 1;
  gMonitorSettings.Channel[2].Delay = 2.5f;
  // Inactive channels count for nothing, whatever their settings.
  gConfig.Pretrigger[5] = 30;
  gConfig.DeviceSlot[5] = 3;
  gConfig.SampleRate[3] = 500000;
  Device(8192, 2);
  Device(16384, 3);
  // Channel 2's 2.5 s delay outlasts its 0.5 s pretrigger, giving 480000 samples of 3 bytes: 16384
  // + 1440000 = 1456384 bytes.
  int64_t expected = 16384 + static_cast<int64_t>(192000.0f * 2.5f) * 3;
  EXPECT_EQ(ComputeAnalysisBufferBytes(), expected);
  ASSERT_EQ(AllocateAnalysisBuffer(), 1);
  ASSERT_NE(gAnalysisBuffer.Data, nullptr);
  EXPECT_EQ(gAnalysisBuffer.Size, expected);
  // The whole buffer is writable (the sanitizers see an overrun).
  std::memset(gAnalysisBuffer.Data, 0x5A, static_cast<size_t>(gAnalysisBuffer.Size));
}

TEST_F(AnalysisBufferTest, NegativeLeadInAndPlaceholderSlotsCountAsNothing) {
  Channel(1, DEVICE_SLOT_LAST, 0, -3.0f);
  Device(4096, 2);
  EXPECT_EQ(ComputeAnalysisBufferBytes(), 4096);
  ASSERT_EQ(AllocateAnalysisBuffer(), 1);
  EXPECT_EQ(gAnalysisBuffer.Size, 4096);
  // A second allocation replaces the first one.
  Channel(1, 0, 1000, 1.0f);
  ASSERT_EQ(AllocateAnalysisBuffer(), 1);
  // 1 s at 1000 samples per second and 2 bytes each adds 2000 bytes, 6096 in all.
  EXPECT_EQ(gAnalysisBuffer.Size, 4096 + 1000 * 2);
}

}  // namespace
