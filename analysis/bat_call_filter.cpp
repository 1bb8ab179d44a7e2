/*
 * Converts the bat call filter settings between the units of a Configuration record and the texts
 * of a dialog form, and judges for a channel which sweep ranges a peak step falls into.
 * FillBatCallFilterForm turns the record into texts and ReadBatCallFilterForm reverses it, so the
 * two must use matching units and inverse conversions. AcceptBatCallFilterForm builds on the
 * second one and writes to the shared gEditConfig, from which the copy to all channels then reads.
 * FFT length, overlap and window type are single values of the record, while the other form values
 * belong to one channel.
 */
#include "analysis/bat_call_filter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "common/text.h"

const char* const BAT_FFT_SIZE_TEXTS[BAT_FFT_SIZE_COUNT] = {"64",   "128",  "256", "512",
                                                            "1024", "2048", "4096"};
const char* const BAT_OVERLAP_TEXTS[BAT_OVERLAP_COUNT] = {"0", "50", "75", "87.5"};

namespace {

// Parallel to BAT_OVERLAP_TEXTS, so one item index picks both. The code is the number of steps per
// FFT length: at "75" percent a step advances by a quarter of the FFT, hence 4.
constexpr int OVERLAP_CODES[BAT_OVERLAP_COUNT] = {1, 2, 4, 8};
constexpr float SMALLEST_SHOWN_LEVEL = 0.0001f;  // percent; shown as -120 dBFS

// The text must have room for BAT_TEXT_SIZE bytes. Trimming removes the padding that width formats
// such as "%6.1f" put before short numbers.
void FormatNumber(char* text, const char* format, double value, bool trimZeros) {
  std::snprintf(text, BAT_TEXT_SIZE, format, value);
  TrimBlanks(text);
  if (trimZeros) TrimTrailingZeros(text);
}

void FormatInteger(char* text, int32_t value) { std::snprintf(text, BAT_TEXT_SIZE, "%i", value); }

// A copy of the text with a comma taken as the decimal point.
bool ScanNumber(const char* text, double* value) {
  char copy[BAT_TEXT_SIZE];
  // Working on a copy keeps the caller's text as typed. An empty text or one that does not start
  // with a number gives false and leaves the value unset.
  std::snprintf(copy, sizeof copy, "%s", text);
  CommasToPoints(copy);
  return std::sscanf(copy, "%lf", value) == 1;
}

void ReadInteger(const char* text, int32_t* field) {
  int value;
  if (std::sscanf(text, "%i", &value) == 1) *field = value;
}

void ReadScaled(const char* text, double factor, float* field) {
  double value;
  if (ScanNumber(text, &value)) *field = static_cast<float>(value * factor);
}

// Gives 0 for a channel whose slot number is out of range; FormatBatCallFilterRates then shows
// zeros.
int32_t ChannelRate(const Configuration& config, int channel) {
  uint8_t slot = config.DeviceSlot[channel];
  return slot < SLOT_COUNT ? config.SampleRate[slot] : 0;
}

}  // namespace

bool UsesBatCallFilterOnly(const Configuration& config, int channel, int32_t usvMonitoring) {
  return config.WtBcf[channel] && !config.WhistleTracking[channel] && !usvMonitoring;
}

// Both ranges include their bounds and are tested independently, so overlapping ranges can both
// match: with FM -5..-1 and CF -1..1, a change of -1 sets both. A range whose minimum exceeds its
// maximum matches nothing.
BatCallSweepMatch MatchBatCallSweep(const Configuration& config, int channel, int change) {
  BatCallSweepMatch match;
  match.Fm = config.WtMinChange[channel] <= change && change <= config.WtMaxChange[channel];
  match.Cf = config.WtMinChange2[channel] <= change && change <= config.WtMaxChange2[channel];
  return match;
}

