// Timing of the daily alarm actions, free of Win32: when the actions take their turn, how
// long the delayed LOG reset and move wait, and how long the reference measurement and the
// button1 press last. Stamps are milliseconds of the tick source; 0 stands for none.
#pragma once
#include <cstdint>

// A LOG reset behind the daily program waits this long, so that the program can still read
// the LOG files.
constexpr uint64_t PENDING_LOG_RESET_WAIT_MS = 300000;
// A move behind the measurement waits at least this long.
constexpr int64_t MIN_PENDING_MOVE_WAIT_SECONDS = 600;
// Button1 stays pressed this much longer than the measurement.
constexpr int64_t BUTTON1_EXTRA_SECONDS = 2;

// Seconds of the reference measurement: loops x duration, in 64 bits; negative counts as 0.
int64_t ComputeMeasurementSeconds(int32_t loops, int32_t duration);
// The wait of a move pending behind the measurement, ms: the larger of 600 s and the
// measurement.
uint64_t ComputePendingMoveWaitMs(int32_t loops, int32_t duration);
// The tick at which the alarm's button1 press ends: now + the measurement + 2 s.
uint64_t ComputeButton1ReleaseTick(uint64_t nowMs, int32_t loops, int32_t duration);
// The creation parameter of the timed calibration: the measurement, at least 1 s (0 would
// open the dialog for a user to work it, with nobody there) and at most what an int holds.
int ComputeCalibrationSeconds(int32_t loops, int32_t duration);

// A stamp of now that never reads as none.
uint64_t MakePendingStamp(uint64_t nowMs);
// A stamp (0 none) is due once more than waitMs have passed since it.
bool IsPendingStampDue(uint64_t stamp, uint64_t nowMs, uint64_t waitMs);

// The minute gate: the actions run once per matching minute, and once per request while
// monitoring runs (a request's run inside the alarm minute counts as the minute's). Outside
// the minute the done flag clears; a request waits while monitoring is stopped.
bool TakeDailyAlarmTurn(int hour, int minute, int alarmHour, int alarmMinute, bool monitoring,
                        int32_t* runRequested, int32_t* doneThisMinute);
