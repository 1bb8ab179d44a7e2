/*
 * Works out the waits and durations of the daily actions and decides when a run is due. Nothing is
 * kept here: the caller passes in the clock values and owns the stamps and flags, which
 * TakeDailyAlarmTurn updates through pointers. The durations all build on
 * ComputeMeasurementSeconds, so they treat negative input alike.
 */
#include "field/daily_alarm_rules.h"

#include <algorithm>
#include <climits>

int64_t ComputeMeasurementSeconds(int32_t loops, int32_t duration) {
  const int64_t seconds = static_cast<int64_t>(loops) * duration;
  return seconds > 0 ? seconds : 0;
}

uint64_t ComputePendingMoveWaitMs(int32_t loops, int32_t duration) {
  // 9 loops of 20 s are 180 s, so the minimum of 600 s applies; 33 loops give 660 s, or 660000 ms.
  const int64_t seconds = std::max(MIN_PENDING_MOVE_WAIT_SECONDS, ComputeMeasurementSeconds(loops, duration));
  return static_cast<uint64_t>(seconds) * 1000;
}

uint64_t ComputeButton1ReleaseTick(uint64_t nowMs, int32_t loops, int32_t duration) {
  const int64_t seconds = ComputeMeasurementSeconds(loops, duration) + BUTTON1_EXTRA_SECONDS;
  return nowMs + static_cast<uint64_t>(seconds) * 1000;
}

int ComputeCalibrationSeconds(int32_t loops, int32_t duration) {
  const int64_t seconds = ComputeMeasurementSeconds(loops, duration);
  return static_cast<int>(std::clamp<int64_t>(seconds, 1, INT_MAX));
}

uint64_t MakePendingStamp(uint64_t nowMs) { return nowMs ? nowMs : 1; }

bool IsPendingStampDue(uint64_t stamp, uint64_t nowMs, uint64_t waitMs) {
  // The order check keeps the unsigned subtraction from wrapping to a huge value when the stamp
  // lies ahead of now.
  return stamp != 0 && nowMs >= stamp && nowMs - stamp > waitMs;
}

bool TakeDailyAlarmTurn(int hour, int minute, int alarmHour, int alarmMinute, bool monitoring,
                        int32_t* runRequested, int32_t* doneThisMinute) {
  const bool alarmMinuteNow = hour == alarmHour && minute == alarmMinute;
  // A request runs even when the minute's run is done: after a delayed action the flag is
  // still set, and the request would be used up without a run.
  if (*runRequested && monitoring) {
    *runRequested = 0;
    if (alarmMinuteNow) *doneThisMinute = 1;
    return true;
  }
  if (!alarmMinuteNow) {
    *doneThisMinute = 0;
    return false;
  }
  if (*doneThisMinute) return false;
  *doneThisMinute = 1;
  return true;
}