void CopyBatCallFilterToAllChannels(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  Configuration& r = gEditConfig;
  const int c = channel;
  // The source channel is visited too, which merely assigns its values to themselves. A new
  // per-channel filter field needs its own line here to take part in the copy.
  for (int to = 0; to < CHANNEL_COUNT; ++to) {
    r.TriggerLevel[to] = r.TriggerLevel[c];
    r.TriggerFreqLow[to] = r.TriggerFreqLow[c];
    r.TriggerFreqHigh[to] = r.TriggerFreqHigh[c];
    r.EntropyLimit[to] = r.EntropyLimit[c];
    r.WtMaxChange[to] = r.WtMaxChange[c];
    r.WtMaxChange2[to] = r.WtMaxChange2[c];
    r.WtMinChange[to] = r.WtMinChange[c];
    r.WtMinChange2[to] = r.WtMinChange2[c];
    r.WtLevel[to] = r.WtLevel[c];
    r.WtBcf[to] = r.WtBcf[c];
    r.WtOutside[to] = r.WtOutside[c];
    r.WtMonotonic[to] = r.WtMonotonic[c];
    r.HiLowRatioEnable[to] = r.HiLowRatioEnable[c];
    r.HiLowRatio[to] = r.HiLowRatio[c];
    r.HiLowRatioFc[to] = r.HiLowRatioFc[c];
    r.WtMinDur[to] = r.WtMinDur[c];
    r.WtMinDur2[to] = r.WtMinDur2[c];
    r.WtMaxDurEnable[to] = r.WtMaxDurEnable[c];
    r.WtMaxDur[to] = r.WtMaxDur[c];
    r.WtMaxDur2[to] = r.WtMaxDur2[c];
    r.EntropyEnable[to] = r.EntropyEnable[c];
  }
}

// Compares the decimal text, so 512 becomes "512" and finds item 3.
int FindBatFftSizeItem(int fftLength) {
  char text[BAT_TEXT_SIZE];
  FormatInteger(text, fftLength);
  for (int i = 0; i < BAT_FFT_SIZE_COUNT; ++i)
    if (std::strcmp(BAT_FFT_SIZE_TEXTS[i], text) == 0) return i;
  return -1;
}

int FindBatOverlapItem(int overlap) {
  for (int i = 0; i < BAT_OVERLAP_COUNT; ++i)
    if (OVERLAP_CODES[i] == overlap) return i;
  return -1;
}

// 0 is not among the codes, so ReadBatCallFilterForm can take it as "keep the old overlap".
int BatOverlapOfItem(int item) {
  return item >= 0 && item < BAT_OVERLAP_COUNT ? OVERLAP_CODES[item] : 0;
}

float TriggerLevelToDbfs(float levelPercent) {
  // The logarithm of 0 would be minus infinity. The substitute gives 20 * log10(0.000001) = -120,
  // and reading -120 back stores 0.0001 rather than 0.
  if (levelPercent == 0.0f) levelPercent = SMALLEST_SHOWN_LEVEL;
  return static_cast<float>(20.0 * std::log10(levelPercent * 0.01));
}

// Inverse of TriggerLevelToDbfs: -20 dBFS gives 10^-1 * 100 = 10 percent.
float DbfsToTriggerLevel(float dbfs) {
  return static_cast<float>(std::pow(10.0, dbfs * 0.05) * 100.0);
}

// Amplitude decibels, so a factor of 2 is about 6.02 dB; DbToRatio is the inverse.
float RatioToDb(float factor) { return static_cast<float>(20.0 * std::log10(factor)); }
float DbToRatio(float db) { return static_cast<float>(std::pow(10.0, db * 0.05)); }

