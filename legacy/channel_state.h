// The run-time record of each channel during a monitoring run, written by block processing
// and the recording files; and what the last recording left behind.
#pragma once
#include <cstdint>

#include "legacy/configuration.h"

struct ChannelState {
  int32_t Armed;
  int32_t LowerBin;
  int32_t UpperBin;
  int32_t MonitorCenterRow;
  int32_t MonitorBandwidthRows;
  int32_t EnergyRow;
  int32_t LevelThreshold;
  int32_t HoldReload;
  int32_t HoldCountdown;
  int32_t MinFileSamples;
  int32_t MinDetectionSamples;
  int32_t DetectionRun;
  int32_t DetectionMax;
  int32_t PreTriggerBytes;
  int32_t RecordingOpen;
  void* FileHandle;
  int32_t SamplesWritten;
  int32_t DisplayY;
  uint8_t DeviceRow;
  int32_t UsedAsTriggerSource;
  char FilePath[PATH_SIZE];
  int32_t MaxFileSamples;
  uint64_t StartOffset;
};

extern ChannelState gChannels[CHANNEL_COUNT];
// The channel that opened a recording last since the defaults were applied; -1 for none.
extern int32_t gLastRecordedChannel;
// The recording closed last: what the transfer command hands to the analysis program.
extern char gPromptFilePath[PATH_SIZE];
