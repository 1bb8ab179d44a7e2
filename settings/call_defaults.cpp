// Defaults of the call analysis settings and the whole-record trigger presets.
#include "settings/call_settings.h"

#include <cstring>

#include "common/folder_paths.h"

namespace {

constexpr int32_t HIGH_RATE = 200000;  // the bat-call sweep limits change at this rate

// Joins two texts without a separator, so a folder passed as first must already end with a
// backslash. The first text has priority: with size 10 and a first text of 6 characters, at most 3
// of the second still fit before the terminator. size must be at least 1, since size - 1 would
// wrap around.
void JoinText(char* destination, size_t size, const char* first, const char* second) {
  size_t used = strnlen(first, size - 1);
  memcpy(destination, first, used);
  size_t rest = strnlen(second, size - 1 - used);
  memcpy(destination + used, second, rest);
  destination[used + rest] = '\0';
}

void SetSweepLimits(Configuration* record, int channel, int32_t minChange, int32_t maxChange,
                    int32_t minChange2, int32_t maxChange2) {
  record->WtMinChange[channel] = minChange;
  record->WtMaxChange[channel] = maxChange;
  record->WtMinChange2[channel] = minChange2;
  record->WtMaxChange2[channel] = maxChange2;
}

// Values shared by the bat-call filter defaults and both presets.
void SetBatCallCommonValues(Configuration* record, int channel) {
  record->WtBcf[channel] = 1;
  record->WtSlope[channel] = 0;
  record->WtLevel[channel] = 1;
  record->EntropyEnable[channel] = 0;
  record->WtMinDur[channel] = 0.001f;
  record->WtOutside[channel] = 1;
  record->HiLowRatioEnable[channel] = 1;
  record->HiLowRatio[channel] = 2.0f;
  record->HiLowRatioFc[channel] = 15000.0f;
  record->WtHoldTime[channel] = 0.002f;
}

void SetBatCallSpectrogram(Configuration* record) {
  record->FftLength = 256;
  record->Overlap = 4;
  record->WindowType = 5;
  // The grid switch is a global, so it changes even when record is not the configuration in use.
  gGridEnabled = 0;
}

// The channel's own number is used as the slot index of its rate.
bool IsHighRateChannel(const Configuration* record, int channel) {
  return record->SampleRate[channel] >= HIGH_RATE;
}

}  // namespace

// Clears the three numbers only; the trace buffers and the running call of each record stay as
// they are.
void ResetCallCounters() {
  for (CallMeasurement& measurement : gCallMeasurements) {
    measurement.LogFileNumber = 0;
    measurement.CallNumber = 0;
    measurement.GroupNumber = 0;
  }
}

// Sets the shared values first and lets the variant override them. It also restarts the file, call
// and group numbers of every channel, whichever variant is asked for.
void SetCallSettingsDefaults(int variant) {
  CallSettings& s = gCallSettings;
  s.FileFormat = 0;
  JoinText(s.ClassSettingsFile, sizeof s.ClassSettingsFile, gConfigFolderPath, "call_classes.cli");
  s.GroupTime = 1.0f;
  s.TraceMaxEntries = 25;
  s.SlopeCalcDistance = 1;
  s.MaxCallEntries = 1000;
  s.MinCallDuration = 0.002f;
  s.RejectThreshold = -60.0f;
  ResetCallCounters();

  using namespace CallFlags;
  const uint32_t common = DURATION | TIMESTAMP | FILE_NAME | TIME_IN_MS | FREQ_KHZ | ONLY_UNPAUSED |
                          ONLY_GATES_OPEN;
  switch (variant) {
    case CALL_DEFAULTS_PLAIN:
      s.Flags = static_cast<int32_t>(common | MIN_FREQ | MAX_FREQ);
      s.Flags2 = 0;
      break;
    case CALL_DEFAULTS_BAT:
      s.Flags = static_cast<int32_t>(common | GROUPS | INTERVAL | START_FREQ | END_FREQ | MAX_SLOPE);
      s.Flags2 = 0;
      break;
    case CALL_DEFAULTS_RIREDEV: {
      uint32_t allParameters = 0;
      // Collects every single bit from INTERVAL up to CURVATURE, so a parameter bit added between
      // them joins in by itself. CURVATURE has to stay below bit 31, or the shift would reach 0
      // and the loop never end.
      for (uint32_t bit = INTERVAL; bit <= CURVATURE; bit <<= 1) allParameters |= bit;
      s.Flags = static_cast<int32_t>(GROUPS | allParameters | TIMESTAMP | FILE_OFFSET | FILE_NAME |
                                     TIME_IN_MS | FREQ_KHZ | MULTIPLE_CLASSES);
      s.Flags2 = static_cast<int32_t>(CallFlags2::FULL_PATH | CallFlags2::RIREDEV_RULES);
      // These replace the 0.002 and 1.0 assigned above, so they have to stay behind the shared
      // assignments.
      s.MinCallDuration = 0.001f;
      s.GroupTime = 0.15f;
      // The program folder already ends with a backslash.
      JoinText(s.ClassSettingsFile, sizeof s.ClassSettingsFile, gProgramFolderPath,
               "Thirdparty\\REZ_call_classes.cli");
      break;
    }
    default:
      break;  // other variants keep the flags
  }
}

