// Decisions of the window timers' tasks: watchdog, stall alert, delayed starts, disk full,
// wake-up targets.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "field/shutdown_rules.h"
#include "tests/support/test_clock.h"
#include "ui/tick_tasks.h"

namespace {

// One decision per tick; how often the program restarts (the start clears the count) is
// asserted on the window's ticks in main_window_test.cpp.
TEST(MonitoringWatchdog, RestartsOnTheTickThatFindsTheCountAboveHundred) {
  int32_t restart = 0, ticks = 0;
  for (int tick = 1; tick <= 101; ++tick)
    ASSERT_FALSE(StepMonitoringWatchdog(true, true, &restart, &ticks)) << "tick " << tick;
  EXPECT_EQ(restart, 0);
  EXPECT_EQ(ticks, 101);
  EXPECT_TRUE(StepMonitoringWatchdog(true, true, &restart, &ticks));
  EXPECT_EQ(restart, 1);
  EXPECT_EQ(ticks, 102) << "the tick that restarts counts as well";
  // A processed block clears the count: the next decision is a hundred ticks away again.
  ticks = 0;
  EXPECT_FALSE(StepMonitoringWatchdog(true, true, &restart, &ticks));
  EXPECT_EQ(ticks, 1);
  ticks = WATCHDOG_TICK_LIMIT;
  EXPECT_FALSE(StepMonitoringWatchdog(true, false, &restart, &ticks)) << "at the limit";
  EXPECT_TRUE(StepMonitoringWatchdog(true, false, &restart, &ticks)) << "above it";
}

TEST(MonitoringWatchdog, CountsOnlyWhenEnabledAndRunningOrRestartPending) {
  struct Case {
    bool Enabled, Monitoring;
    int32_t Restart;
    int32_t TicksAfter;
  } cases[] = {
      {false, true, 0, 200}, {false, true, 1, 200}, {true, false, 0, 200},
      {true, true, 0, 201},  {true, false, 1, 201},
  };
  for (const Case& c : cases) {
    int32_t restart = c.Restart, ticks = 200;
    bool restarted = StepMonitoringWatchdog(c.Enabled, c.Monitoring, &restart, &ticks);
    EXPECT_EQ(ticks, c.TicksAfter) << c.Enabled << c.Monitoring << c.Restart;
    EXPECT_EQ(restarted, c.TicksAfter == 201);
  }
}

TEST(InputStallCheck, AlertsOnceWhenTheCountStandsStillOverFiftyTicks) {
  InputStallCheck check{};
  uint32_t count = 0;
  for (int tick = 1; tick <= 50; ++tick) {
    count = 1000 + 480 * tick;
    ASSERT_FALSE(StepInputStallCheck(&check, count)) << "moving count, tick " << tick;
  }
  // From here the count stands still at the value the 50th tick remembered.
  for (int tick = 1; tick < 50; ++tick) ASSERT_FALSE(StepInputStallCheck(&check, count));
  EXPECT_TRUE(StepInputStallCheck(&check, count));
  // Never again in this run, however long it stands.
  for (int tick = 0; tick < 500; ++tick) ASSERT_FALSE(StepInputStallCheck(&check, count));
}

TEST(DelayedStarts, AutostartCountsFromTheComputersStartAndFiresOnce) {
  struct Case {
    bool Done;
    int32_t AutoStart;
    uint64_t UptimeMs;
    bool Due;
  } cases[] = {
      {false, 120, 120999, false},  // 120 s are not yet more than 120 s
      {false, 120, 121000, true},   {true, 120, 500000, false},
      {false, 1, 500000, false},    // 1 starts at program start, not here
      {false, 0, 500000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDelayedAutoStartDue(c.Done, c.AutoStart, c.UptimeMs), c.Due)
        << c.AutoStart << " at " << c.UptimeMs;
  EXPECT_FALSE(IsTickDeadlinePassed(0, 1000000));
  EXPECT_FALSE(IsTickDeadlinePassed(5000, 5000));
  EXPECT_TRUE(IsTickDeadlinePassed(5000, 5001));
}

TEST(IntervalTimer, DeadlineMovesOnByThePeriodWhenPassed) {
  int64_t deadline = 1000;
  EXPECT_FALSE(StepIntervalTimer(1000, &deadline, 60));
  EXPECT_TRUE(StepIntervalTimer(1001, &deadline, 60));
  EXPECT_EQ(deadline, 1060);
}

class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(gDeviceStates, 0, sizeof gDeviceStates);
    std::memset(gChannelStates, 0, sizeof gChannelStates);
    gDeviceStates[0].AssignedCount = 3;
    gDeviceStates[0].ChannelList[0] = 2;
    gDeviceStates[0].ChannelList[1] = 3;
    gDeviceStates[0].ChannelList[2] = 5;
  }
};

