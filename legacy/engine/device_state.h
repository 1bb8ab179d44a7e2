// The run-time record of each input device of a monitoring run, and of the playback output.
#pragma once
#include <cstdint>

#include "legacy/settings/configuration.h"

constexpr int DEVICE_RECORD_COUNT = 9;
constexpr int PLAYBACK_DEVICE = 8;  // the record of the playback output
constexpr int MAX_WAVE_HEADERS = 134;

struct DeviceState {
  uint8_t* RingStart;
  uint8_t* BlockData;
  uint8_t* NextBufferPos;
  uint8_t* RingEnd;
  uint8_t* PrevBlock;
  int32_t RingBytes;
  int32_t BufferBytes;
  void* Handle;  // the wave input, or the wave output of a file played through a sound card
  void* Headers[MAX_WAVE_HEADERS];
  void* HeaderMemory[MAX_WAVE_HEADERS];  // the memory block behind each header
  void* RingMemory;                       // the memory block of the ring (2 x RingBytes)
  int32_t HeaderIndex;
  float StepTimeMs;
  float FrameTimeMs;
  int32_t StepBytes;
  int32_t HeaderCount;
  int32_t DisplayX;
  uint8_t ConfigSlot;
  uint8_t DeviceType;
  uint8_t SampleFormat;
  uint8_t OutFormat;
  uint8_t BytesPerSample;
  int32_t DeviceId;  // the waveIn device number; an INES board's handle once it is open
  int32_t Differential;
  int32_t LinkX;
  int32_t ChannelCount;
  int32_t FirstChannel;
  int16_t AssignedCount;
  uint8_t ChannelList[CHANNEL_COUNT];
  uint64_t SampleCount;
  void* SourceFile;  // the WAV file of a file input or of playback; null when closed
  int64_t SourceBytesLeft;
  int64_t SourceFrames;
  // Silent blocks played after the file's end; 0 before it ends.
  int32_t EndBlocks;
};

extern DeviceState gDevices[DEVICE_RECORD_COUNT];
extern int32_t gDeviceCount;  // input device records of the run
