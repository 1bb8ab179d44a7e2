// Decisions of the shut-down, sleep and pause schedule and of the daily file-number reset,
// free of Win32; the actions themselves are in field/shutdown_schedule.cpp.
#pragma once
#include <cstdint>

#include "common/clock.h"
#include "settings/settings_blocks.h"

struct ShutdownScheduleState {
  int32_t WindowState;      // the previous window (PAUSE) or time program (SLEEP) state
  int64_t LastActedMinute;  // minute since 1970 of the last shut-down, close or sleep; -1 none
  int32_t Asking;           // the question of a manual sleep is open
};
extern ShutdownScheduleState gShutdownSchedule;

// The monitoring window [until, from) on the circle of the day, or with WakeUp_advanced the
// state of the time program.
bool IsInMonitoringWindow(const ShutdownSettings& s, int nowMinuteOfDay, bool programActive);

enum ShutdownStep {
  SHUTDOWN_STEP_NONE = 0,
  SHUTDOWN_STEP_START_MONITORING,
  SHUTDOWN_STEP_STOP_MONITORING,
  SHUTDOWN_STEP_ASK_SLEEP,  // ask whether to sleep now; act on Yes
  SHUTDOWN_STEP_ACT,        // shut down, sleep or close as the mode says
};

// One call of the schedule: what to do now, the window state updated. nowMinute is the minute
// since 1970 (acting happens once in it), programActive the state of WakeUp_timeprog.
ShutdownStep DecideShutdownStep(const ShutdownSettings& s, int nowMinuteOfDay, int64_t nowMinute,
                                bool programActive, bool manual, ShutdownScheduleState* state);

// Notes an action taken in that minute (a manual sleep after its question).
void NoteShutdownAction(int64_t nowMinute, ShutdownScheduleState* state);

// Daily file-number reset: true when the numbers are to be cleared now, at the first tick of
// hour resetSetting - 1; the hour is remembered in any case.
extern int32_t gLastTrackResetHour;
bool StepTrackNumberReset(int hour, int resetSetting, int32_t* lastHour);

// Wake-up target in seconds since 1970 for a fixed wake-up time: today at hour:minute:00 local
// time, or tomorrow when that minute is earlier than the current one (nowLocal).
int64_t ComputeFixedWakeUpTarget(const CalendarTime& nowLocal, int hour, int minute);

// Wake-up target from a time program: the first whole minute after now at which the program
// is active, searched for at most one year and a day; -1 when none.
using TimeProgramQuery = int (*)(uint8_t program, int64_t time);
constexpr int64_t WAKE_UP_SEARCH_MINUTES = 366LL * 24 * 60;
int64_t FindTimeProgramWakeUpTarget(int64_t now, uint8_t program, TimeProgramQuery isActive);
