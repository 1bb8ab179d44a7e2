/*
 * Carries each returned input buffer through its device's road and, when no road is left running,
 * does the work that had to wait. RunDeviceRoad claims the device, runs the sound-card or
 * loop-back steps on the buffer and then on those deferred meanwhile. Within these steps the block
 * is filtered before it reaches the recordings and the display processing. A decimated device also
 * drives the next device record, whose complete blocks are run from inside its own road.
 */
#include "engine/block_road.h"

#include "engine/acoustic_monitor_windows.h"
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/channel_state.h"
#include "engine/decimator.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

BlockRoadHooks gBlockRoadHooks;

// The deferral flag is cleared after the lock is left and before CopyDeferredDisplay, so the copy
// to the window never extends the time the lock is held.
void ProcessBlockUnderLock(HWND window, int device, uint32_t overload) {
  gDisplayCopyDeferred = 1;
  EnterCriticalSection(&gProcessingLock);
  ProcessInputBlock(window, static_cast<uint8_t>(device), overload);
  LeaveCriticalSection(&gProcessingLock);
  gDisplayCopyDeferred = 0;
  CopyDeferredDisplay();
}

namespace {

constexpr int HIGHEST_INPUT_DEVICE = 10;

void RunWaveInBlock(HWND window, int device, const WAVEHDR* header) {
  // TakeBlockIntoDevice divides by the channel count, so a device with zero channels must stop
  // here.
  if (gDeviceStates[device].ChannelCount == 0) return;
  uint32_t overload = TakeBlockIntoDevice(window, device, header);
  RequeueWaveInBuffer(window, device, 0);
  ProcessBlockUnderLock(window, device, overload);
  if (gMonitoring) FeedAcousticMonitors(device);
}

void RunLoopbackBlock(HWND window, int device, const WAVEHDR* header) {
  if (gDeviceStates[device].ChannelCount == 0) return;
  uint32_t overload = TakeBlockIntoDevice(window, device, header);
  gPlatformHooks.RefillPlaybackBuffer(window, static_cast<uint8_t>(device), 0);
  if (!gMonitoring) return;
  ProcessInputBlock(window, device, overload);
  if (gMonitoring) FeedAcousticMonitors(device);
}

using BlockRunner = void (*)(HWND, int, const WAVEHDR*);

// A device's block is never processed inside another block of the same device (a nested
// message loop could bring it): it waits and runs when the outer one is done.
void RunDeviceRoad(HWND window, int device, const WAVEHDR* header, BlockRunner run) {
  if (!EnterDeviceBlockRoad(device)) {
    // Only the header pointer is queued, so the buffer has to stay valid until the outer road
    // takes it.
    DeferDeviceBlock(device, const_cast<WAVEHDR*>(header));
    return;
  }
  run(window, device, header);
  // The device is still marked busy here, so blocks arriving during these runs join the same queue
  // and keep their order. The road is tested again for each one: once monitoring is off, the rest
  // are taken out without being run.
  while (void* waiting = TakeDeferredDeviceBlock(device))
    if (IsBlockRoadOpen(device)) run(window, device, static_cast<const WAVEHDR*>(waiting));
  // Must come before RunActionsAfterBlocks, which does nothing while a device is marked busy.
  LeaveDeviceBlockRoad(device);
  RunActionsAfterBlocks(window);
}

}  // namespace

bool IsBlockRoadOpen(int device) {
  return !gSkipInputBlocks && gMonitoring && device <= HIGHEST_INPUT_DEVICE &&
         device < gInputDeviceCount && device < DEVICE_STATE_COUNT;
}

uint32_t TakeBlockIntoDevice(HWND window, int device, const WAVEHDR* header) {
  DeviceState& state = gDeviceStates[device];
  // Set first, since the later steps get only the device number and find the block through its
  // state.
  state.BlockData = reinterpret_cast<uint8_t*>(header->lpData);
  // A sample size of 0 counts as 1 to keep the divisor above zero. With 8192 buffer bytes, 2
  // channels and 2 bytes per sample the divisor is 4, which adds 2048 frames.
  int divisor = state.ChannelCount * (state.BytesPerSample ? state.BytesPerSample : 1);
  AddDeviceSampleCount(device, static_cast<uint64_t>(state.BufferBytes) / divisor);
  uint32_t overload = FilterAndDecimateBlock(window, device);
  WriteBlockToOpenRecordings(device);
  if (gRingFlags & 1) WriteRingBufferFile(device);
  return overload;
}

void RunWaveInRoad(HWND window, int device, const WAVEHDR* header) {
  RunDeviceRoad(window, device, header, RunWaveInBlock);
}

void RunLoopbackRoad(HWND window, int device, const WAVEHDR* header) {
  RunDeviceRoad(window, device, header, RunLoopbackBlock);
}