void FillBatCallFilterForm(const Configuration& r, int c, BatCallFilterForm* f) {
  std::memset(f, 0, sizeof *f);
  f->Enable = r.WtBcf[c] != 0;
  f->MaxDurEnable = r.WtMaxDurEnable[c] != 0;
  f->Monotonic = r.WtMonotonic[c] != 0;
  f->LimitToRange = r.WtOutside[c] == 0;
  f->RatioEnable = r.HiLowRatioEnable[c] != 0;
  f->LevelEnable = r.WtLevel[c] != 0;
  f->EntropyEnable = r.EntropyEnable[c] != 0;
  FormatInteger(f->MinChange, r.WtMinChange[c]);
  FormatInteger(f->MaxChange, r.WtMaxChange[c]);
  FormatInteger(f->MinChange2, r.WtMinChange2[c]);
  FormatInteger(f->MaxChange2, r.WtMaxChange2[c]);
  // Durations are multiplied by 1000 here and by 0.001 when read back: 0.0025 prints as 2.50
  // before trimming. Digits beyond the format are lost on that round trip.
  FormatNumber(f->MinDur, "%.2f", r.WtMinDur[c] * 1000.0, true);
  FormatNumber(f->MinDur2, "%.2f", r.WtMinDur2[c] * 1000.0, true);
  FormatNumber(f->MaxDur, "%.2f", r.WtMaxDur[c] * 1000.0, true);
  FormatNumber(f->MaxDur2, "%.2f", r.WtMaxDur2[c] * 1000.0, true);
  FormatNumber(f->FreqLow, "%6.1f", r.TriggerFreqLow[c] * 0.001, false);
  FormatNumber(f->FreqHigh, "%6.1f", r.TriggerFreqHigh[c] * 0.001, false);
  FormatNumber(f->Ratio, "%.1f", RatioToDb(r.HiLowRatio[c]), true);
  FormatNumber(f->RatioFc, "%.1f", r.HiLowRatioFc[c] * 0.001, false);
  FormatNumber(f->Level, "%.1f", TriggerLevelToDbfs(r.TriggerLevel[c]), true);
  FormatNumber(f->HoldTime, "%.2f", r.WtHoldTime[c] * 1000.0, true);
  // The format has no decimals, so a limit of 0.354 is shown as 35 and comes back as 0.35.
  FormatNumber(f->Entropy, "%3.f", r.EntropyLimit[c] * 100.0, false);
  f->FftItem = FindBatFftSizeItem(r.FftLength);
  f->OverlapItem = FindBatOverlapItem(r.Overlap);
  // A window type outside the list becomes "no selection", and reading the form back then leaves
  // the stored type as it was.
  f->WindowItem = r.WindowType >= 0 && r.WindowType < BAT_WINDOW_COUNT ? r.WindowType : -1;
}

void ReadBatCallFilterForm(const BatCallFilterForm& f, Configuration* record, int c) {
  Configuration& r = *record;
  ReadInteger(f.MinChange, &r.WtMinChange[c]);
  ReadInteger(f.MaxChange, &r.WtMaxChange[c]);
  ReadInteger(f.MinChange2, &r.WtMinChange2[c]);
  ReadInteger(f.MaxChange2, &r.WtMaxChange2[c]);
  ReadScaled(f.MinDur, 0.001, &r.WtMinDur[c]);
  ReadScaled(f.MinDur2, 0.001, &r.WtMinDur2[c]);
  ReadScaled(f.MaxDur, 0.001, &r.WtMaxDur[c]);
  ReadScaled(f.MaxDur2, 0.001, &r.WtMaxDur2[c]);
  // With no item selected the stored FFT length stays, even if it is a size the list does not
  // offer.
  if (f.FftItem >= 0 && f.FftItem < BAT_FFT_SIZE_COUNT) {
    int size = 0;
    std::sscanf(BAT_FFT_SIZE_TEXTS[f.FftItem], "%i", &size);
    if (size != 0) r.FftLength = static_cast<int16_t>(size);
  }
  if (int overlap = BatOverlapOfItem(f.OverlapItem)) r.Overlap = static_cast<int16_t>(overlap);
  if (f.WindowItem >= 0 && f.WindowItem < BAT_WINDOW_COUNT)
    r.WindowType = static_cast<int16_t>(f.WindowItem);
  ReadScaled(f.FreqLow, 1000.0, &r.TriggerFreqLow[c]);
  ReadScaled(f.FreqHigh, 1000.0, &r.TriggerFreqHigh[c]);
  ReadScaled(f.RatioFc, 1000.0, &r.HiLowRatioFc[c]);
  r.WtOutside[c] = f.LimitToRange ? 0 : 1;
  r.WtBcf[c] = f.Enable != 0;
  r.WtMaxDurEnable[c] = f.MaxDurEnable != 0;
  r.WtMonotonic[c] = f.Monotonic != 0;
  r.HiLowRatioEnable[c] = f.RatioEnable != 0;
  r.WtLevel[c] = f.LevelEnable != 0;
  r.EntropyEnable[c] = f.EntropyEnable != 0;
  double value;
  // Decibels are not a plain scale factor, so this field and the level below bypass ReadScaled.
  if (ScanNumber(f.Ratio, &value)) r.HiLowRatio[c] = DbToRatio(static_cast<float>(value));
  ReadScaled(f.HoldTime, 0.001, &r.WtHoldTime[c]);
  if (ScanNumber(f.Level, &value)) r.TriggerLevel[c] = DbfsToTriggerLevel(static_cast<float>(value));
  ReadScaled(f.Entropy, 0.01, &r.EntropyLimit[c]);
}

