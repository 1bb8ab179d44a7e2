#include "ui/timers.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/clock.h"
#include "common/file_reading.h"
#include "common/ticks.h"
#include "common/timer_ids.h"
#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/platform_hooks.h"
#include "engine/strip_readouts.h"
#include "engine/split_trigger.h"
#include "engine/unattended_reports.h"
#include "field/field_windows.h"
#include "field/power_actions.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "engine/display_layout.h"
#include "settings/loose_settings.h"
#include "ui/dde_server.h"
#include "ui/housekeeping.h"
#include "ui/joystick.h"
#include "ui/key_triggers.h"
#include "ui/startup.h"
#include "ui/tick_tasks.h"

namespace {

constexpr int EXIT_COMMAND = 258;
constexpr char WATCHDOG_ALERT[] = "WATCHDOG";
bool IsPlaylistGatedByTimeProgram(int code) {
  return code >= TRIGGER_TIME_PROGRAM_FIRST && code < TRIGGER_DIO_FIRST;
}

// The newest playback log entry when it differs from the remembered one, which it replaces.
// The LOG comment and the playback trigger source have a memory each; the display set-up
// fills both, so a file played before the run started is neither commented nor a trigger.
bool TakeNewPlaybackEntry(char* remembered, size_t size) {
  char entry[PATH_TEXT_SIZE];
  GetLastPlaybackLogEntry(entry, size < sizeof entry ? size : sizeof entry);
  if (std::strcmp(entry, remembered) == 0) return false;
  std::snprintf(remembered, size, "%s", entry);
  return true;
}

void RunTriggerSourceTimers() {
  int gate = gPlaylistSettings.Gate;
  if (IsPlaylistGatedByTimeProgram(gate))
    TriggerSourceEntry(gate - 1) =
        IsTimeProgramActive(static_cast<uint8_t>(gate - TRIGGER_TIME_PROGRAM_FIRST), 0);
  int source = gPlayModeSettings.ExtTrigger;
  if (source == TRIGGER_INTERVAL_TIMER) {
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    gTimeNow = now;
    if (StepIntervalTimer(now, &gIntervalDeadline, gRunTimes.TimerPeriod))
      TriggerSourceEntry(TRIGGER_INTERVAL_TIMER - 1) = 1;
  } else if (IsPlaylistGatedByTimeProgram(source)) {
    TriggerSourceEntry(source - 1) =
        IsTimeProgramActive(static_cast<uint8_t>(source - TRIGGER_TIME_PROGRAM_FIRST), 0);
  }
}

void ReleaseDailyActionButton(HWND window) {
  if (!gDailyActionTime || ReadTickMs() <= gDailyActionTime) return;
  TriggerSourceEntry(TRIGGER_BUTTON1 - 1) = 0;
  gMainButtons[10].Down = 0;
  DrawMainButton(window, 11);
  gDailyActionTime = 0;
}

// The ticks of a start (a dialog that asks for the input file) come before any device could
// deliver: they are not counted, and no restart runs inside the start.
void RunWatchdog(HWND window) {
  if (IsMonitoringStarting()) return;
  if (StepMonitoringWatchdog(gWatchdogEnabled != 0, gMonitoring != 0, &gWatchdogRestart,
                             &gWatchdogTicks)) {
    UnattendedStart restart(WATCHDOG_ALERT);
    RestartMonitoring(window);
  }
}

}  // namespace

void RestartMonitoring(HWND window) {
  // Stopping frees the device buffers; never under a suspended road. The flag stays set, so a
  // later tick tries again.
  if (IsAnyBlockRoadActive()) return;
  StopMonitoringSafely(window, 0);
  StartMonitoring(window);
}

void RunEveryTickTasks(HWND window) {
  if ((gGpsSetupFlags & GpsSetupFlags::ENABLED) && (gGpsSetupFlags & GpsSetupFlags::LOCATION_HELPER))
    PollLocationHelper();
  int trigger = gPlayModeSettings.ExtTrigger;
  if ((trigger >= TRIGGER_DIO_FIRST && trigger < TRIGGER_RESERVED_FIRST) ||
      gNiDaqmxSettings.DiPlaylist)
    gPlatformHooks.ReadDigitalInputs(1);
  PollJoystick();
  PollPlaybackControlInputs(window);
  CheckSplitTrigger(window);
  UpdatePlaylistGate();
  if (gMonitoring) SetThreadExecutionState(ES_SYSTEM_REQUIRED);
  if (gExitRequested) {
    gExitRequested = 0;
    HandleMenuCommand(EXIT_COMMAND, 0, window);
    if (!IsWindow(window)) return;
  }
  if (gShutdown.ShutDown_enable) {
    CheckShutdownSleepTime(window, 0);
    // A shut-down or close ended the program: no alarm or playlist task runs after it.
    if (!IsWindow(window)) return;
  }
  if (IsAnyDailyAlarmActionEnabled()) RunDailyAlarmActions(window);
  if (gPlaylistSettings.Timetable) ServicePlaylistTimetable(window);
  if (gCommentSettings.playback &&
      TakeNewPlaybackEntry(gLastCommentedPlayback, sizeof gLastCommentedPlayback))
    WriteLogComment(gLastCommentedPlayback);
  if (gPlaybackTriggerUsed && TakeNewPlaybackEntry(gLastPlayedFile, sizeof gLastPlayedFile))
    TriggerSourceEntry(TRIGGER_WAV_PLAYBACK - 1) = 10;
  if (gFileNameSettings.track && gFileNameSettings.reset) CheckTrackNumberReset(window);
  RunTriggerSourceTimers();
  ReleaseDailyActionButton(window);
  RunWatchdog(window);
  ServiceAnalysisHandOvers(window);
}

void HandleTimerMessage(HWND window, UINT_PTR timerId) {
  RunEveryTickTasks(window);
  if (!IsWindow(window)) return;
  switch (timerId) {
    case HOUSEKEEPING:
      RunHousekeeping(window);
      break;
    case ACQUISITION_POLL:
      PollAcquisitionInputs(window);
      break;
    case PLAYLIST_DELAY:
      if (!gPlaylistSettings.Timetable) PlayDelayedPlaylistEntry();
      break;
    case PLAYBACK_SERVICE:
      ServiceNiDaqmxPlayback(window);
      break;
  }
}

void ShowPlaybackLevels(int peak1, int peak2) {
  DrawPlaybackMeters(peak1, peak2, 0);
  UpdatePlaybackTitle(gPlaylistWindow, PLAYBACK_DEVICE_STATE, 0);
}

void ServiceNiDaqmxPlayback(HWND window) {
  // File inputs heard through NI-DAQmx outputs advance on this timer too.
  for (int device = 0; device < gDeviceCount && device < PLAYBACK_DEVICE_STATE; ++device) {
    const DeviceState& d = gDeviceStates[device];
    if ((d.DeviceType == WAV_FILE || d.DeviceType == WAV_FILE_FOLDER) && d.SourceFile &&
        d.ConfigSlot < SLOT_COUNT && gConfig.OutType[d.ConfigSlot] == NI_DAQMX)
      RefillNiDaqmxPlayback(window, static_cast<uint8_t>(device), 0, nullptr, nullptr);
  }
  int peak1 = 0, peak2 = 0;
  RefillNiDaqmxPlayback(window, PLAYBACK_DEVICE_STATE, 0, &peak1, &peak2);
  ShowPlaybackLevels(peak1, peak2);
}

