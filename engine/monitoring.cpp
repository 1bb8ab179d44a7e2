#include "engine/monitoring.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "settings/call_settings.h"
#include "common/file_edit.h"
#include "common/file_times.h"
#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/paths.h"
#include "common/program_names.h"
#include "common/text.h"
#include "common/ui_hooks.h"
#include "common/time_stamps.h"
#include "engine/analysis_buffer.h"
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/call_flags.h"
#include "engine/channel_state.h"
#include "engine/control_output.h"
#include "engine/decimator.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/fft.h"
#include "engine/input_filter.h"
#include "engine/log_file.h"
#include "engine/log_file_windows.h"
#include "engine/platform_hooks.h"
#include "engine/processing_checks.h"
#include "engine/wav_reading.h"
#include "engine/wav_recording.h"
#include "settings/channel_list.h"
#include "settings/config_file_windows.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/loose_settings.h"
#include "engine/run_folders.h"
#include "settings/settings_blocks.h"
#include "engine/voice_messages_windows.h"
#include "engine/recording_tools_windows.h"
#include "engine/acoustic_monitor_windows.h"
#include "engine/monitoring_state.h"
#include "engine/unattended_reports.h"

namespace {

constexpr char ENGINE_CAPTION[] = "Quorvel TOLVANE";
constexpr int START_BUTTON = 1;
constexpr int PAUSE_BUTTON = 3;
constexpr int PAUSE_MENU_ITEM = 101;
constexpr uint32_t CALL_MEASUREMENT_ON = 0x200000;
constexpr int SOURCE_INDEX_PERMANENT = 23;  // trigger source 24 "permanent (unlimited)"
constexpr int BASE_DIRECTORY_MISSING_TEXT = 93;
constexpr int DEVICE_PATH_SIZE = 2048;
constexpr char RAT_BATCH_NOT_ASKED[] =
    "The rat/mice batch dialog was not shown (unattended start): the run keeps the animal IDs of the last batch.";

bool CallMeasurementOn() { return (static_cast<uint32_t>(gCallSettingsFlags) & CALL_MEASUREMENT_ON) != 0; }
bool CallFlagsSet(uint32_t bits) { return (static_cast<uint32_t>(gCallSettingsFlags) & bits) == bits; }
bool CallFlags2Set(uint32_t bits) { return (static_cast<uint32_t>(gCallSettings.Flags2) & bits) == bits; }

bool IsFileInput(uint8_t type) { return type == WAV_FILE || type == WAV_FILE_FOLDER; }

void ShowEngineMessage(HWND window, const char* text, UINT type) {
  if (!ReportInsideUnattendedStart(text)) MessageBoxA(window, text, ENGINE_CAPTION, type);
}

void DrawButton(HWND window, int id, int down) {
  gMainButtons[id - 1].Down = down;
  gUiHooks.DrawMainButton(window, id);
}

}  // namespace

// Step 3 of the start: the subfolder and track numbers of the run. 0 when the rat/mice batch
// dialog was cancelled (the numbers are then as before). A start nobody attends asks for no
// animals: the run goes on with those of the last batch.
int PrepareRunNumbering(HWND window) {
  FileNameSettings& naming = gFileNameSettings;
  const int32_t savedSubfolder = naming.subfoldernumber;
  const int32_t savedBase = gRatBatchBase;
  auto nextSubfolder = [&naming] {
    if (naming.subfoldernumber < INT32_MAX) naming.subfoldernumber += 1;
    if (naming.resettrackfornewsubfolder)
      for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.FileNumber[c] = 0;
  };
  if (!naming.ratbatchmode) {
    if (naming.subfolders) nextSubfolder();
    return 1;
  }
  if (naming.incsubfolderno && naming.subfolders) nextSubfolder();
  if (NoteInsideUnattendedStart(RAT_BATCH_NOT_ASKED)) return 1;
  // A dialog that could not be shown (-1) does not start either.
  if (gPlatformHooks.RunRatMiceBatchDialog(window, CountActiveChannels()) <= 0) {
    naming.subfoldernumber = savedSubfolder;
    gRatBatchBase = savedBase;
    return 0;
  }
  return 1;
}