int CountRecordingChannels(int device) {
  if (gMultichannelFile) return 1;
  int count = gDeviceStates[device].AssignedCount;
  // Limits the count for loops over ChannelList: -1 gives 0, and anything above CHANNEL_COUNT
  // gives CHANNEL_COUNT.
  return count < 0 ? 0 : count > CHANNEL_COUNT ? CHANNEL_COUNT : count;
}

// The returned mask covers this device alone; the virtual device gets its own from its own filter
// pass.
uint32_t FilterAndDecimateBlock(HWND window, int device) {
  DeviceState& state = gDeviceStates[device];
  uint32_t overload = 0;
  if (state.HighPassOn || state.CustomFilterOn) overload = ApplyInputFilter(device);
  if (state.Decimated) ProcessDecimatedDevice(window, device);
  return overload;
}

// The virtual device behind a decimator: each complete block it gains takes the whole road of
// an input block.
void ProcessDecimatedDevice(HWND window, int device) {
  if (!gMonitoring || device < 0 || device + 1 >= gDeviceCount) return;
  const int virtualDevice = device + 1;
  DeviceState& v = gDeviceStates[virtualDevice];
  DecimateBlock(device);
  // A block size of 0 would keep the loop below from ending, and a channel count of 0 would divide
  // by zero.
  if (v.BufferBytes <= 0 || v.ChannelCount <= 0 || !v.RingStart) return;
  int64_t available = DecimatedBytesAvailable(virtualDevice);
  // With 10000 bytes available and blocks of 4096, two blocks run and 1808 bytes stay below a full
  // block.
  while (available >= v.BufferBytes) {
    AddDeviceSampleCount(virtualDevice, static_cast<uint64_t>(v.BufferBytes) / v.ChannelCount / 2);
    uint32_t overload = 0;
    if (v.HighPassOn || v.CustomFilterOn) overload = ApplyInputFilter(virtualDevice);
    WriteBlockToOpenRecordings(virtualDevice);
    if (gRingFlags & 1) WriteRingBufferFile(virtualDevice);
    ProcessBlockUnderLock(window, virtualDevice, overload);
    if (!gMonitoring) return;
    FeedAcousticMonitors(virtualDevice);
    // Moved on only after every step has used the block; pointer and offset advance by the same
    // amount and each wraps at its end of the ring.
    v.BlockData += v.BufferBytes;
    if (v.BlockData >= v.RingEnd) v.BlockData = v.RingStart;
    v.DecimatedBlockOffset += v.BufferBytes;
    if (v.DecimatedBlockOffset >= v.RingBytes) v.DecimatedBlockOffset = 0;
    available -= v.BufferBytes;
    gPlatformHooks.CopyDisplayToWindow(window, 0);
  }
}

void WriteBlockToOpenRecordings(int device) {
  const DeviceState& state = gDeviceStates[device];
  int count = CountRecordingChannels(device);
  for (int i = 0; i < count; ++i) {
    int channel = state.ChannelList[i];
    if (channel >= CHANNEL_COUNT || !gChannelStates[channel].RecordingOpen) continue;
    WriteRecordingBlock(channel);
    // Follows the write, so the split decision already includes this block.
    SplitRecordingIfDue(channel);
  }
}

void FeedAcousticMonitors(int device) {
  const DeviceState& state = gDeviceStates[device];
  int count = state.AssignedCount > CHANNEL_COUNT ? CHANNEL_COUNT : state.AssignedCount;
  for (int i = 0; i < count; ++i) {
    int channel = state.ChannelList[i];
    if (channel < CHANNEL_COUNT && gMonitorSettings.Channel[channel].Mode != 0)
      FeedAcousticMonitor(channel, gMonitorSettings.MonitorChannelFilter);
  }
}

// Inside a road this only leaves a request; RunActionsAfterBlocks calls it again once nothing is
// active, and then the stop is carried out.
void StopMonitoringSafely(HWND window, int diskFull) {
  if (IsAnyBlockRoadActive()) {
    RequestStopMonitoring(diskFull);
    return;
  }
  StopMonitoring(window, diskFull);
  gMonitoring = 0;
  ClearDeferredDeviceBlocks();
}

void RunActionsAfterBlocks(HWND window) {
  if (IsAnyBlockRoadActive()) return;
  // Taking the request clears it even if monitoring has already ended, so it cannot stop a later
  // run.
  if (int request = TakeStopMonitoringRequest())
    if (gMonitoring) StopMonitoringSafely(window, request == 2);
  ShowQueuedMessageBoxes(window);
  if (gBlockRoadHooks.OpenDeferredDroppedFile) gBlockRoadHooks.OpenDeferredDroppedFile(window);
  if (gBlockRoadHooks.RunQueuedHandOvers) gBlockRoadHooks.RunQueuedHandOvers(window);
}
