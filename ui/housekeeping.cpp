/*
 * Does the main window's recurring work on one timer tick, in a fixed order, and handles a full
 * disk. The steps share their state through globals, so a step sees what an earlier one in the
 * same tick has started or stopped. Starts made here without the user are each enclosed by an
 * UnattendedStart object that lives until StartMonitoring returns. The disk check comes last: it
 * can stop monitoring, change the base directory and hold the tick with a message box.
 */
#include "ui/housekeeping.h"

#include <cstdio>
#include <cstring>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "common/text.h"
#include "common/ticks.h"
#include "common/time_stamps.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/log_file.h"
#include "engine/log_file_windows.h"
#include "engine/monitoring.h"
#include "engine/recording_tools_windows.h"
#include "engine/trigger.h"
#include "engine/unattended_reports.h"
#include "field/field_alerts.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/disk_space.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/main_status_texts.h"
#include "ui/monitor_display.h"
#include "ui/startup.h"
#include "ui/status_window.h"

InputStallCheck gInputStallCheck;

namespace {

constexpr int PLAY_COMMAND = 141;
constexpr UINT DISK_FULL_TEXT_ID = 6;
constexpr char DISK_FULL_ALERT[] = "HDD";
constexpr char SWITCHED_NOTE[] =
    "Writing data to the external drive has failed! The Base directory has therefore been "
    "changed to MyDocuments";

// The slot is tested before it indexes OutType; a device without a valid slot counts as not looped
// back.
bool IsLoopbackFileDevice(int device) {
  const DeviceState& state = gDeviceStates[device];
  return (state.DeviceType == WAV_FILE || state.DeviceType == WAV_FILE_FOLDER) &&
         state.ConfigSlot < SLOT_COUNT && gConfig.OutType[state.ConfigSlot] == PLAYBACK;
}

void WriteChangedStatisticsOfActiveChannels() {
  if (!(gCallSettings.Flags & CallFlags::CLASSIFY) ||
      !(gCallSettings.Flags & CallFlags::MEASUREMENTS_ON))
    return;
  if (gDeviceCount > 0 && IsLoopbackFileDevice(0)) return;  // timer 2 writes them then
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (gConfig.Active[channel]) WriteChangedCallStatistics(channel);
  }
}

void AdvancePlayback(HWND window) {
  if (gPlaylistWindow && !gPlaybackRunning && !gPlaylist.DelayPending &&
      !gPlaylistSettings.Timetable)
    PlayNextPlaylistEntry(0);
  // The running flag is read again here, so a playlist entry that has just set it keeps the loop
  // from starting a second playback.
  if (gLoopPlaying && !gPlaybackRunning) {
    HandleMenuCommand(PLAY_COMMAND, 0, window);
    MarkTouchPanelEntryPlaying();
  }
}

void RunDelayedStarts(HWND window) {
  if (IsDelayedAutoStartDue(gDelayedAutoStartDone, gAutoStart, GetTickCount64())) {
    // Marked as done before the start, so a tick handled while StartMonitoring is still running
    // does not start it again.
    gDelayedAutoStartDone = true;
    UnattendedStart autostart(AUTOSTART_ALERT);
    StartMonitoring(window);
  }
  if (IsTickDeadlinePassed(gResumeRestartTick, ReadTickMs())) {
    // Cleared before the start for the same reason.
    gResumeRestartTick = 0;
    UnattendedStart resume(WAKE_UP_ALERT);
    StartMonitoring(window);
  }
}

void CheckInputStall() {
  if (!gMonitoring || !gStatusEnabled || gDeviceCount <= 0) return;
  // Only the first device is watched. What the check remembers between ticks is kept in
  // gInputStallCheck.
  if (StepInputStallCheck(&gInputStallCheck, static_cast<uint32_t>(gDeviceStates[0].SampleCount)))
    AddStatusAlert("TMOUT");
}

void ShowStatusAlertHdd(HWND window) {
  // The alert needs a visible status display, so a display that was off is switched on and stays
  // on.
  if (!gStatusEnabled) {
    gStatusEnabled = 1;
    UpdateStatusWindow();
    SetUpMonitorDisplay(window, 1);
  }
  AddStatusAlert(DISK_FULL_ALERT);
}

