// The shut-down, sleep, pause and close schedule and the daily file-number reset, run on the
// main window's timer ticks; every power request goes through gPowerActions.
#include <cstdio>

#include "common/clock.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/ui_hooks.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "engine/unattended_reports.h"
#include "field/field_windows.h"
#include "field/power_actions.h"
#include "field/shutdown_rules.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/program_title.h"

namespace {

constexpr int EXIT_COMMAND = 258;
constexpr UINT SHUTDOWN_MESSAGE_STRING = 11287;
constexpr int SHUTDOWN_WARNING_SECONDS = 20;
// The computer wakes this long before the scheduled start.
constexpr int64_t WAKE_UP_LEAD_SECONDS = 30;
constexpr char SHUTDOWN_ALERT[] = "SHUTDOWN";
constexpr char WAKE_UP_FAILED[] = "Setting up the wake up timer failed!";
constexpr char WAKE_UP_NOT_SUPPORTED[] = "Setting up the wake up timer failed! (not suppported)";

// Monitoring that the schedule stopped starts again where the computer stays on; unattended,
// the start's refusals are told as the schedule's own.
void RestartStoppedMonitoring(HWND window, bool attended) {
  if (!gSuspendPending) return;
  gSuspendPending = 0;
  UnattendedStart restart(attended ? nullptr : SHUTDOWN_ALERT);
  StartMonitoring(window);
}

// The schedule switches itself off. At its time nobody may be at the machine: the failure is
// told in the status window and the LOG; after the question it is a box. Either way the computer
// stays on, so monitoring goes on as before.
void TellShutdownFailure(HWND window, const char* text, bool attended) {
  // Switched off before the box: the ticks under its modal loop must not try again.
  gShutdown.ShutDown_enable = 0;
  if (attended)
    MessageBoxA(window, text, gProgramTitle, MB_OK | MB_ICONWARNING);
  else
    ReportUnattendedProblem(SHUTDOWN_ALERT, text);
  RestartStoppedMonitoring(window, attended);
}

void SleepNow(HWND window, bool attended) {
  SetWakeUpTimer(window);
  if (gPowerActions.SuspendComputer()) return;  // the resume restarts monitoring
  // The computer stays awake: the day's recording must not be lost to a failed sleep.
  gPowerActions.CancelWakeUpTimer();
  RestartStoppedMonitoring(window, attended);
}

void ShutDownNow(HWND window, bool attended) {
  char message[256] = "";
  LoadStringA(gInstance, SHUTDOWN_MESSAGE_STRING, message, sizeof message);
  if (gPowerActions.ShutDownComputer(message, SHUTDOWN_WARNING_SECONDS, 1, 0)) {
    DestroyWindow(window);
    return;
  }
  TellShutdownFailure(window, "InitiateSystemShutdown failed!", attended);
}

}  // namespace

void ActOnShutdownSchedule(HWND window, bool attended) {
  gSuspendPending = gMonitoring ? 1 : 0;
  StopMonitoringSafely(window, 0);
  if (gShutdown.ShutDown_mode == ShutdownMode::CLOSE) {
    gUiHooks.HandleMenuCommand(EXIT_COMMAND, 0, window);
    return;
  }
  if (!gPowerActions.EnableShutdownPrivilege()) {
    TellShutdownFailure(window, "InitiateSystemShutdown failed! (TOKEN_ADJUST_PRIVILEGES)", attended);
    return;
  }
  if (gShutdown.ShutDown_mode == ShutdownMode::SLEEP) {
    SleepNow(window, attended);
  } else {
    ShutDownNow(window, attended);
  }
}

void CheckShutdownSleepTime(HWND window, int manual) {
  // Ticks under the modal loop of the question wait for its answer, and a tick inside a
  // suspended block road or under a start's dialogs waits for the next one: acting stops
  // monitoring and may end the program.
  if (gShutdownSchedule.Asking || IsAnyBlockRoadActive() || IsMonitoringStarting()) return;
  const int64_t nowSeconds = ReadUnixSeconds();
  const CalendarTime now = LocalTimeOf(nowSeconds);
  const bool usesProgram = gShutdown.WakeUp_advanced && (gShutdown.ShutDown_mode == ShutdownMode::SLEEP ||
                                                         gShutdown.ShutDown_mode == ShutdownMode::PAUSE);
  const bool active = usesProgram && IsTimeProgramActive(gShutdown.WakeUp_timeprog, nowSeconds);
  const int64_t minute = nowSeconds / 60;
  switch (DecideShutdownStep(gShutdown, now.Hour * 60 + now.Minute, minute, active, manual != 0,
                             &gShutdownSchedule)) {
    case SHUTDOWN_STEP_START_MONITORING: {
      // The wake-up of a pause: at its time nobody may be at the machine.
      UnattendedStart wakeUp(manual ? nullptr : WAKE_UP_ALERT);
      StartMonitoring(window);
      break;
    }
    case SHUTDOWN_STEP_STOP_MONITORING:
      StopMonitoringSafely(window, 0);
      break;
    case SHUTDOWN_STEP_ASK_SLEEP: {
      gShutdownSchedule.Asking = 1;
      const int answer = MessageBoxA(window, "Do you want to put the computer to sleep right now?",
                                     MESSAGE_CAPTION, MB_YESNO);
      gShutdownSchedule.Asking = 0;
      if (answer == IDYES) {
        NoteShutdownAction(minute, &gShutdownSchedule);
        ActOnShutdownSchedule(window, true);
      }
      break;
    }
    case SHUTDOWN_STEP_ACT:
      ActOnShutdownSchedule(window, manual != 0);
      break;
    case SHUTDOWN_STEP_NONE:
      break;
  }
}

void CheckTrackNumberReset(HWND) {
  if (!StepTrackNumberReset(ReadLocalTime().Hour, gFileNameSettings.reset, &gLastTrackResetHour)) return;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) gConfig.FileNumber[channel] = 0;
}

void CancelWakeUpTimer() { gPowerActions.CancelWakeUpTimer(); }

int SetWakeUpTimer(HWND) {
  CancelWakeUpTimer();
  const int64_t now = ReadUnixSeconds();
  int64_t target;
  if (!gShutdown.WakeUp_advanced) {
    target = ComputeFixedWakeUpTarget(LocalTimeOf(now), gShutdown.WakeUp_hour, gShutdown.WakeUp_min);
  } else {
    target = FindTimeProgramWakeUpTarget(now, gShutdown.WakeUp_timeprog, IsTimeProgramActive);
    if (target < 0) {
      ReportUnattendedProblem(WAKE_UP_ALERT, WAKE_UP_FAILED);
      return 0;
    }
  }
  // Told, never asked: the computer is on its way to sleep and nobody may be there to click.
  const int result = gPowerActions.ArmWakeUpTimer(target - WAKE_UP_LEAD_SECONDS);
  if (result == WAKE_TIMER_FAILED)
    ReportUnattendedProblem(WAKE_UP_ALERT, WAKE_UP_FAILED);
  else if (result == WAKE_TIMER_NOT_SUPPORTED)
    ReportUnattendedProblem(WAKE_UP_ALERT, WAKE_UP_NOT_SUPPORTED);
  return result != WAKE_TIMER_FAILED ? 1 : 0;
}
