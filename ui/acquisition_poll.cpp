// Timer 2: NI-DAQmx inputs and WAV file inputs that play through the playback loop-back.
#include <cstdio>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "common/message_pump.h"
#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/monitoring_state.h"
#include "engine/ring_file.h"
#include "engine/wav_recording.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"
#include "ui/timers.h"

namespace {


bool IsPollOpen() { return gMonitoring && !gSkipInputBlocks; }

bool IsCallStatisticsOn() {
  return (gCallSettings.Flags & CallFlags::CLASSIFY) &&
         (gCallSettings.Flags & CallFlags::MEASUREMENTS_ON);
}

uint64_t FramesPerBuffer(const DeviceState& state) {
  int divisor = state.ChannelCount * (state.BytesPerSample ? state.BytesPerSample : 1);
  return divisor ? static_cast<uint64_t>(state.BufferBytes) / divisor : 0;
}

// One tick works through every block that waits, but a file input (which always has another
// block) and re-reads of a board whose ring was full only for this long, so that the window
// keeps answering between ticks.
constexpr uint64_t TICK_WORK_LIMIT_MS = 40;

// A block ended the loop of its tick: monitoring stopped or a stop waits.
bool IsLoopOver() { return !IsPollOpen() || IsStopMonitoringRequested(); }

// One block of the file: false when monitoring ended meanwhile or the file is done.
bool RunFileInputBlock(HWND window, int device) {
  DeviceState& state = gDeviceStates[device];
  AddDeviceSampleCount(device, FramesPerBuffer(state));
  state.BlockData = state.NextBufferPos;
  RefillPlaybackBuffer(window, static_cast<uint8_t>(device), 0, nullptr, nullptr, nullptr,
                       nullptr);
  // The refill that finds the file ended closes it and fills no block: the ring there holds
  // old samples. Monitoring stops (or has stopped) then.
  if (!gMonitoring || !state.SourceFile) return false;
  uint32_t overload = FilterAndDecimateBlock(window, device);
  // Here block processing sees the block first; only recordings that were open already get it
  // written, one opened now has it in its pre-trigger part.
  int count = CountRecordingChannels(device);
  bool wasOpen[CHANNEL_COUNT] = {};
  for (int i = 0; i < count; ++i)
    if (state.ChannelList[i] < CHANNEL_COUNT)
      wasOpen[i] = gChannelStates[state.ChannelList[i]].RecordingOpen != 0;
  if (!gMonitoring) return false;
  ProcessInputBlock(window, device, overload);
  if (!gMonitoring) return false;
  for (int i = 0; i < count; ++i) {
    int channel = state.ChannelList[i];
    if (!wasOpen[i] || !gChannelStates[channel].RecordingOpen) continue;
    WriteRecordingBlock(channel);
    SplitRecordingIfDue(channel);
  }
  return true;
}

// Returns false when monitoring ended meanwhile (the loop must not touch the devices then).
bool PollFileInput(HWND window, int device) {
  // File inputs are fed no faster than the rest of the program keeps up.
  DispatchWaitingMessages();
  if (!IsPollOpen()) return false;
  DeviceState& state = gDeviceStates[device];
  if (IsCallStatisticsOn() && state.ChannelList[0] < CHANNEL_COUNT)
    WriteChangedCallStatistics(state.ChannelList[0]);
  uint64_t start = GetTickCount64();
  while (IsBlockProcessingCaughtUp(state)) {
    if (!RunFileInputBlock(window, device) || IsLoopOver()) return false;
    if (GetTickCount64() - start >= TICK_WORK_LIMIT_MS) break;
  }
  return true;
}

// The road of one NI-DAQmx block, in the order of the sound-card road; false when the loop of
// the tick must end.
bool RunNiDaqmxBlock(HWND window, int device) {
  uint32_t overload = FilterAndDecimateBlock(window, device);
  WriteBlockToOpenRecordings(device);
  if (gRingFlags & 1) WriteRingBufferFile(device);
  ProcessInputBlock(window, device, overload);
  if (!gMonitoring) return false;
  FeedAcousticMonitors(device);
  return !IsLoopOver();
}

// Every block that waits: a tick that took only one would fall behind a board whose buffer is
// shorter than the tick, and the driver would overwrite what was not read. A failed read is
// restarted after the blocks read before it.
bool PollNiDaqmxInput(HWND window, int device) {
  uint64_t start = GetTickCount64();
  while (true) {
    NiDaqmxReadResult read = ReadNiDaqmxDevice(window, device);
    bool ringWasFull = IsNiDaqmxRingFull(device);
    if (read != NIDAQMX_READ_STOPPED)
      while (TakeNiDaqmxBlock(device))
        if (!RunNiDaqmxBlock(window, device)) return false;
    if (read == NIDAQMX_READ_FAILED && RestartNiDaqmxInput(window, device)) return true;
    if (read != NIDAQMX_READ_OK) {
      // Monitoring is stopped already and the error logged (and its box queued).
      ClearDeferredDeviceBlocks();
      return false;
    }
    // A full ring left samples in the driver: read them now that the blocks made room.
    if (!ringWasFull || GetTickCount64() - start >= TICK_WORK_LIMIT_MS) return true;
  }
}

bool IsLoopbackFileInput(const DeviceState& state) {
  return (state.DeviceType == WAV_FILE || state.DeviceType == WAV_FILE_FOLDER) &&
         state.ConfigSlot < SLOT_COUNT && gConfig.OutType[state.ConfigSlot] == PLAYBACK;
}

}  // namespace

void PollAcquisitionInputs(HWND window) {
  if (!IsPollOpen()) return;
  EnterAcquisitionPoll();
  for (int device = 0; device < gDeviceCount && device < DEVICE_STATE_COUNT; ++device) {
    if (!IsPollOpen()) break;
    const DeviceState& state = gDeviceStates[device];
    bool file = IsLoopbackFileInput(state);
    if (!file && state.DeviceType != NI_DAQMX) continue;
    // A nested tick of this timer must not feed the same device again.
    if (!EnterDeviceBlockRoad(device)) continue;
    bool goOn = file ? PollFileInput(window, device) : PollNiDaqmxInput(window, device);
    LeaveDeviceBlockRoad(device);
    if (!goOn) break;
  }
  LeaveAcquisitionPoll();
  RunActionsAfterBlocks(window);
}
