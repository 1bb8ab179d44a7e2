// Decisions of the window timers' tasks, kept free of Win32 so they can be tested natively:
// the monitoring watchdog, the delayed autostart, the resume restart, the input-stall check,
// the interval timer and the disk-full handling.
#pragma once
#include <cstdint>

#include "common/clock.h"
#include "engine/monitoring_state.h"

// Tick count (ms) after which monitoring starts again after a resume; 0 = none.
extern uint64_t gResumeRestartTick;

constexpr int32_t WATCHDOG_TICK_LIMIT = 100;

// One watchdog tick. Counts while the watchdog is on and monitoring runs or a restart is due;
// returns true when monitoring is to be stopped and started again now (restartFlag is set).
bool StepMonitoringWatchdog(bool enabled, bool monitoring, int32_t* restartFlag, int32_t* ticks);

// Delayed autostart: autoStart n > 1 fires once the computer has run more than n seconds.
bool IsDelayedAutoStartDue(bool done, int32_t autoStart, uint64_t uptimeMs);

// A deadline of 0 is none; otherwise due once the tick count has passed it.
bool IsTickDeadlinePassed(uint64_t deadline, uint64_t now);

// The input-stall check of the housekeeping timer (status window on, monitoring).
struct InputStallCheck {
  int32_t Ticks;
  uint32_t LastSampleCount;  // low 32 bits of the first device's sample count
};
constexpr int32_t STALL_CHECK_TICKS = 50;
// One tick; true when the "TMOUT" alert is to be raised. After an alert the check stays off.
bool StepInputStallCheck(InputStallCheck* check, uint32_t sampleCount);

// Interval timer: when now is later than the deadline, the deadline moves on by the period
// and true is returned (the source is to be set).
bool StepIntervalTimer(int64_t now, int64_t* deadline, int64_t period);

// Free-space limit below which an open recording stops monitoring as disk full.
constexpr double DISK_FULL_LIMIT_BYTES = 4000000.0;

// First channel of the device's assigned channels that has an open recording and is armed;
// -1 when none.
int FindRecordingChannelOfDevice(int device);

enum DiskFullAction {
  DISK_FULL_SHOW_MESSAGE = 0,  // the disk-full message; the count grows by 10
  DISK_FULL_RESTART = 1,       // monitoring starts again in the switched base directory
};
// After a disk-full stop: restart only when the base directory was switched and fewer than
// two switches happened in this run. Updates the count.
DiskFullAction DecideDiskFullAction(bool switched, int32_t* diskErrorCount);

// Any daily alarm action enabled (the daily alarm task runs only then).
bool IsAnyDailyAlarmActionEnabled();
