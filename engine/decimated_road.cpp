// The virtual device behind a decimator: each complete block it gains takes the whole road of
// an input block.
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/decimator.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/input_filter.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "settings/settings_blocks.h"

// Runs the decimator on the physical device's current block, then takes the virtual device through
// filter, recordings, processing and monitors once per complete block waiting in its ring.
// BlockData is the read position and moves on only after a block's whole road; a remainder shorter
// than a block waits for the next call.
void ProcessDecimatedDevice(HWND window, int device) {
  if (!gMonitoring || device < 0 || device + 1 >= gDeviceCount) return;
  const int virtualDevice = device + 1;
  DeviceState& v = gDeviceStates[virtualDevice];
  DecimateBlock(device);
  if (v.BufferBytes <= 0 || v.ChannelCount <= 0 || !v.RingStart) return;
  int64_t available = DecimatedBytesAvailable(virtualDevice);
  while (available >= v.BufferBytes) {
    AddDeviceSampleCount(virtualDevice, static_cast<uint64_t>(v.BufferBytes) / v.ChannelCount / 2);
    uint32_t overload = 0;
    if (v.HighPassOn || v.CustomFilterOn) overload = ApplyInputFilter(virtualDevice);
    WriteBlockToOpenRecordings(virtualDevice);
    if (gRingFlags & 1) WriteRingBufferFile(virtualDevice);
    ProcessBlockUnderLock(window, virtualDevice, overload);
    // Processing may have ended monitoring: leave before the ring pointers of v are used again.
    if (!gMonitoring) return;
    FeedAcousticMonitors(virtualDevice);
    v.BlockData += v.BufferBytes;
    if (v.BlockData >= v.RingEnd) v.BlockData = v.RingStart;
    v.DecimatedBlockOffset += v.BufferBytes;
    if (v.DecimatedBlockOffset >= v.RingBytes) v.DecimatedBlockOffset = 0;
    // Counted down locally: with 10000 bytes waiting and 4096-byte blocks, two blocks run and 1808
    // bytes stay.
    available -= v.BufferBytes;
    gPlatformHooks.CopyDisplayToWindow(window, 0);
  }
}