namespace {

// "ConfigurationHistory\YYYYMMDD hhmmss\" below the run's data folder gets a copy of the
// configuration file as it was saved at the start.
void CopyConfigurationToHistory(HWND window) {
  SaveConfiguration(window);
  char folder[DEVICE_PATH_SIZE];
  std::snprintf(folder, sizeof folder, "%s", gConfig.BaseDirectory);
  AppendSubfolderName(folder);
  const size_t used = std::strlen(folder);
  const CalendarTime now = ReadLocalTime();
  std::snprintf(folder + used, sizeof folder - used, "ConfigurationHistory\\%04d%02d%02d %02d%02d%02d\\", now.Year,
                now.Month, now.Day, now.Hour, now.Minute, now.Second);
  // Every level from the drive on; existing ones are fine.
  for (char* p = std::strchr(folder, '\\'); p; p = std::strchr(p + 1, '\\')) {
    *p = '\0';
    CreateDirectoryA(folder, nullptr);
    *p = '\\';
  }
  char target[DEVICE_PATH_SIZE];
  std::snprintf(target, sizeof target, "%s%s", folder, gConfigPath + GetFileNameOffset(gConfigPath));
  CopyFileContents(gConfigPath, target);
}

// Steps 10.2 and 10.3 for the channels of one device.
void PrepareDeviceChannels(int device) {
  const DeviceState& state = gDeviceStates[device];
  if (!gPaused) {
    for (int i = 0; i < CountLoggedChannels(device); ++i) {
      const int channel = state.ChannelList[i];
      char folder[FILE_NAME_PATH_SIZE];
      BuildWavFileName(channel, folder);
      folder[FindLastBackslash(folder)] = '\0';
      char fileTime[LOG_LINE_SIZE] = "";
      if (IsFileInput(state.DeviceType) && state.ConfigSlot < SLOT_COUNT)
        GetFileTimeText(gConfig.WavSourcePath[state.ConfigSlot], fileTime, sizeof fileTime, 0);
      char line[LOG_LINE_SIZE];
      FormatMonitoringStartedLine(device, channel, fileTime, line);
      WriteMonitoringStartedLines(channel, folder, line);
    }
  }
  for (int i = 0; i < state.AssignedCount && i < CHANNEL_COUNT; ++i) {
    const int channel = state.ChannelList[i];
    const MonitorEntry& monitor = gMonitorSettings.Channel[channel];
    if ((monitor.SayFrequency & 1) || monitor.TimeExpansion || monitor.SayStartStop || monitor.SayOverload)
      LoadVoiceMessages();
    FormatLocalDateTime(gRunStartTexts[channel], 1);
  }
}

// Closes the recording of a channel that the run leaves (pause, stop).
void CloseChannelRecording(int channel) {
  ChannelState& state = gChannelStates[channel];
  if (!state.RecordingOpen) return;
  state.RecordingOpen = 0;
  CloseWavFile(channel, 1);
  LogRecordingDuration(channel, 1);
}

}  // namespace

void CloseDeviceRecordings(int device) {
  if (device < 0 || device >= DEVICE_STATE_COUNT) return;
  for (int i = 0; i < CountLoggedChannels(device); ++i)
    CloseChannelRecording(gDeviceStates[device].ChannelList[i]);
}

namespace {

// Steps 2 and 3 of the stop that also run while monitoring is off.
void FinishCallMeasurementRun() {
  if (!CallMeasurementOn()) return;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    gPlatformHooks.ReleaseCallTraceBuffers(c);
    if (CallFlagsSet(CALL_MEASUREMENT_ON | CallFlags::GROUPS)) gCallMeasurements[c].GroupNumber += 1;
    if (CallFlagsSet(CALL_MEASUREMENT_ON | CallFlags::GROUPS | CallFlags::CLASSIFY)) gPlatformHooks.CloseCallGroup(c);
    // The timers write changed counts only while monitoring runs; the last ones go now.
    if (CallFlagsSet(CALL_MEASUREMENT_ON | CallFlags::CLASSIFY)) gPlatformHooks.WriteChangedCallStatistics(c);
  }
}

// What a start that fails after the display set-up undoes: the display, control outputs and
// the write buffer (the devices are closed by StopMonitoring).
void AbandonStart(HWND window) {
  gMonitoring = 0;
  StopControlOutputs();
  FreeAnalysisBuffer();
  gPlatformHooks.SetUpMonitorDisplay(window, 0);
}

