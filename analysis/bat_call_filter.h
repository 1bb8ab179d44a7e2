// The bat-call trigger filter: which structure (FM sweep or CF part) a step of the tracked
// peak continues, the copy of one channel's filter settings to all channels, and the texts
// of the filter settings dialog (number formats, unit conversions, read-back, spin steps).
// Platform-free; the dialog itself is in bat_call_filter_dialog.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/configuration.h"

// --- the detector ----------------------------------------------------------------------------

// The structures a step may continue, judged by the change of the peak bin.
struct BatCallSweepMatch {
  bool Fm;  // WtMinChange <= change <= WtMaxChange
  bool Cf;  // WtMinChange2 <= change <= WtMaxChange2
};

// The filter alone drives the tracked detector: WtBcf set, neither whistle tracking nor
// rodent call monitoring.
bool UsesBatCallFilterOnly(const Configuration& config, int channel, int32_t usvMonitoring);
BatCallSweepMatch MatchBatCallSweep(const Configuration& config, int channel, int change);

// Copies the filter fields of gEditConfig from the channel to all eight channels (not the
// hold time, not whistle tracking).
void CopyBatCallFilterToAllChannels(int channel);

// --- dialog values -----------------------------------------------------------------------------

constexpr int BAT_FFT_SIZE_COUNT = 7;       // "64" .. "4096"
constexpr int BAT_OVERLAP_COUNT = 4;        // "0", "50", "75", "87.5"
constexpr int BAT_WINDOW_COUNT = 8;
constexpr int BAT_WINDOW_NAME_FIRST = 11386;  // strings of the window names
constexpr int BAT_TEXT_SIZE = 32;

extern const char* const BAT_FFT_SIZE_TEXTS[BAT_FFT_SIZE_COUNT];
extern const char* const BAT_OVERLAP_TEXTS[BAT_OVERLAP_COUNT];

// Item of an FFT size (by its text) or of an overlap code 1, 2, 4, 8; -1 when not listed.
int FindBatFftSizeItem(int fftLength);
int FindBatOverlapItem(int overlap);
// Overlap code of an item; 0 for no item.
int BatOverlapOfItem(int item);

// The dialog's controls as texts and states; items are -1 when nothing is selected.
struct BatCallFilterForm {
  int32_t Enable;         // "enable bat call filter"
  int32_t MaxDurEnable;   // "max dur."
  int32_t Monotonic;      // "accept only monotonic structures"
  int32_t LimitToRange;   // "limit peak search to this range" (the opposite of WtOutside)
  int32_t RatioEnable;    // "high/low frequency magnitude ratio >"
  int32_t LevelEnable;    // "magnitude threshold :"
  int32_t EntropyEnable;  // "entropy threshold :"
  char MinChange[BAT_TEXT_SIZE], MaxChange[BAT_TEXT_SIZE];    // FM, bins per step
  char MinChange2[BAT_TEXT_SIZE], MaxChange2[BAT_TEXT_SIZE];  // CF
  char MinDur[BAT_TEXT_SIZE], MinDur2[BAT_TEXT_SIZE];         // ms
  char MaxDur[BAT_TEXT_SIZE], MaxDur2[BAT_TEXT_SIZE];         // ms
  char FreqLow[BAT_TEXT_SIZE], FreqHigh[BAT_TEXT_SIZE];       // kHz
  char Ratio[BAT_TEXT_SIZE];                                  // dB
  char RatioFc[BAT_TEXT_SIZE];                                // kHz
  char Level[BAT_TEXT_SIZE];                                  // dBFS
  char HoldTime[BAT_TEXT_SIZE];                               // ms
  char Entropy[BAT_TEXT_SIZE];                                // percent
  int FftItem;
  int OverlapItem;
  int WindowItem;
};

// The controls from the record for channel c.
void FillBatCallFilterForm(const Configuration& config, int channel, BatCallFilterForm* form);
// The controls back into the record for channel c. A text that is no number leaves its
// field alone.
void ReadBatCallFilterForm(const BatCallFilterForm& form, Configuration* config, int channel);

// Labels beside the four sweep edits and the time x frequency resolution of one step, for
// the sample rate of channel c's device slot and the given FFT size and overlap.
struct BatCallFilterRates {
  char MinChange[BAT_TEXT_SIZE], MaxChange[BAT_TEXT_SIZE];
  char MinChange2[BAT_TEXT_SIZE], MaxChange2[BAT_TEXT_SIZE];
  char Resolution[2 * BAT_TEXT_SIZE];
};
void FormatBatCallFilterRates(const Configuration& config, int channel,
                              BatCallFilterRates* rates);
// kHz per ms of a sweep limit in bins per step.
double BatSweepRateKhzPerMs(int32_t limitBins, int fftLength, int overlap, int32_t rate);

// Spin steps of the dialog's edits: steps is +1 for one unit up.
enum BatSpinKind {
  BAT_SPIN_SWEEP,     // 1 bin per step
  BAT_SPIN_DURATION,  // 1 ms, not below 0
  BAT_SPIN_DB,        // 1 dB or dBFS
  BAT_SPIN_PERCENT,   // 1 percent within 0..100
};
void StepBatCallFilterText(BatSpinKind kind, char* text, size_t size, int steps);

// The record side of OK: the enable box (clearing whistle tracking when set), the controls,
// and with applyToAll the copy to all channels (on gEditConfig, which the dialog edits).
void AcceptBatCallFilterForm(const BatCallFilterForm& form, int channel, int applyToAll);

// Unit conversions of the dialog.
float TriggerLevelToDbfs(float levelPercent);  // a level of 0 counts as 0.0001
float DbfsToTriggerLevel(float dbfs);
float RatioToDb(float factor);
float DbToRatio(float db);
