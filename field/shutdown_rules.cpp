/*
 * Decides what the shut-down schedule has to do at a given moment and leaves the doing to the
 * caller. Pausing and program-driven sleep react to a change between the previous and the current
 * window state, the other automatic cases to the exact minute. Both memories live in the state the
 * caller passes in, so the same one must come back with each call. The remaining functions time
 * the file-number reset and the wake-up.
 */
#include "field/shutdown_rules.h"

ShutdownScheduleState gShutdownSchedule = {0, -1, 0};
// Program start counts as hour 0 seen, so an hour-0 reset waits for the next midnight.
int32_t gLastTrackResetHour = 0;

bool IsInMonitoringWindow(const ShutdownSettings& s, int n, bool programActive) {
  if (s.WakeUp_advanced) return programActive;
  const int from = s.ShutDown_hour * 60 + s.ShutDown_min;
  const int until = s.WakeUp_hour * 60 + s.WakeUp_min;
  // With until 08:00 (480) and from 01:00 (60) the window spans midnight: 23:00 (1380) and 00:30
  // (30) are inside, 03:00 (180) is not. Equal times fall to the next line and give an empty
  // window.
  if (until > from) return n >= until || n < from;
  return until <= n && n < from;
}

namespace {

bool IsShutdownMinute(const ShutdownSettings& s, int n) {
  return n == s.ShutDown_hour * 60 + s.ShutDown_min;
}

ShutdownStep ActOnce(int64_t nowMinute, ShutdownScheduleState* state) {
  // Several ticks can fall into one minute. The minute counts from 1970, so the same time tomorrow
  // differs and acts again.
  if (state->LastActedMinute == nowMinute) return SHUTDOWN_STEP_NONE;
  state->LastActedMinute = nowMinute;
  return SHUTDOWN_STEP_ACT;
}

}  // namespace

void NoteShutdownAction(int64_t nowMinute, ShutdownScheduleState* state) {
  state->LastActedMinute = nowMinute;
}

ShutdownStep DecideShutdownStep(const ShutdownSettings& s, int n, int64_t nowMinute, bool programActive,
                                bool manual, ShutdownScheduleState* state) {
  switch (s.ShutDown_mode) {
    case ShutdownMode::PAUSE: {
      const int c = IsInMonitoringWindow(s, n, programActive) ? 1 : 0;
      const int previous = state->WindowState;
      state->WindowState = c;
      // A step comes only on a change; as the state starts at 0, a first call inside the window
      // starts monitoring.
      if (previous == 1 && c == 0) return SHUTDOWN_STEP_STOP_MONITORING;
      if (previous == 0 && c == 1) return SHUTDOWN_STEP_START_MONITORING;
      return SHUTDOWN_STEP_NONE;
    }
    case ShutdownMode::SHUTDOWN:
    case ShutdownMode::CLOSE:
      return IsShutdownMinute(s, n) ? ActOnce(nowMinute, state) : SHUTDOWN_STEP_NONE;
    case ShutdownMode::SLEEP:
      if (s.WakeUp_advanced) {
        const int c = programActive ? 1 : 0;
        const int previous = state->WindowState;
        state->WindowState = c;
        // A manual request needs no change of state. The state is already noted, so the next tick
        // won't take the same end of the program for a new one.
        if (manual) return c == 0 ? SHUTDOWN_STEP_ASK_SLEEP : SHUTDOWN_STEP_NONE;
        return previous == 1 && c == 0 ? ActOnce(nowMinute, state) : SHUTDOWN_STEP_NONE;
      }
      if (manual) return IsInMonitoringWindow(s, n, programActive) ? SHUTDOWN_STEP_NONE : SHUTDOWN_STEP_ASK_SLEEP;
      return IsShutdownMinute(s, n) ? ActOnce(nowMinute, state) : SHUTDOWN_STEP_NONE;
  }
  return SHUTDOWN_STEP_NONE;
}

bool StepTrackNumberReset(int hour, int resetSetting, int32_t* lastHour) {
  // Setting 5 clears at the first tick of hour 4; setting 0 gives -1, which no hour matches, so
  // nothing is cleared.
  const bool clear = hour == resetSetting - 1 && hour != *lastHour;
  *lastHour = hour;
  return clear;
}

int64_t ComputeFixedWakeUpTarget(const CalendarTime& nowLocal, int hour, int minute) {
  CalendarTime target = nowLocal;
  // Tomorrow by the calendar: a day with a daylight-saving change is not 86400 s long.
  if (hour * 60 + minute < nowLocal.Hour * 60 + nowLocal.Minute) target.Day += 1;
  target.Hour = hour;
  target.Minute = minute;
  target.Second = 0;
  target.Millisecond = 0;
  return MakeLocalTime(target);
}

int64_t FindTimeProgramWakeUpTarget(int64_t now, uint8_t program, TimeProgramQuery isActive) {
  int64_t t = now;
  for (int64_t i = 0; i < WAKE_UP_SEARCH_MINUTES; ++i) {
    // Stepping before asking leaves out the current minute.
    t += 60;
    if (isActive(program, t)) return t;
  }
  return -1;
}