// Steps 9: the data folders, or the default data folder when the base directory cannot be
// made. 0 when neither can be had.
int PrepareDataFolders(HWND window) {
  if (CreateDataFolders(window, &gConfig, 0)) return 1;
  if (!SwitchBaseDirectoryToDefault(window, gConfig)) {
    char text[PATH_TEXT_SIZE + 512];
    if (LoadStringA(gInstance, BASE_DIRECTORY_MISSING_TEXT, text, 512) <= 0)
      std::snprintf(text, sizeof text, "%s",
                    "The base directory cannot be created! Enter a valid Base directory path on the "
                    "Configuration dialog box.");
    // A folder that exists but is too long, or a name outside the code page, is named as such.
    char cause[PATH_TEXT_SIZE + 256];
    DescribeUnusableFolder(gConfig.BaseDirectory, cause, sizeof cause);
    if (cause[0]) std::snprintf(text, sizeof text, "%s", cause);
    ShowEngineMessage(window, text, MB_OK);
    return 0;
  }
  CreateDataFolders(window, &gConfig, 0);
  if (!gStatusEnabled) {
    gStatusEnabled = 1;
    gPlatformHooks.ShowStatusWindow(window);
  }
  gPlatformHooks.AddStatusAlert("HDD");
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    WriteBaseDirectorySwitchedLines(c);
    OpenChannelLogFile(c);
  }
  return 1;
}

// Steps 17 to 19: the run's modeless windows.
void OpenRunWindows(HWND window) {
  gPlatformHooks.OpenCallWindows(window);
}

// Steps 21 and 22, which every start reaches.
void FinishStart() {
  if (gDeviceCount > 0 && gDeviceStates[0].DeviceType == WAV_FILE_FOLDER && CallMeasurementOn()) {
    const uint8_t slot = gDeviceStates[0].ConfigSlot;
    const char* folder = slot < SLOT_COUNT ? gConfig.WavSourcePath[slot] : "";
    if (gDetectedCallsReady == 1) gPlatformHooks.AppendCallLogEntry(0, folder);
    if (CallFlags2Set(0x40)) {
      char before[CALL_STATISTICS_DATE_SIZE];
      std::memcpy(before, gCallStatisticsDate, sizeof before);
      SetCallStatisticsDate(gRunStartTexts[0]);
      if (std::memcmp(before, gCallStatisticsDate, sizeof before) != 0)
        gPlatformHooks.ClearCallStatisticsColumn(0, 1);
    }
  }
  gPlatformHooks.StartRouteLog(gConfig.BaseDirectory);
  if (gDailyAlarm.TestSignal_autorun) gAlarmRunRequested = 1;
}

