// The daily alarm actions, run from the main window's timer tick: the status file, the move
// and deletion of recordings, the daily program, the test signal, button1, the reference
// measurement and the "_RECENT" LOG reset.
#include "field/daily_alarm.h"

#include <cstring>

#include "common/clock.h"
#include "common/main_buttons.h"
#include "common/ticks.h"
#include "common/ui_hooks.h"
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/log_file_windows.h"
#include "engine/monitoring_state.h"
#include "engine/recording_tools_windows.h"
#include "engine/unattended_reports.h"
#include "field/daily_alarm_rules.h"
#include "field/field_windows.h"
#include "playback/playback_services.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "engine/old_recordings.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int BUTTON1_ID = 11;
constexpr char ALARM_ALERT[] = "ALARM";

// The calibration's modal loop goes on running timer ticks: they must not start the actions
// a second time inside the first run.
bool gAlarmActionsRunning;

// Steps 1 and 2: a delayed LOG reset or move holds the time check until it is done.
bool RunPendingAction(HWND window) {
  const DailyAlarmSettings& a = gDailyAlarm;
  const uint64_t now = ReadTickMs();
  if (gPendingLogReset) {
    if (IsPendingStampDue(gPendingLogReset, now, PENDING_LOG_RESET_WAIT_MS)) {
      ResetRecentLogFiles();
      gPendingLogReset = 0;
    }
    return true;
  }
  if (gPendingMoveFiles) {
    const uint64_t wait = ComputePendingMoveWaitMs(a.TestSignal_loops, a.TestSignal_duration);
    if (IsPendingStampDue(gPendingMoveFiles, now, wait)) {
      MoveFilesOfActiveChannels(window);
      gPendingMoveFiles = 0;
    }
    return true;
  }
  return false;
}

void PressButton1ForMeasurement(HWND window) {
  TriggerSourceEntry(TRIGGER_BUTTON1 - 1) = 1;
  gMainButtons[BUTTON1_ID - 1].Down = 1;
  gUiHooks.DrawMainButton(window, BUTTON1_ID);
  gDailyActionTime = ComputeButton1ReleaseTick(ReadTickMs(), gDailyAlarm.TestSignal_loops,
                                               gDailyAlarm.TestSignal_duration);
}

void RunAlarmActionsNow(HWND window) {
  const DailyAlarmSettings& a = gDailyAlarm;
  if (gConfig.DeviceType[0] != WAV_FILE_FOLDER) FormatTodayIsoDate(gCallStatisticsDate);
  WriteStatusListFile(window);
  if (a.MoveFiles) {
    if (a.TestSignal_refsignallevel)
      gPendingMoveFiles = MakePendingStamp(ReadTickMs());  // after the measurement
    else
      MoveFilesOfActiveChannels(window);
  }
  if (a.bDeleteOldFiles) DeleteOldWavFiles(window, a.ideleteoldfilesdays);
  if (a.LogFile_runprogram) RunCommandLine(a.szLogFileRunProgramName, 0, 0);
  if (a.TestSignal_enable) {
    UnattendedStart testSignal(ALARM_ALERT);
    PlayTestSignal(window, a.TestSignal_filename, a.TestSignal_device);
    LogTestSignalPlayback();
  }
  if (a.TestSignal_button1) PressButton1ForMeasurement(window);
  if (a.TestSignal_refsignallevel)
    gUiHooks.RunTimedTriggerCalibration(window, ComputeCalibrationSeconds(a.TestSignal_loops, a.TestSignal_duration));
  if (a.LogFile_reset) {
    if (a.LogFile_runprogram)
      gPendingLogReset = MakePendingStamp(ReadTickMs());  // the program may still read the LOGs
    else
      ResetRecentLogFiles();
  }
}

}  // namespace

int PlayTestSignal(HWND window, const char* path, uint8_t device) {
  char savedPath[sizeof gPlayFilePath];
  memcpy(savedPath, gPlayFilePath, sizeof savedPath);
  const uint8_t savedType = gConfig.OutType[PLAYBACK_SLOT];
  const uint8_t savedDevice = gConfig.OutDeviceNumber[PLAYBACK_SLOT];
  lstrcpynA(gPlayFilePath, path, sizeof gPlayFilePath);
  gConfig.OutType[PLAYBACK_SLOT] = SOUND_CARD;
  gConfig.OutDeviceNumber[PLAYBACK_SLOT] = device;
  const int started = StartPlayback(window, 0, 0);
  memcpy(gPlayFilePath, savedPath, sizeof savedPath);
  gConfig.OutType[PLAYBACK_SLOT] = savedType;
  gConfig.OutDeviceNumber[PLAYBACK_SLOT] = savedDevice;
  return started;
}

void RunDailyAlarmActions(HWND window) {
  // A tick inside a suspended block road waits for the next one: the calibration is modal.
  if (gAlarmActionsRunning || IsAnyBlockRoadActive()) return;
  gAlarmActionsRunning = true;
  if (!RunPendingAction(window)) {
    const CalendarTime now = ReadLocalTime();
    if (TakeDailyAlarmTurn(now.Hour, now.Minute, gDailyAlarm.TestSignal_hour,
                           gDailyAlarm.TestSignal_min, gMonitoring != 0, &gAlarmRunRequested,
                           &gAlarmDoneThisMinute))
      RunAlarmActionsNow(window);
  }
  gAlarmActionsRunning = false;
}
