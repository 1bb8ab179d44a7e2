/*
 * Holds the engine's shared channel and device state and translates between channels, device list
 * positions and channel indices within a device's frame.
 */
#include "engine/channel_state.h"
#include "engine/device_state.h"

ChannelState gChannelStates[CHANNEL_COUNT];
DeviceState gDeviceStates[DEVICE_STATE_COUNT];
int32_t gDeviceCount = 0;
int32_t gInputDeviceCount = 0;

void AddDeviceSampleCount(int device, uint64_t frames) { gDeviceStates[device].SampleCount += frames; }

int DeviceFrameChannel(const DeviceState& d, int listPosition, const Configuration& config) {
  if (listPosition < 0 || listPosition >= d.AssignedCount || listPosition >= CHANNEL_COUNT) return -1;
  const int channel = d.ChannelList[listPosition];
  if (channel >= CHANNEL_COUNT) return -1;
  const int input = config.DeviceChannel[channel];
  // Other device types use the configured input number itself as the index.
  if (d.DeviceType != NI_DAQMX) return input < d.ChannelCount ? input : -1;
  if (listPosition < d.ChannelCount) return listPosition;
  // Positions past ChannelCount reuse an earlier one with the same input: ChannelCount 2, list {0,
  // 1, 2}, inputs {5, 7, 5} turn position 2 into 0.
  for (int j = 0; j < d.ChannelCount && j < CHANNEL_COUNT; ++j)
    if (d.ChannelList[j] < CHANNEL_COUNT && config.DeviceChannel[d.ChannelList[j]] == input)
      return j;
  return -1;
}

int ChannelListPosition(const DeviceState& d, int channel) {
  // A channel listed twice yields its first position.
  for (int k = 0; k < d.AssignedCount && k < CHANNEL_COUNT; ++k)
    if (d.ChannelList[k] == channel) return k;
  return -1;
}
