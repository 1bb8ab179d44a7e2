/*
 * Turns a channel's ended peak into a number for the voice: the tracked bin, the FFT length and
 * the readout rate give the number, and the chosen readout joins the queue. The Speaking state in
 * gTracking is the handshake, since a 2 is used up here and one ended peak is queued at most once.
 */
#include "legacy/ui/spoken_readouts.h"

#include <string>

#include "legacy/engine/block_processing.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/voice_messages.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/display_rules.h"

int32_t GetReadoutRate(int channel) {
  const int slot = gConfig.DeviceSlot[channel] % SLOT_COUNT;
  // An actual rate of 0 or less counts as unknown. The configured rate serves last, when the
  // channel's DeviceRow is not below gDeviceCount.
  if (gConfig.ActualSampleRate[slot] > 0) return gConfig.ActualSampleRate[slot];
  const ChannelState& state = gChannels[channel];
  if (state.DeviceRow < gDeviceCount) return GetDeviceChannelRate(gDevices[state.DeviceRow]);
  return gConfig.SampleRate[slot];
}

void QueueSpokenReadouts(int device) {
  if (!gTrackFrequency || device < 0 || device >= gDeviceCount) return;
  const DeviceState& record = gDevices[device];
  for (int i = 0; i < CountAssignedChannels(record); ++i) {
    const int channel = record.ChannelList[i];
    if (channel >= CHANNEL_COUNT) continue;
    ChannelTracking& track = gTracking[channel];
    const MonitorSettings& monitor = gMonitorSettings[channel];
    if (!(monitor.SayFrequency & 1) || track.Speaking != 2) continue;
    track.Speaking = 0;
    // The overload sound of the channel goes first; this peak is not said.
    if (gOverloadPending && monitor.SayOverload) continue;
    // Mode 1 takes PeakBin and other nonzero modes LargestBin; mode 0 has returned at the top.
    const int32_t bin = gTrackFrequency == 1 ? track.PeakBin : track.LargestBin;
    const std::string number = FrequencyReadoutNumber(bin, gConfig.FftLength, GetReadoutRate(channel));
    SpokenReadout readout;
    if (ChooseSpokenReadout(number.c_str(), monitor.SayFrequency, &readout)) QueueSpokenReadout(readout);
  }
}
