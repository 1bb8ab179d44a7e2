// The run-time records of a monitoring run, built from the configuration: one device record
// per input device in use (with its ring and buffer sizes) and the derived values of each
// channel's record. Platform-free.
#pragma once
#include <cstdint>

#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"

// Rings and buffers larger than this are not asked for: the start reports "Out of memory".
constexpr int64_t MAX_RING_BYTES = int64_t{1} << 30;

// The records of the monitor display's set-up: with keep 0 (a monitoring start) the trigger
// source channels, the device records, the channel records afresh and the FFT tables; with
// keep 1 (only the display is laid out again) the channel records' derived values.
void BuildMonitorRecords(int keep);

// Marks the inactive channels whose level or marker is the trigger source of an active one.
void MarkTriggerSourceChannels();

// Rebuilds gDevices (gDeviceCount of them) from the active and trigger-source channels, in
// channel order, one record per device slot; WAV-file slots take rate, width and channels from
// the file's header. Sets each channel's DeviceRow.
void BuildDeviceRecords();

// The frames per second one channel of the device really delivers: the slot's rate, for an
// INES board the board's quantised rate shared by its scanned channels.
int32_t GetDeviceChannelRate(const DeviceState& device);

// The derived values of every channel record from the configuration and its device record.
// restart (a monitoring start) also clears the run values: hold, detection runs, the open
// recording flag and the pre-trigger length, which it sets anew.
void BuildChannelRecords(int restart);

// gTimeProgramMask and gDigitalInputsUsed from the active channels' sources and the gate.
void BuildSourceMasks();

// Bytes the analysis buffer needs: the longest pre-trigger of the highest rate at the widest
// samples, plus the largest device buffer.
int64_t ComputeAnalysisBufferBytes();

// The device's 64-bit count of delivered frames grows; returns the new count.
uint64_t AddDeviceSampleCount(int device, uint32_t frames);

// Every active channel may record (0) or not (1).
void SetActiveChannelsPaused(int paused);

// Entry 9 ("any channel") becomes the OR of the level entries of channels 1..8.
void MergeChannelTriggerFlags();

// A channel's sample index inside one interleaved frame of its device.
int GetChannelInterleaveIndex(int channel);

// Channels written to one recording file of the channel: the device's ChannelCount in
// multichannel-file mode, else 1.
int GetRecordingFileChannels(int channel);

// The channels assigned to a device, at most CHANNEL_COUNT.
int CountAssignedChannels(const DeviceState& device);

// The channels of a device that take decisions and have recordings: its assigned channels, or
// only the first in multichannel-file mode.
int CountDecidingChannels(const DeviceState& device);

// A WAV file input that no sound card plays: fed block by block on timer 2 and analysed as
// fast as it comes, never thinned.
bool IsWavFileWithoutOutput(const DeviceState& device);
