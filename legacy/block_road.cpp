#include "legacy/block_road.h"

#include "legacy/channel_state.h"
#include "legacy/configuration.h"
#include "legacy/device_state.h"
#include "legacy/monitoring_state.h"
#include "legacy/pending.h"
#include "legacy/program_windows.h"

namespace {

constexpr DWORD_PTR DEVICE_INDEX_BITS = 0x7F;
constexpr int PLAYBACK_METER_X = 104;
constexpr int PLAYBACK_METER_Y = 8;
constexpr int PLAYBACK_METER_SLOT = 8;

int DeviceOfHeader(const WAVEHDR* header) {
  return static_cast<int>(header->dwUser & DEVICE_INDEX_BITS);
}

// With all channels of a device in one file, only its first channel's recording is written.
int ChannelsToWrite(const DeviceState& device) {
  const int assigned = device.AssignedCount < CHANNEL_COUNT ? device.AssignedCount : CHANNEL_COUNT;
  return gMultichannelFile && assigned > 1 ? 1 : assigned;
}

// Counts the block's frames and appends it to the open recordings.
void WriteBlockToRecordings(int device) {
  const DeviceState& record = gDevices[device];
  const int frameBytes = record.ChannelCount * record.BytesPerSample;
  if (frameBytes > 0) AddDeviceSampleCount(device, static_cast<uint32_t>(record.BufferBytes / frameBytes));
  for (int i = 0; i < ChannelsToWrite(record); ++i) {
    const int channel = record.ChannelList[i];
    if (channel >= CHANNEL_COUNT || !gChannels[channel].RecordingOpen) continue;
    WriteRecordingBlock(channel);
    SplitRecordingIfDue(channel);
  }
}

void FeedAcousticMonitors(int device) {
  const DeviceState& record = gDevices[device];
  for (int i = 0; i < record.AssignedCount && i < CHANNEL_COUNT; ++i) {
    const int channel = record.ChannelList[i];
    if (channel < CHANNEL_COUNT && gMonitorSettings[channel].Mode != 0)
      FeedAcousticMonitor(channel, gMonitorOptions.MonitorFilter);
  }
}

// A WAV file input without output delivers one block per tick once the last was analysed. The
// block is read first and then written, as a sound card's block is: written before the read,
// a recording would get the block it was opened with a second time.
void FeedWavFileWithoutOutput(HWND window, int device) {
  DeviceState& record = gDevices[device];
  if (record.BlockData != record.PrevBlock) return;
  uint8_t* filled = record.NextBufferPos;
  RefillPlaybackBuffer(window, device, 0, nullptr);
  record.BlockData = filled;
  WriteBlockToRecordings(device);
  if (gMonitoring) ProcessInputBlock(window, device);
}

}  // namespace

void HandleWaveInData(HWND window, WAVEHDR* header) {
  if (!gMonitoring) return;
  const int device = DeviceOfHeader(header);
  if (device >= PLAYBACK_DEVICE) return;
  gDevices[device].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
  WriteBlockToRecordings(device);
  RequeueWaveInBuffer(window, device, 0);
  ProcessInputBlock(window, device);
  FeedAcousticMonitors(device);
}

void HandleWaveOutDone(HWND window, WAVEHDR* header) {
  const int device = DeviceOfHeader(header);
  if (device == PLAYBACK_DEVICE) {
    gDevices[device].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
    int peak = 0;
    RefillPlaybackBuffer(window, device, 0, &peak);
    if (gPlaylistWindow)
      DrawLevelMeter(gPlaylistWindow, PLAYBACK_METER_X, PLAYBACK_METER_Y, PLAYBACK_METER_SLOT, peak, 0);
    return;
  }
  if (!gMonitoring || device >= PLAYBACK_DEVICE) return;
  gDevices[device].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
  WriteBlockToRecordings(device);
  // The refill stops monitoring at the end of an offline file.
  RefillPlaybackBuffer(window, device, 0, nullptr);
  if (gMonitoring) ProcessInputBlock(window, device);
  FeedAcousticMonitors(device);
}

void PollAcquisitionDevices(HWND window) {
  if (!gMonitoring) return;
  for (int device = 0; device < gDeviceCount && device < PLAYBACK_DEVICE; ++device) {
    const DeviceState& record = gDevices[device];
    if (record.DeviceType == WAV_FILE && gConfig.OutType[record.ConfigSlot % SLOT_COUNT] == NO_OUTPUT)
      FeedWavFileWithoutOutput(window, device);
    else if (record.DeviceType == INES_BOARD)
      PollInesBoard(window, device);
  }
}