// A WAV file input that cannot be read is refused before the run writes anything: one
// message, and no LOG lines of a run that never ran. 0 after the message.
int CheckWavFileInputs(HWND window) {
  for (int d = 0; d < gDeviceCount; ++d) {
    const DeviceState& state = gDeviceStates[d];
    if (state.DeviceType != WAV_FILE || state.ConfigSlot >= SLOT_COUNT) continue;
    char text[DEVICE_PATH_SIZE + 256];
    if (CheckWavInputFile(gConfig.WavSourcePath[state.ConfigSlot], text, sizeof text)) continue;
    if (ReportInsideUnattendedStart(text)) return 0;
    if (IsAnyBlockRoadActive())
      QueueMessageBox(text, MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    else
      gPlatformHooks.ShowMessageBox(window, text, MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return 1;
}

// Steps 10 to 13: every device opened, then started. 0 after the failing device's message;
// the caller stops monitoring.
int StartDevices(HWND window) {
  for (int d = 1; d < gDeviceCount; ++d) {
    char text[256];
    if (gDeviceStates[d].DeviceType != DECIMATED || CheckDecimationSource(d - 1, text, sizeof text)) continue;
    if (ReportInsideUnattendedStart(text)) return 0;
    if (IsAnyBlockRoadActive())
      QueueMessageBox(text, MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
    else
      ShowEngineMessage(window, text, MB_OK | MB_ICONWARNING);
    return 0;
  }
  for (int d = 0; d < gDeviceCount; ++d) {
    DeviceState& state = gDeviceStates[d];
    if (state.HighPassOn) SetUpHighPassFilter(d);
    if (state.CustomFilterOn) SetUpCustomFilter(d);
    PrepareDeviceChannels(d);
    if (!StartInputDevice(window, d)) return 0;
    // The monitor reads the opened device's ring (the heterodyne also the second ring behind it).
    for (int i = 0; i < state.AssignedCount && i < CHANNEL_COUNT; ++i)
      if (gMonitorSettings.Channel[state.ChannelList[i]].Mode != 0) SetUpAcousticMonitor(state.ChannelList[i]);
    char message[512];
    if (!CheckDeviceProcessingValues(d, gConfig, message, sizeof message)) {
      ShowEngineMessage(window, message, MB_OK | MB_ICONWARNING);
      return 0;
    }
    if (gConfig.SpectrumDisplay)
      for (int i = 0; i < state.AssignedCount && i < CHANNEL_COUNT; ++i) AllocateSpectrumAverage(state.ChannelList[i]);
    state.SampleCount = 0;
    state.FirstFrameAfterGap = 0;
  }
  // One copy per start, not one per device: the copies would share one folder and name.
  if (gSaveConfigOnStart && gDeviceCount > 0) CopyConfigurationToHistory(window);
  gControlOutputState = 0;
  gControlOutputPrevious = 0;
  for (int d = 0; d < gDeviceCount; ++d)
    if (!StartWaveIn(window, d)) return 0;
  for (int d = 0; d < gDeviceCount; ++d) {
    gDeviceStates[d].DecimationTaps = 0;
    if (gDeviceStates[d].DeviceType == DECIMATED && d > 0) {
      const DeviceState& source = gDeviceStates[d - 1];
      const int32_t rate = gConfig.SampleRate[gDeviceStates[d].ConfigSlot % SLOT_COUNT];
      if (rate > 0) SetUpDecimationFilter(d - 1, gConfig.SampleRate[source.ConfigSlot % SLOT_COUNT] / rate);
    }
  }
  return 1;
}

}  // namespace

namespace {

int gStartDepth;

int RunStart(HWND window) {
  if (gMonitoring) {
    FinishStart();
    return 1;
  }
  char message[512];
  if (!CheckProcessingSettings(gConfig, message, sizeof message)) {
    ShowEngineMessage(window, message, MB_OK | MB_ICONWARNING);
    return 0;
  }
  gWatchdogTicks = 0;
  gTriggerSeen = 0;
  gRunTriggered = 0;
  if (CallMeasurementOn())
    for (int c = 0; c < CHANNEL_COUNT; ++c)
      if (gConfig.Active[c]) gPlatformHooks.ResetCallMeasurement(c);
  if (!PrepareRunNumbering(window)) return 0;
  // Each run gets call files of its own number.
  if (CallMeasurementOn() && CallFlags2Set(CallFlags2::LOG_PER_SESSION))
    for (int c = 0; c < CHANNEL_COUNT; ++c)
      if (gConfig.Active[c]) gCallMeasurements[c].LogFileNumber += 1;

  gMonitoring = 1;
  SetActiveChannelsPaused(gPaused);
  gDisplayFrozen = 0;
  gOverloadSoundPending = 0;
  if (!gPlatformHooks.SetUpMonitorDisplay(window, 0)) {
    gMonitoring = 0;
    return 0;
  }
  if (!CheckWavFileInputs(window)) {
    gMonitoring = 0;
    gPlatformHooks.SetUpMonitorDisplay(window, 0);
    return 0;
  }
  gPlatformHooks.StartControlOutputTask();
  if (!AllocateAnalysisBuffer()) {
    ShowOutOfMemoryError(window);
    AbandonStart(window);
    return 0;
  }
  if (!PrepareDataFolders(window)) {
    AbandonStart(window);
    return 0;
  }
  if (!StartDevices(window)) {
    StopMonitoring(window, 0);
    FreeAnalysisBuffer();
    return 0;
  }
  WriteQueuedLogNotes();
  if (gFileNameSettings.reset > 1 && gFileNameSettings.time == 0) gFileNameSettings.reset = 1;
  gSkipInputBlocks = 0;
  DrawButton(window, START_BUTTON, 1);
  TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER) = 0;
  // The permanent sources are on for the whole run; the limited one goes off when its run
  // time ends.
  TriggerSourceEntry(SOURCE_INDEX_PERMANENT) = 1;
  TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) = 1;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  gIntervalDeadline = now + 1;
  gRunTimes.IntervalStartTime = now;
  OpenRunWindows(window);
  FinishStart();
  return 1;
}

}  // namespace

int StartMonitoring(HWND window) {
  ++gStartDepth;
  int started = RunStart(window);
  --gStartDepth;
  // A stop asked for under the start's dialogs waited for its end: the run is whole now, so
  // the stop closes everything it opened.
  if (!IsMonitoringStarting() && !IsAnyBlockRoadActive() && IsStopMonitoringRequested()) {
    const int request = TakeStopMonitoringRequest();
    if (gMonitoring) {
      StopMonitoring(window, request == 2);
      ClearDeferredDeviceBlocks();
      started = 0;
    }
  }
  return started;
}

bool IsMonitoringStarting() { return gStartDepth > 0; }

void StopMonitoring(HWND window, int diskFull) {
  if (gMonitoring) {
    gMonitoring = 0;
    for (int d = 0; d < gDeviceCount; ++d) {
      DeviceState& state = gDeviceStates[d];
      CloseInputDevice(window, d);
      for (int i = 0; i < CountLoggedChannels(d); ++i) {
        const int channel = state.ChannelList[i];
        CloseChannelRecording(channel);
        if (!gPaused) WriteLogEvent(channel, diskFull ? " Monitoring_stopped_(disk_full)" : " Monitoring_stopped");
      }
      for (int i = 0; i < state.AssignedCount && i < CHANNEL_COUNT; ++i) {
        const int channel = state.ChannelList[i];
        if (gMonitorSettings.Channel[channel].Mode != 0) CloseAcousticMonitor(channel);
        if (gConfig.SpectrumDisplay) FreeSpectrumAverage(channel);
      }
      if (state.HighPassOn) FreeInputFilter(d);
      if (state.CustomFilterOn) FreeInputFilter(d);
      if (state.DecimationTaps != 0) FreeDecimationFilter(d);
    }
  }
  FinishCallMeasurementRun();
  DrawButton(window, START_BUTTON, 0);
  if (gResetButtons) ResetButtonStates(window);
  gPlatformHooks.AppendRouteLog(gGpsSettings.RouteLogFormat, 2);
  gPlatformHooks.SetUpMonitorDisplay(window, 0);
}

void TogglePauseMonitoring(HWND window) {
  gPaused = !gPaused;
  for (int d = 0; d < gDeviceCount; ++d) {
    for (int i = 0; i < CountLoggedChannels(d); ++i) {
      const int channel = gDeviceStates[d].ChannelList[i];
      CloseChannelRecording(channel);
      if (!gMonitoring) continue;
      if (gPaused) {
        WriteLogEvent(channel, " Monitoring_paused");
      } else {
        char line[LOG_LINE_SIZE];
        std::snprintf(line, sizeof line, "\r\n\r\n%s%s\r\n", gConfig.BaseDirectory, gConfig.Name[channel]);
        WriteLogLine(channel, line, 0);
        FormatLogStamp(line);
        std::strncat(line, " Monitoring_started", sizeof line - std::strlen(line) - 1);
        BlanksToTabs(line);
        WriteLogLine(channel, line, 0);
      }
    }
  }
  SetActiveChannelsPaused(gPaused);
  DrawButton(window, PAUSE_BUTTON, gPaused);
  CheckMenuItem(GetMenu(window), PAUSE_MENU_ITEM, MF_BYCOMMAND | (gPaused ? MF_CHECKED : MF_UNCHECKED));
}

void ResetButtonStates(HWND window) {
  // button1..3 are trigger sources 19..21 (indexes 18..20).
  for (int id = 11; id <= 13; ++id) {
    TriggerSourceEntry(id - 11 + 18) = 0;
    DrawButton(window, id, 0);
  }
  for (int id = 18; id <= MAIN_BUTTON_COUNT; ++id) {
    if (id - 18 < CHANNEL_COUNT) ChannelButtonEntry(id - 18) = 0;
    DrawButton(window, id, 0);
  }
}

int StopMonitoringAtTimerEnd() {
  // Under the start's dialogs the limited trigger has not started yet.
  if (IsMonitoringStarting() || !IsLimitedPermanentTriggerOver()) return 0;
  StopMonitoring(gMainWindow, 0);
  if (gFileNameSettings.ratbatchmode) StartMonitoring(gMainWindow);
  return 1;
}
