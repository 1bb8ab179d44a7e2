// Run-time record of every input device of a monitoring run; record 8 is the playback output.
// Ring positions are byte addresses inside the ring; sample counters are 64-bit.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

constexpr int DEVICE_STATE_COUNT = 9;
constexpr int PLAYBACK_DEVICE_STATE = 8;
constexpr int MAX_WAVE_HEADERS = 128;
constexpr int CUSTOM_FILTER_FILE_SIZE = 64;


// Sample format codes of a device slot.
enum SampleFormatCode : uint8_t {
  FORMAT_16_INT = 0,
  FORMAT_16_OFFSET = 1,
  FORMAT_12_INT = 2,
  FORMAT_12_OFFSET = 3,
  FORMAT_24_INT = 4,
  FORMAT_32_INT = 5,
};

struct DeviceState {
  uint8_t* RingStart;
  uint8_t* BlockData;          // first byte of the current block
  uint8_t* NextBufferPos;      // data of the next queued wave buffer
  uint8_t* DecimatedWritePos;  // DECIMATED only
  int32_t DecimatedBlockOffset;  // DECIMATED only: bytes of processed blocks, wraps at RingBytes
  uint8_t* AcquirePos;         // NI-DAQmx only
  uint8_t* RingEnd;            // one past the ring's last byte
  uint8_t* ProcessedPos;       // block processing has drawn up to here
  int32_t RingBytes;
  int32_t BufferBytes;
  void* Handle;                // wave-in / wave-out handle or NI-DAQmx task
  void* WaveHeaders[MAX_WAVE_HEADERS];  // WAVEHDR blocks, dwUser = device number
  int32_t HeaderIndex;
  float StepTimeMs;
  float AvailableTimeMs;
  int32_t StepBytes;
  void* RingMemory;
  void* HeaderMemory[MAX_WAVE_HEADERS];
  int32_t HeaderCount;
  int32_t DisplayX;
  uint8_t ConfigSlot;
  uint8_t DeviceType;
  uint8_t SampleFormat;
  uint8_t OutFormat;
  uint8_t BytesPerSample;
  int16_t DeviceId;
  int32_t DecimationIndex;
  int32_t DecimationFactor;
  int32_t DecimationCountdown;
  int32_t DecimationTaps;
  void* DecimationCoefficientMemory;
  int16_t* DecimationCoefficients;  // Q15, DecimationTaps
  void* DecimationDelayMemory;
  int16_t* DecimationDelays;        // one ring per channel
  int32_t Decimated;
  int32_t Differential;
  int32_t PositionLineX;
  int32_t ChannelCount;
  int32_t FirstDeviceChannel;
  int32_t HighPassOn;
  int32_t CustomFilterOn;
  char CustomFilterFile[CUSTOM_FILTER_FILE_SIZE];
  float FilterGain;
  int32_t FilterMask;
  int32_t FirTaps;
  void* FilterCoefficientMemory;
  int16_t* FilterCoefficients;  // Q15, FirTaps
  void* FilterDelayMemory;
  int16_t* FilterDelays;        // one delay line per channel
  int16_t AssignedCount;
  uint8_t ChannelList[CHANNEL_COUNT];
  uint64_t SampleCount;        // frames delivered since the device started
  // SampleCount at the first frame after the last gap in the input (0: none); the ring's
  // frames before it are not joined to later ones.
  uint64_t FirstFrameAfterGap;
  void* SourceFile;            // file of a WAV file or folder source (0 = none open)
  int64_t SourcePosition;      // frames played so far; starts negative by the frames queued ahead
  // File sources and the playback output, written by the playback engine.
  int64_t RemainingBytes;      // data bytes still to read; negative while silence pads the end
  int64_t SectionBytes;        // bytes of the section played
  int64_t SectionStart;        // file offset of the section
  int32_t FileChannels;
  int32_t PlayRate;            // output rate
  int32_t FileBits;
  int32_t WarmUpBytes;
  uint8_t DrainCount;          // silent blocks queued after the end of this record's data
  // Bytes at the end of the current block that hold no frame of the source: the last block
  // of a file read without output is filled up with silence. 0 for every other block.
  int32_t BlockPadBytes;
};

extern DeviceState gDeviceStates[DEVICE_STATE_COUNT];
extern int32_t gDeviceCount;       // records in use
extern int32_t gInputDeviceCount;  // records formed by the grouping

// Bytes from one ring position forward to another, wrapping at the ring's end.
inline int64_t RingDistance(const DeviceState& d, const uint8_t* from, const uint8_t* to) {
  int64_t distance = to - from;
  if (distance < 0) distance += d.RingBytes;
  return distance;
}

// Inputs read from a file: a WAV file, a folder of them, and the loop-back of the played file.
inline bool IsFileSource(uint8_t deviceType) {
  return deviceType == WAV_FILE || deviceType == WAV_FILE_FOLDER || deviceType == PLAYBACK;
}

// Bytes of one frame of the device: every channel's sample.
inline int64_t FrameBytes(const DeviceState& d) { return static_cast<int64_t>(d.BytesPerSample) * d.ChannelCount; }

// Bytes of the current block that hold input frames: the whole block but the padding behind
// a file's end, in whole frames.
inline int64_t BlockInputBytes(const DeviceState& d) {
  if (d.BlockPadBytes <= 0) return d.BufferBytes;
  const int64_t frameBytes = FrameBytes(d);
  int64_t bytes = static_cast<int64_t>(d.BufferBytes) - d.BlockPadBytes;
  if (bytes < 0) bytes = 0;
  return frameBytes > 0 ? bytes - bytes % frameBytes : bytes;
}

// Adds frames to the device's 64-bit sample count.
void AddDeviceSampleCount(int device, uint64_t frames);

// Where the samples of the channel at ChannelList position listPosition lie in a frame of the
// device's ring: its device input on a sound card; on an NI-DAQmx board, whose task holds the
// first ChannelCount list entries in list order, that entry (or the earlier entry reading the
// same input). -1 when no sample of the frame belongs to it.
int DeviceFrameChannel(const DeviceState& d, int listPosition, const Configuration& config = gConfig);

// Position of channel in the device's ChannelList, or -1.
int ChannelListPosition(const DeviceState& d, int channel);
