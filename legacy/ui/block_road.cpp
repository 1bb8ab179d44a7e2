/*
 * Takes each new block of input from where a driver left it to the recordings, the analysis and
 * the acoustic monitors. Sound cards and played WAV files enter through window messages, INES
 * boards and WAV files without output through the timer poll. Each path points the device's
 * BlockData at the new block first, because the later steps get only the device number. A refill
 * or a board error can stop the run halfway, so gMonitoring is tested again where that can happen.
 */
#include "legacy/ui/block_road.h"

#include <string>

#include "legacy/common/program_windows.h"
#include "legacy/drivers/ines_driver.h"
#include "legacy/engine/block_processing.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/input_devices.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/recording_files.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/road_hooks_windows.h"
#include "legacy/engine/acoustic_monitor_output.h"

namespace {

constexpr int PLAYBACK_METER_X = 104;
constexpr int PLAYBACK_METER_Y = 8;
constexpr int PLAYBACK_METER_SLOT = 8;

void FeedAcousticMonitors(int device) {
  const DeviceState& record = gDevices[device];
  for (int i = 0; i < CountAssignedChannels(record); ++i) {
    const int channel = record.ChannelList[i];
    // The bound test comes first because the channel number indexes gMonitorSettings.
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
  // Saved before the refill, so BlockData gets the place that was due to be filled, whatever the
  // call does to NextBufferPos.
  uint8_t* filled = record.NextBufferPos;
  RefillPlaybackBuffer(window, device, 0, nullptr);
  record.BlockData = filled;
  TakeBlockIntoRecordings(device);
  // The refill may just have stopped the run at the end of the file.
  if (gMonitoring) ProcessInputBlock(window, device);
}

}  // namespace

void PollInesBoardDevice(HWND window, int device) {
  DeviceState& record = gDevices[device];
  // The poll takes and returns a byte offset into the ring, which is turned back into a pointer
  // below. A negative result is an error, 0 means no new block.
  int64_t offset = record.BlockData - record.RingStart;
  const int32_t result = PollInesBoard(record.DeviceId, record.RingStart, record.RingBytes, record.BufferBytes,
                                       &offset, record.SampleFormat);
  if (result < 0) {
    // A board that fails to deliver ends the run; its text is shown once, after the stop.
    const std::string text = GetInesErrorText(result);
    // The stop precedes the message box, whose own message loop would otherwise go on delivering
    // timer and wave messages to a running device.
    StopMonitoring(window, 0);
    MessageBoxA(window, text.c_str(), MESSAGE_CAPTION, MB_OK);
    return;
  }
  if (result == 0) return;
  record.BlockData = record.RingStart + offset;
  TakeBlockIntoRecordings(device);
  ProcessInputBlock(window, device);
  FeedAcousticMonitors(device);
}

void HandleWaveInData(HWND window, HANDLE handle, WAVEHDR* header) {
  if (!gMonitoring) return;
  const int device = FindDeviceOfWaveHeader(handle, header);
  if (device < 0 || device >= PLAYBACK_DEVICE || gDevices[device].DeviceType != SOUND_CARD) return;
  gDevices[device].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
  TakeBlockIntoRecordings(device);
  // The recordings have taken the block before its buffer goes back to the card.
  RequeueWaveInBuffer(window, device, 0);
  ProcessInputBlock(window, device);
  FeedAcousticMonitors(device);
  ShowRoadReports(window);
}

void HandleWaveOutDone(HWND window, HANDLE handle, WAVEHDR* header) {
  const int device = FindDeviceOfWaveHeader(handle, header);
  if (device < 0) return;
  // Playback is handled ahead of the gMonitoring test, so it also runs while nothing is monitored.
  if (device == PLAYBACK_DEVICE) {
    gDevices[device].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
    int peak = 0;
    RefillPlaybackBuffer(window, device, 0, &peak);
    if (gPlaylistWindow)
      DrawLevelMeter(gPlaylistWindow, PLAYBACK_METER_X, PLAYBACK_METER_Y, PLAYBACK_METER_SLOT, peak, 0);
    return;
  }
  if (!gMonitoring || gDevices[device].DeviceType != WAV_FILE) return;
  gDevices[device].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
  TakeBlockIntoRecordings(device);
  // The refill stops monitoring at the end of an offline file.
  RefillPlaybackBuffer(window, device, 0, nullptr);
  if (gMonitoring) {
    ProcessInputBlock(window, device);
    FeedAcousticMonitors(device);
  }
  ShowRoadReports(window);
}

void PollAcquisitionDevices(HWND window) {
  // gMonitoring is part of the loop condition because a device's step can stop the run; the
  // remaining devices are then skipped, but the reports are still shown.
  for (int device = 0; gMonitoring && device < gDeviceCount && device < PLAYBACK_DEVICE; ++device) {
    const DeviceState& record = gDevices[device];
    if (IsWavFileWithoutOutput(record))
      FeedWavFileWithoutOutput(window, device);
    else if (record.DeviceType == INES_BOARD)
      PollInesBoardDevice(window, device);
  }
  ShowRoadReports(window);
}
