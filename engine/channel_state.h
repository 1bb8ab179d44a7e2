// Per-channel run-time record of a monitoring run. The monitoring set-up fills it, block
// processing and the recording writer update it.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

// Detection levels and thresholds: hundredths of a percent of full scale.
constexpr int32_t LEVEL_FULL_SCALE = 10000;

constexpr int CHANNEL_PATH_SIZE = 2048;

struct ChannelState {
  int32_t Armed;             // 1 = may open recordings
  int32_t LowerBin;          // trigger band, display rows (bin x Enlarge)
  int32_t UpperBin;          // never below LowerBin
  int32_t MonitorCentreRow;  // acoustic monitor centre row
  int32_t MonitorBandRows;   // acoustic monitor bandwidth in rows
  int32_t ThresholdTick;     // height of the last threshold tick drawn
  int32_t EntropyTick;       // height of the last entropy tick drawn
  int32_t TriggerThreshold;  // level units
  int32_t HoldReload;        // hold time, samples
  int32_t HoldCountdown;     // samples left until the open recording closes
  int32_t MinFileSamples;    // minimum recording length, samples (0 = none)
  int32_t MinSyllableSamples;
  int32_t HitSamples;        // samples of own-detection hits since the last close
  int32_t MaxHitSamples;
  int32_t PreTriggerBytes;   // ring bytes, all channels of the device
  int32_t RecordingOpen;
  int32_t SplitRequest;
  void* FileHandle;          // Windows file handle of the open recording
  int32_t SamplesWritten;
  int32_t StripX;
  int32_t StripY;
  uint8_t DeviceIndex;       // DeviceState serving the channel
  int32_t UsedAsTriggerSource;
  char FilePath[CHANNEL_PATH_SIZE];
  int32_t MaxFileSamples;    // split after this many samples
  uint64_t StartOffset;      // device sample count at the recording's first sample
  int32_t WtHoldSteps;
  int32_t LastPeakBin;
  int32_t WtMinDurSteps, WtMinDur2Steps, WtMaxDurSteps, WtMaxDur2Steps;
  int32_t RunSteps1, RunSteps2;
  int32_t HoldSteps1, HoldSteps2;
  int32_t EventAge1, EventAge2;
  int32_t WtMinDurTotalSteps;
  int32_t CallCount;
  int32_t CallMaxSteps;
  int32_t CallMinSteps;      // starts at 10000000
  int32_t CallSumSteps;
  double CallSumSquares;
  int32_t RecordingSteps;
  int32_t LevelHold, EntropyHold, RatioHold;
  int32_t RatioCornerBin;
  int32_t LastSlope;
  int32_t LabelCount;
  void* LabelBuffer;
  double WindDuty;
  double WindCoefficient;
  int32_t WindRainBlock;
  int32_t WindThreshold;
  double LevelEnvelope;
  int32_t ClosedFileBytes;
  int32_t ManualTrigger;
};

extern ChannelState gChannelStates[CHANNEL_COUNT];
