// The run-time record of each channel during a monitoring run, written by block processing
// and the recording files; and what the last recording left behind.
#pragma once
#include <cstdint>

#include "legacy/settings/configuration.h"

struct ChannelState {
  int32_t Armed;
  int32_t LowerBin;
  int32_t UpperBin;
  int32_t MonitorCenterRow;
  int32_t MonitorBandwidthRows;
  int32_t EnergyRow;
  int32_t LevelThreshold;
  // Frame counts in 64 bits: a long hold at a high rate passes 32 bits.
  int64_t HoldReload;
  int64_t HoldCountdown;
  int64_t MinFileSamples;
  int64_t MinDetectionSamples;
  int64_t DetectionRun;
  int64_t DetectionMax;
  int32_t PreTriggerBytes;
  int32_t RecordingOpen;
  void* FileHandle;
  int64_t SamplesWritten;
  int32_t DisplayY;
  uint8_t DeviceRow;
  int32_t UsedAsTriggerSource;
  char FilePath[PATH_SIZE];
  int64_t MaxFileSamples;
  uint64_t StartOffset;
  // The open file goes on from a split one: the event was long enough whatever this part is.
  int32_t ContinuesSplit;
};

extern ChannelState gChannels[CHANNEL_COUNT];
// The recording closed last: what the transfer command hands to the analysis program.
extern char gPromptFilePath[PATH_SIZE];
