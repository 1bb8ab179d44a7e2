// Call analysis records that the settings and the engine read: the per-channel call
// measurements, the WAV file folder batch state, the rodent-call wizard settings, and the
// defaults and trigger presets that the configuration presets run.
#pragma once
#include <cstdint>
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

constexpr int CALL_TRACE_ENTRIES = 10002;    // entries of each trace buffer
constexpr int CALL_TRACE_MAX_STEPS = 10000;  // the tracked path ends a call here
constexpr int CALL_SLOPE_WINDOW = 11;        // SlopeCalcDistance is at most 10

// The running measurement of one channel; eight records, one per channel.
struct CallMeasurement {
  int32_t LogFileNumber;   // [Call] logfileno<n>
  int32_t CallNumber;      // [Call] callno<n>
  int32_t GroupNumber;     // [Call] groupno<n>
  uint64_t StartPosition;  // device sample position of the first step of the running call
  uint64_t PreviousStart;  // the same of the last evaluated call; its low word is the last call sample
  int32_t Interval;        // samples from PreviousStart to StartPosition, -1 when not later
  int32_t MaxFrequencyBin;
  int32_t MaxFrequencyStep;
  int32_t MinFrequencyBin;
  int32_t MinFrequencyStep;
  int32_t FrequencySum;
  int32_t PeakAmplitude;
  int32_t PeakFrequencyBin;
  int32_t PeakStep;
  int32_t StepCount;
  int32_t LoudStepCount;
  double EnergySum;
  int32_t MaxSlope;
  int32_t MaxSlopeStep;
  int32_t MinSlope;
  int32_t MinSlopeStep;
  int32_t StartFrequencyBin;
  int32_t EndFrequencyBin;
  float Curvature;
  int16_t* FrequencyTrace;  // CALL_TRACE_ENTRIES entries, owned by the record
  int16_t* AmplitudeTrace;
  int32_t SlopeWindow[CALL_SLOPE_WINDOW];
  int32_t StatisticsChanged;
  int32_t AmplitudeThreshold;
};
extern CallMeasurement gCallMeasurements[CHANNEL_COUNT];

// Bat-call trigger preset variants.
enum BatCallPresetVariant { BAT_PRESET_MONITORING = 0, BAT_PRESET_OFFLINE = 1 };

// SetCallSettingsDefaults variants.
enum CallSettingsVariant {
  CALL_DEFAULTS_PLAIN = 0,
  CALL_DEFAULTS_BAT = 1,
  CALL_DEFAULTS_RIREDEV = 2,
};

// UsvReportFlags: rows of the USV monitoring window, and the label option.
namespace UsvReportFlags {
enum : uint32_t {
  DATE = 0x1,
  START_TIME = 0x2,
  FILE_NUMBER = 0x4,
  ELAPSED_TIME = 0x8,
  EVENT_COUNT = 0x10,
  TOTAL_DURATION = 0x20,
  RELATIVE_ON_TIME = 0x40,
  MEAN_DURATION = 0x80,
  MAX_DURATION = 0x100,
  MIN_DURATION = 0x200,
  DURATION_VARIANCE = 0x400,
  DURATION_STDDEV = 0x800,
  SAVE_LABELS = 0x1000,
};
}
constexpr int32_t USV_REPORT_FLAGS_DEFAULT = 9136;

// [USVWizard]
struct UsvWizardSettings {
  int32_t file;      // run from a WAV file
  float duration;    // trial duration, minutes
  int32_t channels;  // animals and channels, 1..8
};
extern UsvWizardSettings gUsvWizard;

// The WAV file folder batch; in memory only.
struct WavFolderBatch {
  char ListPath[2048];       // "filelist.$$$" in the data folder
  char BatchFolder[2048];    // with a trailing backslash
  char CurrentFolder[2048];
  int32_t FilesRead;
  int32_t FilesAccepted;
  int32_t FilesSkipped;      // taken from the list but refused by the WAV reader
  int32_t FolderChanges;
  int32_t FilesListed;
  int32_t ListOffset;        // byte offset of the next list line
  intptr_t ListFile;         // open handle of the list; 0 while no batch is open
  int32_t CancelAtFirstTrigger;
  int32_t SkipConfirmation;
};
extern WavFolderBatch gWavFolderBatch;
extern int32_t gFolderBatchRunning;  // a batch started over DDE runs

inline bool IsWavFolderBatchRunning() { return gWavFolderBatch.ListFile != 0; }

// Defaults and trigger presets.
void SetCallSettingsDefaults(int variant);
void ResetCallCounters();
void SetBatCallFilterDefaults(Configuration* record);
void ApplyBatCallTriggerPreset(Configuration* record, int variant);
void ApplyUsvTriggerDefaults(Configuration* record);
void SetWindRainRejectionDefaults(Configuration* record, int channel);
void SetRatMiceBatchDefaults();
void ResetWavFolderBatch();