// The sweep limits depend on the sample rates already in the record, so set those first and run
// this again when a rate crosses 200000.
void SetBatCallFilterDefaults(Configuration* record) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    SetBatCallCommonValues(record, channel);
    record->TriggerLevel[channel] = 0.05f;
    record->TriggerFreqLow[channel] = 15000.0f;
    record->TriggerFreqHigh[channel] = 250000.0f;
    record->EntropyLimit[channel] = 0.35f;
    record->WtMinDur2[channel] = 0.004f;
    record->WtMaxDurEnable[channel] = 0;
    record->WtMaxDur[channel] = 0.01f;
    record->WtMaxDur2[channel] = 0.04f;
    record->WtMonotonic[channel] = 1;
    if (IsHighRateChannel(record, channel)) {
      SetSweepLimits(record, channel, -20, -1, -3, 2);
    } else {
      SetSweepLimits(record, channel, -34, -2, -5, 3);
    }
  }
  SetBatCallSpectrogram(record);
}

// Unlike the filter defaults, this leaves EntropyLimit alone. A variant with no branch still gets
// the common values, the sweep limits and the spectrogram settings, but keeps its old band, level
// and longest durations.
void ApplyBatCallTriggerPreset(Configuration* record, int variant) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    SetBatCallCommonValues(record, channel);
    record->WtMinDur2[channel] = 0.002f;
    if (IsHighRateChannel(record, channel)) {
      SetSweepLimits(record, channel, -9, -1, -2, 1);
    } else {
      SetSweepLimits(record, channel, -34, -2, -5, 3);
    }
    if (variant == BAT_PRESET_MONITORING) {
      record->WtMaxDurEnable[channel] = 0;
      record->WtMaxDur[channel] = 0.01f;
      record->WtMaxDur2[channel] = 0.04f;
      record->WtMonotonic[channel] = 1;
      record->TriggerFreqLow[channel] = 15000.0f;
      record->TriggerFreqHigh[channel] = 80000.0f;
      record->TriggerLevel[channel] = 0.03f;
    } else if (variant == BAT_PRESET_OFFLINE) {
      record->WtMaxDurEnable[channel] = 1;
      record->WtMaxDur[channel] = 0.03f;
      record->WtMaxDur2[channel] = 0.03f;
      record->WtMonotonic[channel] = 0;
      record->TriggerFreqLow[channel] = 10000.0f;
      record->TriggerFreqHigh[channel] = 100000.0f;
      record->TriggerLevel[channel] = 0.01f;
    }
  }
  SetBatCallSpectrogram(record);
}

// Overlap, WindowType, TriggerLevel and the fields of the bat-call filter that are not named here,
// such as WtBcf and HiLowRatioEnable, keep what an earlier preset left in them. The sweep limits
// are the same at every sample rate.
void ApplyUsvTriggerDefaults(Configuration* record) {
  record->FftLength = 256;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    record->FreqRange[channel] = 1;
    record->Rms[channel] = 0;
    record->TriggerFreqLow[channel] = 20000.0f;
    record->TriggerFreqHigh[channel] = 120000.0f;
    record->WtMaxChange[channel] = 3;
    record->WtMinChange[channel] = -10;
    record->WtSlope[channel] = 0;
    record->WtLevel[channel] = 0;
    record->WtMinDur[channel] = 0.005f;
    record->WtHoldTime[channel] = 0.02f;
    record->WtMinDurTotal[channel] = 0.0f;
    record->WtMonotonic[channel] = 1;
    record->WtMaxDurEnable[channel] = 0;
    record->WtMaxDur[channel] = 0.01f;
    record->WtMaxDur2[channel] = 0.04f;
  }
  // 9136 is 0x23B0, which among the named rows switches on EVENT_COUNT, TOTAL_DURATION and the
  // mean, maximum and minimum duration.
  gUsvReportFlags = USV_REPORT_FLAGS_DEFAULT;
}

void SetWindRainRejectionDefaults(Configuration* record, int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  // Taken once from the current trigger level, for example 0.05 gives 0.025; it does not follow
  // later changes, so set the trigger level first.
  record->RwLevel[channel] = record->TriggerLevel[channel] * 0.5f;
  record->RwEntropy[channel] = 0.5f;
  record->RwDutyCycle[channel] = 0.2f;
  record->RwTimeConstant[channel] = 2.0f;
  record->RwHoldTime[channel] = 10.0f;
}

void SetRatMiceBatchDefaults() {
  gFileNameSettings.ratbatchmode = 0;
  gUsvWizard.file = 0;
  gUsvWizard.duration = 10.0f;
  gUsvWizard.channels = 1;
}

void ResetWavFolderBatch() {
  WavFolderBatch& batch = gWavFolderBatch;
  batch.FilesRead = 0;
  batch.FilesAccepted = 0;
  batch.FilesSkipped = 0;
  batch.FolderChanges = 0;
  batch.FilesListed = 0;
  batch.ListOffset = 0;
  // Zero is what IsWavFolderBatchRunning reads as no batch. The handle is dropped, not closed, so
  // its holder has to close it before this call.
  batch.ListFile = 0;
  batch.BatchFolder[0] = '\0';
}
