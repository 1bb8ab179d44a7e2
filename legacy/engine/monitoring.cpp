/*
 * Starts, stops and pauses a monitoring run over the device records in gDevices. A start prepares
 * every device before it sets any recording going, and a failure on the way goes back through
 * StopMonitoring, which closes what was opened. Recordings and LOG lines follow the deciding
 * channels, while sounds follow all assigned ones. gMonitoring and gPaused are the shared state:
 * the first guards start and stop against repetition, the second decides which LOG lines are
 * written.
 */
#include "legacy/engine/monitoring.h"

#include <cstdio>
#include <string>

#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/input_devices.h"
#include "legacy/engine/log_texts.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/engine/wave_out_devices.h"
#include "legacy/engine/window_notices.h"
#include "legacy/settings/configuration.h"
#include "legacy/engine/voice_output.h"
#include "legacy/engine/acoustic_monitor_output.h"

namespace {

constexpr int INPUT_SLOTS = 10;  // slots 0..9; slot 10 is the playback output

std::string NowText() { return FormatLocalDateTime(gRoadHooks.LocalNow()); }

void WriteStartLines(int device, int channel) {
  const DeviceState& record = gDevices[device];
  std::string lines;
  if (record.DeviceType == WAV_FILE) {
    const char* path = gConfig.WavSourcePath[record.ConfigSlot % SLOT_COUNT];
    char fileTime[128];
    // On failure fileTime is an empty string, so the start lines are still written, just without a
    // time.
    GetFileTimeText(path, fileTime, sizeof fileTime, 0);
    lines = MonitoringStartedOfflineLines(gConfig.BaseDirectory, gConfig.Name[channel], fileTime, path);
  } else {
    lines = MonitoringStartedLines(gConfig.BaseDirectory, gConfig.Name[channel], NowText());
  }
  WriteLogLine(channel, lines.c_str());
}

// The voices are made once, for the first channel that needs them.
bool gVoicesLoaded;

void SetUpChannelSounds(int channel) {
  const MonitorSettings& monitor = gMonitorSettings[channel];
  if (monitor.Mode != 0) SetUpAcousticMonitor(channel);
  // Only bit 0 of SayFrequency asks for voices. gVoicesLoaded is not reset at a stop, so later
  // runs use the loaded ones.
  if (((monitor.SayFrequency & 1) || monitor.SayStartStop || monitor.SayOverload) && !gVoicesLoaded) {
    LoadVoiceMessages();
    gVoicesLoaded = true;
  }
}

// Closes the channel's recording, if one is open, with its LOG line.
void CloseOpenRecording(int channel) {
  ChannelState& state = gChannels[channel];
  if (!state.RecordingOpen) return;
  // Cleared before the file is closed, so code reached from CloseWavFile sees no open recording
  // and a second call does nothing.
  state.RecordingOpen = 0;
  CloseWavFile(channel, 1);
  LogRecordingDuration(channel);
}

}  // namespace

int StartMonitoring(HWND window) {
  if (gMonitoring) return 1;
  // Set this early because StopMonitoring does its clean-up only while the flag is set, and the
  // failure paths below depend on that.
  gMonitoring = 1;
  ResetRoadReports();
  SetActiveChannelsPaused(gPaused);
  gDisplayFrozen = 0;
  gOverloadPending = 0;
  gWindowNotices.MonitoringChanged(window);
  InitControlOutputMasks();
  // No device is open at this point, so taking the flag back is enough.
  if (!AllocateAnalysisBuffer()) {
    ShowOutOfMemory(window);
    gMonitoring = 0;
    return 0;
  }
  // With every input slot set to NO_OUTPUT, IsWavFileWithoutOutput becomes true for all WAV-file
  // inputs. The change is made in gConfig itself and outlasts the run.
  if (!HasWaveOutDevice())
    for (int slot = 0; slot < INPUT_SLOTS; ++slot) gConfig.OutType[slot] = NO_OUTPUT;
  CreateDataFolders(0);
  for (int device = 0; device < gDeviceCount; ++device) {
    const DeviceState& record = gDevices[device];
    if (!StartInputDevice(window, device)) {
      // A device that never started gets no LOG lines: it is closed on its own, and the stop
      // answers the start lines of those prepared before it.
      CloseInputDevice(window, device);
      // Limits the clean-up to the devices already prepared: if device 2 fails, the count becomes
      // 2 and the stop handles 0 and 1.
      gDeviceCount = device;
      StopMonitoring(window, 0);
      return 0;
    }
    if (!gPaused)
      for (int i = 0; i < CountDecidingChannels(record); ++i) WriteStartLines(device, record.ChannelList[i]);
    for (int i = 0; i < CountAssignedChannels(record); ++i) SetUpChannelSounds(record.ChannelList[i]);
    gDevices[device].SampleCount = 0;
  }
  // A separate pass, so no input runs until all are prepared. A failure here stops every device,
  // as all of them have had their start lines.
  for (int device = 0; device < gDeviceCount; ++device) {
    if (!StartWaveIn(window, device)) {
      StopMonitoring(window, 0);
      return 0;
    }
  }
  gWindowNotices.RecordButtonChanged(window, 1);
  TriggerSourceEntry(TRIGGER_INTERVAL_TIMER) = 0;
  gIntervalDue = gRoadHooks.NowSeconds() + 1;
  CopyText(gSessionText, sizeof gSessionText, NowText().c_str());
  return 1;
}