// A bin is rate / n Hz wide and a step lasts n / (overlap * rate) seconds; their quotient is in Hz
// per second, and 0.000001 makes it kHz per ms. With limit 1, n 512, overlap 2 and rate 256000,
// 0.5 kHz in 1 ms gives 0.5.
double BatSweepRateKhzPerMs(int32_t limitBins, int fftLength, int overlap, int32_t rate) {
  if (fftLength <= 0) return 0.0;
  double n = fftLength;
  // The casts keep each product in double; 256000 squared would overflow 32 bits.
  return limitBins * static_cast<double>(overlap) * rate * static_cast<double>(rate) / (n * n) *
         0.000001;
}

void FormatBatCallFilterRates(const Configuration& r, int c, BatCallFilterRates* out) {
  const int32_t rate = ChannelRate(r, c);
  const int n = r.FftLength;
  const int ov = r.Overlap;
  auto label = [&](char* text, int32_t limit) {
    std::snprintf(text, BAT_TEXT_SIZE, "%.1f kHz/ms", BatSweepRateKhzPerMs(limit, n, ov, rate));
  };
  label(out->MinChange, r.WtMinChange[c]);
  label(out->MaxChange, r.WtMaxChange[c]);
  label(out->MinChange2, r.WtMinChange2[c]);
  label(out->MaxChange2, r.WtMaxChange2[c]);
  // Without a rate or overlap a step has no duration to show.
  double ms = rate > 0 && ov > 0 ? static_cast<double>(n) / (static_cast<double>(rate) * ov) * 1000.0 : 0.0;
  double khz = n > 0 ? static_cast<double>(rate) / n * 0.001 : 0.0;
  // For 512 points, overlap code 2 and 256000 Hz this reads "1.000 ms x 0.500 kHz".
  std::snprintf(out->Resolution, sizeof out->Resolution, "%.3f ms x %.3f kHz", ms, khz);
}

void StepBatCallFilterText(BatSpinKind kind, char* text, size_t size, int steps) {
  double value = 0.0;
  // A text that is no number leaves the value at 0, so stepping starts from there.
  ScanNumber(text, &value);
  switch (kind) {
    // Sweep limits are whole bins and may be negative, so they are stepped as integers without a
    // lower bound.
    case BAT_SPIN_SWEEP: {
      int bins = 0;
      std::sscanf(text, "%i", &bins);
      std::snprintf(text, size, "%i", bins + steps);
      return;
    }
    case BAT_SPIN_DURATION:
      value += steps;
      if (value < 0.0) value = 0.0;
      // The left-aligned format can pad on the right; TrimBlanks after the switch removes that.
      std::snprintf(text, size, "%-4.1f", value);
      break;
    case BAT_SPIN_DB:
      std::snprintf(text, size, "%.1f", value + steps);
      break;
    case BAT_SPIN_PERCENT:
      value += steps;
      if (value < 0.0) value = 0.0;
      if (value > 100.0) value = 100.0;
      std::snprintf(text, size, "%3.f", value);
      break;
  }
  TrimBlanks(text);
  TrimTrailingZeros(text);
}

void AcceptBatCallFilterForm(const BatCallFilterForm& form, int channel, int applyToAll) {
  // ReadBatCallFilterForm indexes the record without a check, so the channel is checked here
  // first.
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  gEditConfig.WtBcf[channel] = form.Enable != 0;
  // The bat call filter replaces whistle tracking; a clear box leaves whistle tracking alone.
  if (form.Enable) gEditConfig.WhistleTracking[channel] = 0;
  ReadBatCallFilterForm(form, &gEditConfig, channel);
  // Must follow the read-back, because the copy takes its values from this channel of gEditConfig.
  if (applyToAll) CopyBatCallFilterToAllChannels(channel);
}