TEST_F(DiskFullTest, OnlyAnArmedChannelWithAnOpenRecordingCounts) {
  EXPECT_EQ(FindRecordingChannelOfDevice(0), -1);
  gChannelStates[3].RecordingOpen = 1;  // open but not armed (paused channel)
  gChannelStates[2].Armed = 1;          // armed without a recording
  EXPECT_EQ(FindRecordingChannelOfDevice(0), -1);
  gChannelStates[5].RecordingOpen = 1;
  gChannelStates[5].Armed = 1;
  EXPECT_EQ(FindRecordingChannelOfDevice(0), 5);
  gChannelStates[3].Armed = 1;
  EXPECT_EQ(FindRecordingChannelOfDevice(0), 3);
  // Channels not assigned to the device are not looked at.
  gDeviceStates[0].AssignedCount = 1;
  EXPECT_EQ(FindRecordingChannelOfDevice(0), -1);
}

TEST(DiskFullAction, TheBaseDirectorySwitchesAtMostTwiceInARun) {
  int32_t count = 0;
  EXPECT_EQ(DecideDiskFullAction(true, &count), DISK_FULL_RESTART);
  EXPECT_EQ(DecideDiskFullAction(true, &count), DISK_FULL_RESTART);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DecideDiskFullAction(true, &count), DISK_FULL_SHOW_MESSAGE);
  EXPECT_EQ(count, 12);
  count = 0;
  EXPECT_EQ(DecideDiskFullAction(false, &count), DISK_FULL_SHOW_MESSAGE);
  EXPECT_EQ(DecideDiskFullAction(true, &count), DISK_FULL_SHOW_MESSAGE);
}

TEST(WakeUpTarget, AFixedTimeEarlierInTheDayMeansTomorrowByTheCalendar) {
  TestClock clock;
  clock.UseOffset(-300);
  struct Case {
    CalendarTime Now;
    int Hour, Minute;
    CalendarTime Target;
  } cases[] = {
      // 06:00 set at 06:00:30 lies in the past but in the current minute: today.
      {{2026, 3, 4, 6, 0, 30, 0}, 6, 0, {2026, 3, 4, 6, 0, 0, 0}},
      {{2026, 3, 4, 6, 1, 0, 0}, 6, 0, {2026, 3, 5, 6, 0, 0, 0}},
      {{2026, 3, 4, 23, 0, 0, 0}, 23, 59, {2026, 3, 4, 23, 59, 0, 0}},
      // Across the end of a month and of a year.
      {{2026, 2, 28, 20, 15, 0, 0}, 18, 0, {2026, 3, 1, 18, 0, 0, 0}},
      {{2026, 12, 31, 7, 0, 0, 0}, 6, 59, {2027, 1, 1, 6, 59, 0, 0}},
  };
  for (const Case& c : cases) {
    const int64_t target = ComputeFixedWakeUpTarget(c.Now, c.Hour, c.Minute);
    EXPECT_EQ(target, TestZoneFromLocal(c.Target)) << c.Now.Month << "/" << c.Now.Day << " " << c.Now.Hour;
  }
  // The night the clock goes forward (02:00 to 03:00) is an hour short: 06:00 tomorrow comes
  // 22 h after 07:00 today, not 23 h.
  clock.UseChange(60, 120, UtcFieldsToUnixSeconds({2026, 3, 29, 1, 0, 0, 0}));
  const CalendarTime morning{2026, 3, 28, 7, 0, 0, 0};
  EXPECT_EQ(ComputeFixedWakeUpTarget(morning, 6, 0) - TestZoneFromLocal(morning), 22 * 3600);
}

int64_t gActiveFrom;
int gQueries;
int ActiveFrom(uint8_t, int64_t time) {
  ++gQueries;
  return time >= gActiveFrom;
}
int NeverActive(uint8_t, int64_t) {
  ++gQueries;
  return 0;
}

TEST(WakeUpTarget, TimeProgramSearchTakesWholeMinutesAndIsBounded) {
  const int64_t now = 1'700'000'017;
  gActiveFrom = now + 301;  // active from just past five minutes ahead
  EXPECT_EQ(FindTimeProgramWakeUpTarget(now, 2, ActiveFrom), now + 360);
  gActiveFrom = 0;
  EXPECT_EQ(FindTimeProgramWakeUpTarget(now, 2, ActiveFrom), now + 60);
  gQueries = 0;
  EXPECT_EQ(FindTimeProgramWakeUpTarget(now, 2, NeverActive), -1);
  EXPECT_EQ(gQueries, WAKE_UP_SEARCH_MINUTES);
}

}  // namespace