void StopMonitoring(HWND window, int diskFull) {
  if (gMonitoring) {
    // Cleared first, so a stop called again while the devices close skips this block and writes no
    // second set of lines.
    gMonitoring = 0;
    for (int device = 0; device < gDeviceCount; ++device) {
      CloseInputDevice(window, device);
      const DeviceState& record = gDevices[device];
      for (int i = 0; i < CountDecidingChannels(record); ++i) {
        const int channel = record.ChannelList[i];
        // Comes before the stop line because the duration may have to continue the recording's own
        // LOG line.
        CloseOpenRecording(channel);
        // While paused, the LOG already ends with the pause line, or has no start line if the run
        // began paused.
        if (!gPaused) WriteLogLine(channel, MonitoringStoppedLine(NowText(), diskFull != 0).c_str());
      }
      for (int i = 0; i < CountAssignedChannels(record); ++i)
        if (gMonitorSettings[record.ChannelList[i]].Mode != 0) FinishAcousticMonitor(record.ChannelList[i]);
    }
  }
  gWindowNotices.RecordButtonChanged(window, 0);
  if (gResetButtonsOnStop) gWindowNotices.ButtonsReleased(window);
  gWindowNotices.MonitoringChanged(window);
}

// Open recordings are closed on a pause and on a resume alike. Outside a run no lines are written,
// but the new state is kept and StartMonitoring applies it.
void TogglePauseMonitoring(HWND window) {
  gPaused = !gPaused;
  for (int device = 0; device < gDeviceCount; ++device) {
    const DeviceState& record = gDevices[device];
    for (int i = 0; i < CountDecidingChannels(record); ++i) {
      const int channel = record.ChannelList[i];
      CloseOpenRecording(channel);
      if (!gMonitoring) continue;
      if (gPaused)
        WriteLogLine(channel, MonitoringPausedLine(NowText()).c_str());
      else
        WriteLogLine(channel, MonitoringStartedLines(gConfig.BaseDirectory, gConfig.Name[channel], NowText()).c_str());
    }
  }
  SetActiveChannelsPaused(gPaused);
  gWindowNotices.PauseButtonChanged(window, gPaused ? 1 : 0);
}

int GetFileTimeText(const char* path, char* text, size_t size, int64_t offset) {
  if (size > 0) text[0] = 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  ULARGE_INTEGER time;
  time.LowPart = data.ftCreationTime.dwLowDateTime;
  time.HighPart = data.ftCreationTime.dwHighDateTime;
  // A sum of zero marks the creation time as unusable, and the last write time takes its place.
  if (time.QuadPart + offset == 0) {
    time.LowPart = data.ftLastWriteTime.dwLowDateTime;
    time.HighPart = data.ftLastWriteTime.dwHighDateTime;
  }
  // The offset is in FILETIME units of 100 ns, so 10000000 moves the time by one second.
  time.QuadPart += offset;
  FILETIME universal{time.LowPart, time.HighPart}, local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&universal, &local) || !FileTimeToSystemTime(&local, &parts)) return 0;
  // Empty from the start, so a failed format call leaves its part blank.
  char date[64] = "", clock[64] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock, sizeof clock);
  // Tenths are cut, not rounded: 780 ms gives .7. A text longer than size is shortened and still
  // terminated.
  std::snprintf(text, size, "%s %s.%d", date, clock, parts.wMilliseconds / 100);
  return 1;
}