void WriteSwitchedBaseDirectoryNote(int channel) {
  char line[LOG_LINE_SIZE] = "\r\n\r\n";
  char stamp[64];
  FormatLocalDateTime(stamp, 1);
  ConvertDateFormat(gDateFormat, stamp);
  // This blank becomes a tab in the next step and separates the time stamp from the note.
  std::strcat(stamp, " ");
  BlanksToTabs(stamp);
  // The first four characters are the two line breaks already in the buffer; the text goes behind
  // them.
  std::snprintf(line + 4, sizeof line - 4, "%s%s", stamp, SWITCHED_NOTE);
  WriteLogLine(channel, line, 0);
  WriteLogLine(channel, "\r\n", 0);
  char folder[PATH_TEXT_SIZE];
  std::snprintf(folder, sizeof folder, "%s", gConfig.BaseDirectory);
  AppendSubfolderName(folder);
  WriteLogLine(channel, folder, 0);
}

void ShowDiskFullMessage(HWND window) {
  char text[256];
  if (LoadStringA(gInstance, DISK_FULL_TEXT_ID, text, sizeof text) <= 0)
    std::snprintf(text, sizeof text, "%s", "An error occurred while writing data onto disk. Disk full?");
  MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK);
}

}  // namespace

void CheckFreeDiskSpace(HWND window) {
  // Stopping frees the devices: never while a block road is suspended under this tick, nor
  // while a start under it has yet to open them (the next tick after it checks).
  if (IsAnyBlockRoadActive() || IsMonitoringStarting()) return;
  // A base directory that cannot be made (a folder above it removed) is no full disk: the
  // next recording makes its folder again or says that it cannot.
  const double bytes = gFreeDiskBytesQuery(gConfig.BaseDirectory);
  // A negative result means the query failed and does not count as a full disk. Exactly the limit
  // is still enough.
  if (bytes < 0.0 || bytes >= DISK_FULL_LIMIT_BYTES) return;
  for (int device = 0; device < CHANNEL_COUNT && device < gDeviceCount; ++device) {
    int channel = FindRecordingChannelOfDevice(device);
    // A device that is not recording writes nothing, so it gives no reason to stop.
    if (channel < 0) continue;
    // The channel was looked up before this stop, which ends its recording; the log steps below
    // still need it.
    StopMonitoringSafely(window, 1);
    ShowStatusAlertHdd(window);
    // The directory is switched before the restart, so that new recordings go to the new place.
    bool switched = SwitchBaseDirectoryToDefault(window, gConfig) != 0;
    if (DecideDiskFullAction(switched, &gDiskErrorCount) == DISK_FULL_SHOW_MESSAGE) {
      // The log is opened before the message box, which blocks until the user answers it.
      OpenChannelLogFile(channel);
      ShowDiskFullMessage(window);
    } else {
      {
        // The inner block ends this object right after the start, so the note and the log are
        // handled outside it.
        UnattendedStart restart(DISK_FULL_ALERT);
        StartMonitoring(window);
      }
      WriteSwitchedBaseDirectoryNote(channel);
      OpenChannelLogFile(channel);
    }
    // The stop closed every recording; the other devices have nothing left to stop.
    return;
  }
}

void RunHousekeeping(HWND window) {
  WriteChangedStatisticsOfActiveChannels();
  AdvancePlayback(window);
  RunDelayedStarts(window);
  DeliverFieldAlerts();
  if (gGpsSetupFlags & GpsSetupFlags::ENABLED) UpdateGpsWindow(gGpsWindow);
  // Runs after the starts and before the status is drawn, so the texts show the state this tick
  // leaves behind, apart from the disk check.
  StopMonitoringAtTimerEnd();
  UpdateStatusWindow();
  DrawMainWindowStatusTexts(window);
  CheckInputStall();
  gOverloadSoundPending = 0;
  CheckFreeDiskSpace(window);
}
