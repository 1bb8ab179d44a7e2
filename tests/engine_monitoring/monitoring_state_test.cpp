/*
 * Tests how channels are armed and counted, when a limited permanent trigger is over, and which
 * default times a sun-relative program gets. A test writes the global tables directly, calls the
 * engine function and reads the outcome from its return value or from the same globals. Those
 * globals outlive a test, so the two fixtures bring the parts they use to a known state before and
 * after it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

class MonitoringStateTest : public ::testing::Test {
 protected:
  // The whole configuration is saved before Active is cleared, so a test starts with no active
  // channel and its changes to other fields, such as TriggerSource, are undone too.
  void SetUp() override {
    savedConfig_ = gConfig;
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
  }
  void TearDown() override {
    gConfig = savedConfig_;
    // These globals lie outside gConfig, so putting the saved copy back does not reset them.
    gMonitoring = 0;
    gMultichannelFile = 0;
    for (auto& state : gChannelStates) state = ChannelState{};
    for (auto& state : gDeviceStates) state = DeviceState{};
    TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) = 0;
  }
  Configuration savedConfig_;
};

TEST_F(MonitoringStateTest, PauseDisarmsOnlyActiveChannels) {
  gConfig.Active[1] = gConfig.Active[5] = 1;
  gChannelStates[2].Armed = 1;  // inactive: left alone
  SetActiveChannelsPaused(0);
  EXPECT_EQ(gChannelStates[1].Armed, 1);
  EXPECT_EQ(gChannelStates[5].Armed, 1);
  SetActiveChannelsPaused(1);
  EXPECT_EQ(gChannelStates[1].Armed, 0);
  EXPECT_EQ(gChannelStates[5].Armed, 0);
  EXPECT_EQ(gChannelStates[2].Armed, 1);
}

// The multichannel flag is still set in the last step: a device with no assigned channels counts
// 0, not the 1 of a shared file.
TEST_F(MonitoringStateTest, LoggedChannelsOfADevice) {
  gDeviceStates[0].AssignedCount = 4;
  EXPECT_EQ(CountLoggedChannels(0), 4);
  gMultichannelFile = 1;
  EXPECT_EQ(CountLoggedChannels(0), 1);
  gDeviceStates[0].AssignedCount = 0;
  EXPECT_EQ(CountLoggedChannels(0), 0);
}

// One active channel on another source is enough for false: in the last step channel 0 is still on
// 25 and the low byte is still 0, but channel 3 is on 24.
TEST_F(MonitoringStateTest, LimitedPermanentTriggerEnd) {
  gConfig.Active[0] = gConfig.Active[3] = 1;
  gConfig.TriggerSource[0] = gConfig.TriggerSource[3] = 25;
  gConfig.TriggerSource[1] = 0;  // inactive: does not count
  EXPECT_FALSE(IsLimitedPermanentTriggerOver());  // not monitoring
  gMonitoring = 1;
  EXPECT_TRUE(IsLimitedPermanentTriggerOver());
  TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) = 0x101;  // low byte set: still running
  EXPECT_FALSE(IsLimitedPermanentTriggerOver());
  TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) = 0x100;  // only the low byte counts
  EXPECT_TRUE(IsLimitedPermanentTriggerOver());
  gConfig.TriggerSource[3] = 24;
  EXPECT_FALSE(IsLimitedPermanentTriggerOver());
}

class SunRelativeTimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int r = 0; r < TIME_PROGRAM_ROWS; ++r)
      gTimeIntervalTable[r][2] = TimeIntervalRow{0, -1, -1, -1, -1, -1, -1};
  }
  void TearDown() override {
    gTimeProgramSpans[2][0] = gTimeProgramSpans[2][1] = TIME_ABSOLUTE;
  }
};

// A side with a sun reference gets 10000 in both its hour and its minute, while an absolute side
// keeps its -1.
TEST_F(SunRelativeTimesTest, Table) {
  const struct {
    int32_t fromReference, toReference, existingFromHour, existingToMinute;
    int32_t hourFrom, minuteFrom, hourTo, minuteTo;
  } cases[] = {
      {TIME_REL_SUNSET, TIME_REL_SUNRISE, -1, -1, 10000, 10000, 10000, 10000},
      {TIME_ABSOLUTE, TIME_REL_SUNRISE, -1, -1, -1, -1, 10000, 10000},
      {TIME_REL_SUNSET, TIME_ABSOLUTE, -1, -1, 10000, 10000, -1, -1},
      {TIME_REL_SUNSET, TIME_REL_SUNRISE, 5, 0, -1, -1, -1, -1},  // row 4 has both times
  };
  for (const auto& c : cases) {
    SetUp();
    gTimeProgramSpans[2][0] = c.fromReference;
    gTimeProgramSpans[2][1] = c.toReference;
    // This row is not the one checked below. In the last case its start hour 5 and end minute 0
    // are enough to keep row 0 at -1.
    gTimeIntervalTable[3][2].HourFrom = c.existingFromHour;
    gTimeIntervalTable[3][2].MinuteTo = c.existingToMinute;
    SetSunRelativeDefaultTimes(2);
    const TimeIntervalRow& first = gTimeIntervalTable[0][2];
    EXPECT_EQ(first.HourFrom, c.hourFrom);
    EXPECT_EQ(first.MinuteFrom, c.minuteFrom);
    EXPECT_EQ(first.HourTo, c.hourTo);
    EXPECT_EQ(first.MinuteTo, c.minuteTo);
  }
}

}  // namespace
