/*
 * Step functions for the timer tasks: the caller passes in the current state and time, and the
 * counters and deadlines it owns are moved on by one tick. The remaining functions look up channel
 * state or settings without changing them.
 */
#include "ui/tick_tasks.h"

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "settings/settings_blocks.h"

uint64_t gResumeRestartTick;

bool StepMonitoringWatchdog(bool enabled, bool monitoring, int32_t* restartFlag, int32_t* ticks) {
  if (!enabled || (!monitoring && !*restartFlag)) return false;
  // Tested before counting: from 0, calls 1 to 101 return false and call 102 returns true.
  bool restart = *ticks > WATCHDOG_TICK_LIMIT;
  if (restart) *restartFlag = 1;
  ++*ticks;
  return restart;
}

bool IsDelayedAutoStartDue(bool done, int32_t autoStart, uint64_t uptimeMs) {
  return !done && autoStart > 1 && static_cast<uint64_t>(autoStart) < uptimeMs / 1000;
}

bool IsTickDeadlinePassed(uint64_t deadline, uint64_t now) { return deadline != 0 && now > deadline; }

bool StepInputStallCheck(InputStallCheck* check, uint32_t sampleCount) {
  if (check->Ticks > STALL_CHECK_TICKS) return false;
  // From 0, the 50th call compares the sample counts and starts over.
  if (++check->Ticks < STALL_CHECK_TICKS) return false;
  check->Ticks = 0;
  bool stalled = sampleCount == check->LastSampleCount;
  check->LastSampleCount = sampleCount;
  if (stalled) check->Ticks = STALL_CHECK_TICKS + 1;
  return stalled;
}

bool StepIntervalTimer(int64_t now, int64_t* deadline, int64_t period) {
  // Moves one period per call: with deadline 100, period 10 and now 125, three calls return true
  // until the deadline is 130.
  if (now <= *deadline) return false;
  *deadline += period;
  return true;
}

int FindRecordingChannelOfDevice(int device) {
  const DeviceState& state = gDeviceStates[device];
  int count = state.AssignedCount;
  if (count > CHANNEL_COUNT) count = CHANNEL_COUNT;
  for (int i = 0; i < count; ++i) {
    int channel = state.ChannelList[i];
    if (channel >= CHANNEL_COUNT) continue;
    if (gChannelStates[channel].RecordingOpen && gChannelStates[channel].Armed) return channel;
  }
  return -1;
}

DiskFullAction DecideDiskFullAction(bool switched, int32_t* diskErrorCount) {
  // From 0, two switched stops restart (counts 1 and 2); the third shows the message and leaves
  // 12.
  if (!switched || *diskErrorCount >= 2) {
    *diskErrorCount += 10;
    return DISK_FULL_SHOW_MESSAGE;
  }
  *diskErrorCount += 1;
  return DISK_FULL_RESTART;
}

bool IsAnyDailyAlarmActionEnabled() {
  const DailyAlarmSettings& a = gDailyAlarm;
  bool callReset = (gCallSettings.Flags & CallFlags::MEASUREMENTS_ON) &&
                   (gCallSettings.Flags2 & CallFlags2::RESET_AT_DAILY_ALARM);
  return a.TestSignal_enable || a.TestSignal_button1 || a.TestSignal_refsignallevel ||
         a.LogFile_reset || a.LogFile_runprogram || a.MoveFiles || a.bDeleteOldFiles || callReset;
}
