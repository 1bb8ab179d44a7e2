/*
 * Sizes, allocates and frees the one shared write buffer from the configuration and device records
 * as they stand at the call.
 */
#include "engine/analysis_buffer.h"

#include <cstdlib>

#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

AnalysisBuffer gAnalysisBuffer;

int64_t ComputeAnalysisBufferBytes() {
  float seconds = 0;
  int32_t rate = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    if (gConfig.Pretrigger[c] > seconds) seconds = gConfig.Pretrigger[c];
    const MonitorEntry& monitor = gMonitorSettings.Channel[c];
    if (monitor.Mode != 0 && monitor.Delay > seconds) seconds = monitor.Delay;
    // Rate and seconds peak independently: 2 s on a 48000 Hz channel and 0.5 s on a 96000 Hz one
    // give 192000 lead-in frames.
    uint8_t slot = gConfig.DeviceSlot[c];
    if (slot < SLOT_COUNT && gConfig.SampleRate[slot] > rate) rate = gConfig.SampleRate[slot];
  }
  int64_t block = 0;
  int bytes = 0;
  for (int d = 0; d < gDeviceCount && d < DEVICE_STATE_COUNT; ++d) {
    const DeviceState& device = gDeviceStates[d];
    if (device.BufferBytes > block) block = device.BufferBytes;
    if (device.BytesPerSample > bytes) bytes = device.BytesPerSample;
  }
  float leadFrames = static_cast<float>(rate) * seconds;
  return block + static_cast<int64_t>(leadFrames) * bytes;
}

void FreeAnalysisBuffer() {
  std::free(gAnalysisBuffer.Data);
  // Cleared so that a repeated call frees null, which does nothing.
  gAnalysisBuffer.Data = nullptr;
  gAnalysisBuffer.Size = 0;
}

int AllocateAnalysisBuffer() {
  FreeAnalysisBuffer();
  int64_t size = ComputeAnalysisBufferBytes();
  // With no devices and no lead-in the size is 0, for which malloc may return null and look like a
  // failure.
  if (size < 1) size = 1;
  void* data = std::malloc(static_cast<size_t>(size));
  if (!data) return 0;
  gAnalysisBuffer.Data = static_cast<uint8_t*>(data);
  gAnalysisBuffer.Size = size;
  return 1;
}
