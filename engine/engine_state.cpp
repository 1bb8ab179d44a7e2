#include "engine/channel_state.h"
#include "engine/device_state.h"

ChannelState gChannelStates[CHANNEL_COUNT];
DeviceState gDeviceStates[DEVICE_STATE_COUNT];
int32_t gDeviceCount = 0;
int32_t gInputDeviceCount = 0;

void AddDeviceSampleCount(int device, uint64_t frames) { gDeviceStates[device].SampleCount += frames; }
