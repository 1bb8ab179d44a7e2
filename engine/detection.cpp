#include "engine/detection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/call_settings.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/labels.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"

int32_t gCurrentPeakBin[8];
int32_t gTrackedPeakLevel[8];
int32_t gTrackedPeakBin[8];
int64_t gTrackedPeakTime[8];
int32_t gPeakTrackingFlag[8];

namespace {

constexpr int32_t CALL_MEASUREMENT_ON = 0x200000;
constexpr int32_t CLASS_TEXT_IN_LABELS = 0x200001;
constexpr int32_t NO_WHISTLE_LABELS = 0x4200000;
constexpr int32_t PEAK_TO_PEAK_ENERGY = 0x20;      // [CallSettings] flags2
constexpr int32_t LABEL_EVERY_EVENT = 0x1000;      // USVmonitoringFlags
constexpr int WHISTLE_LABEL_KIND = 12;
constexpr int LABEL_TEXT_SIZE = 128;

bool HasBits(int32_t value, int32_t bits) { return (value & bits) == bits; }

// Everything one step of one channel works on.
struct StepContext {
  int channel;
  ChannelState* state;
  const DeviceState* device;
  const DetectionStep* step;
  int n;          // FftLength
  int ov;         // Overlap
  int stepSamples;  // n / ov
  int lo, hi;     // analysis band, FFT bins lo .. hi - 1
  BandValues band;
  SpectrumValues spectrum;  // the step's one pass over the spectrum
  bool callMeasurement;  // automated call measurement is on
  bool batCallFilterOnly;
};

// The device plays a WAV file or playback source file.
bool PlaysFile(const DeviceState& device) { return device.SourceFile != nullptr; }

// File sources that do not play through the loop-back are read as fast as processing goes.
bool IsFreeRunningFileSource(const DeviceState& device) {
  if (!IsFileSource(device.DeviceType)) return false;
  int slot = device.DeviceType == PLAYBACK ? PLAYBACK_SLOT : device.ConfigSlot;
  if (slot >= SLOT_COUNT) return false;
  return gConfig.OutType[slot] != PLAYBACK;
}

int32_t DeviceSampleRate(const DeviceState& device) {
  return device.ConfigSlot < SLOT_COUNT ? gConfig.SampleRate[device.ConfigSlot] : 0;
}

// The criterion holds are loaded with WtMaxDur2Steps and run down by N / Ov per step, so a
// criterion stays met for max(1, ceil(WtMaxDur2Steps / (N / Ov))) steps from its last step.
// The criteria of the whistle analysis come and go from step to step on noise: they are
// selects, not branches.
void CountDownCriterionHold(int32_t& hold, int32_t stepSamples) { hold -= hold > 0 ? stepSamples : 0; }

void HoldCriterion(int32_t& hold, bool met, int32_t steps) { hold = met ? steps : hold; }

void SetTriggerLowByte(int channel, int32_t value) {
  int32_t& entry = TriggerSourceEntry(channel);
  entry = (entry & ~0xff) | (value & 0xff);
}

// One bin raised the running maximum of a scan while the peak is tracked.
void TrackPeak(int channel, int bin, int32_t magnitude, int64_t now) {
  gCurrentPeakBin[channel] = bin;
  if (magnitude > gTrackedPeakLevel[channel]) {
    gTrackedPeakLevel[channel] = magnitude;
    gTrackedPeakBin[channel] = bin;
  }
  gTrackedPeakTime[channel] = now;
  gPeakTrackingFlag[channel] = TRACKING_ON;
}

void EndPeakTracking(int channel) {
  gTrackedPeakLevel[channel] = 0;
  if (gPeakTrackingFlag[channel] == TRACKING_ON) gPeakTrackingFlag[channel] = TRACKING_ENDED;
}

}  // namespace

// The maximum first, then its first bin: two passes without a branch per bin.
int FindPeakBin(const int16_t* spectrum, int first, int last, int32_t* magnitude) {
  int32_t best = 0;
  for (int b = first; b <= last; ++b) best = spectrum[b] > best ? spectrum[b] : best;
  *magnitude = best;
  if (best == 0) return 0;
  int peak = first;
  while (spectrum[peak] != best) ++peak;
  return peak;
}

namespace {

// --- whistle analysis --------------------------------------------------------------------

struct WhistleOutcome {
  bool hit;
  int32_t markedAge;
  int32_t level;
  int32_t peakBin;
};

// The corner bin of the high/low ratio, limited to the spectrum.
int RatioCorner(const ChannelState& s, int n) { return std::clamp<int>(s.RatioCornerBin, 1, n / 2 - 1); }

bool HighLowRatioMet(const StepContext& x) {
  const int32_t low = x.spectrum.LowMaximum, high = x.spectrum.HighMaximum;
  const bool over = static_cast<float>(high) / static_cast<float>(low == 0 ? 1 : low) > gConfig.HiLowRatio[x.channel];
  return (low == 0) ? high > 0 : over;
}

// The ends of a whistle event, common to both events: whether it is accepted.
bool EventAccepted(int c, int32_t len, int32_t maxSteps) {
  return !(gConfig.WtMaxDurEnable[c] && len > maxSteps);
}

void AddWhistleLabel(const StepContext& x, int32_t len) {
  int c = x.channel;
  const ChannelState& s = *x.state;
  char text[LABEL_TEXT_SIZE];
  int number = HasBits(gCallSettingsFlags, CALL_MEASUREMENT_ON) ? gCallMeasurements[c].CallNumber
                                                                 : s.CallCount;
  std::snprintf(text, sizeof text, "%d", number);
  if (HasBits(gCallSettingsFlags, CLASS_TEXT_IN_LABELS)) {
    char cls[LABEL_TEXT_SIZE * 16];
    cls[0] = '\0';
    gPlatformHooks.GetLastCallListField(c, cls);
    size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, " %s", cls);
  }
  double start, end;
  if (!WhistleLabelSpan(c, len, &start, &end)) return;
  AddChannelLabel(c, start, end, text, WHISTLE_LABEL_KIND);
}

void CountAcceptedCall(const StepContext& x, int32_t len) {
  ChannelState& s = *x.state;
  s.CallCount += 1;
  if (len > s.CallMaxSteps) s.CallMaxSteps = len;
  if (len < s.CallMinSteps) s.CallMinSteps = len;
  s.CallSumSteps += len;
  s.CallSumSquares += static_cast<double>(len) * len;
  if ((gUsvReportFlags & LABEL_EVERY_EVENT) && !HasBits(gCallSettingsFlags, NO_WHISTLE_LABELS))
    AddWhistleLabel(x, len);
}

void FinishMeasuredCall(const StepContext& x) {
  CallMeasurement& m = gCallMeasurements[x.channel];
  m.StepCount -= x.state->WtHoldSteps;
  gPlatformHooks.FinishCallMeasurement(x.channel);
}

WhistleOutcome RunWhistleAnalysis(const StepContext& x) {
  const int c = x.channel;
  ChannelState& s = *x.state;
  const Configuration& cf = gConfig;
  CallMeasurement& measurement = gCallMeasurements[c];
  WhistleOutcome out{};
  const int32_t stepSamples = x.stepSamples;

  // Criteria, each held for a while after it was last met.
  if (cf.EntropyEnable[c] || cf.RejectWind[c]) {
    CountDownCriterionHold(s.EntropyHold, stepSamples);
    HoldCriterion(s.EntropyHold, x.band.EntropyRatio < cf.EntropyLimit[c], s.WtMaxDur2Steps);
  }
  if (cf.WtLevel[c]) {
    CountDownCriterionHold(s.LevelHold, stepSamples);
    int32_t level = cf.Energy[c] ? static_cast<int32_t>(std::sqrt(x.band.Power) * 10.0f)
                                 : 2 * x.band.Maximum;
    out.level = level;
    if (level > s.TriggerThreshold) {
      s.LevelHold = s.WtMaxDur2Steps;
      // The running maximum rises last at the first bin of the band's maximum.
      if (gTrackFrequency != 0 && x.band.Maximum > 0)
        TrackPeak(c, x.spectrum.BandPeakBin, x.band.Maximum, x.step->TimeNow);
    } else {
      EndPeakTracking(c);
    }
  }
  if (cf.HiLowRatioEnable[c]) {
    CountDownCriterionHold(s.RatioHold, stepSamples);
    HoldCriterion(s.RatioHold, HighLowRatioMet(x), s.WtMaxDur2Steps);
  }

  // Event counters and the call measurement's step count.
  if (s.EventAge1 != 0) s.EventAge1 += 1;
  if (s.HoldSteps1 != 0) s.HoldSteps1 -= 1;
  if (s.EventAge2 != 0) s.EventAge2 += 1;
  bool overflow = false;
  if (s.EventAge1 != 0 || s.EventAge2 != 0) {
    if (measurement.StepCount < CALL_TRACE_MAX_STEPS)
      measurement.StepCount += 1;
    else
      overflow = true;
  }
  if (s.HoldSteps2 != 0) s.HoldSteps2 -= 1;

  // Peak of this step.
  int32_t m = cf.WtOutside[c] ? x.spectrum.WideMaximum : x.band.Maximum;
  int p = cf.WtOutside[c] ? x.spectrum.WidePeakBin : x.spectrum.BandPeakBin;
  if (overflow) p = 0;
  out.peakBin = p;

  // Course of the peak.
  int d = p - s.LastPeakBin;
  bool ok1, ok2;
  if (x.batCallFilterOnly) {
    const int sweep = gPlatformHooks.MatchBatCallSweep(&cf, c, d);
    ok1 = (sweep & BAT_SWEEP_FM) != 0;
    ok2 = (sweep & BAT_SWEEP_CF) != 0;
  } else if (cf.WtSlope[c] && !gUsvMonitoring) {
    ok1 = cf.WtMinChange[c] <= d && d <= cf.WtMaxChange[c];
    ok2 = false;
  } else {
    ok1 = std::abs(d) <= cf.WtMaxChange[c];
    ok2 = false;
  }
  if (cf.WtMonotonic[c]) {
    // A fall by one bin counts as no change: the peak of a steady tone wavers downwards.
    const int slope = static_cast<int>(d >= 1) - static_cast<int>(d < -1);
    const bool turned = (slope != 0) & (s.LastSlope + slope == 0);
    ok1 &= !turned;
    ok2 &= !turned;
    s.LastSlope = slope;
  }
  const bool held = !(cf.WtLevel[c] && s.LevelHold <= 0) & !(cf.EntropyEnable[c] && s.EntropyHold <= 0) &
                    !(cf.HiLowRatioEnable[c] && s.RatioHold <= 0);
  ok1 &= held;
  ok2 &= held;

  bool peakInBand = x.lo < p && p < x.hi && p != 0;

  // First event.
  if (ok1 && peakInBand) {
    s.RunSteps1 += 1;
    if (s.EventAge1 == 0) {
      s.EventAge1 = 1;
      if (s.EventAge2 == 0) gPlatformHooks.BeginCallMeasurement(c, x.step->StartSample, 1);
    }
    if (s.RunSteps1 > s.WtMinDurSteps) {
      s.HoldSteps1 = s.WtHoldSteps;
      if (!cf.WtMaxDurEnable[c]) out.hit = true;
    }
  } else {
    s.RunSteps1 = 0;
    if (s.HoldSteps1 == 0) s.EventAge1 = 0;
  }

  if (x.callMeasurement) {
    int at = measurement.StepCount;
    if (at >= 0 && at < CALL_TRACE_ENTRIES) {
      if (measurement.FrequencyTrace) measurement.FrequencyTrace[at] = static_cast<int16_t>(p);
      if (measurement.AmplitudeTrace) measurement.AmplitudeTrace[at] = static_cast<int16_t>(m);
    }
  }

  // Second event.
  if (ok2 && peakInBand) {
    s.RunSteps2 += 1;
    if (s.EventAge2 == 0) {
      s.EventAge2 = 1;
      if (s.EventAge1 == 0) gPlatformHooks.BeginCallMeasurement(c, x.step->StartSample, 1);
    }
    if (s.RunSteps2 > s.WtMinDur2Steps) {
      s.HoldSteps2 = s.WtHoldSteps;
      if (!cf.WtMaxDurEnable[c]) out.hit = true;
    }
  } else {
    s.RunSteps2 = 0;
    if (s.HoldSteps2 == 0) s.EventAge2 = 0;
  }

  // End of the first event.
  if (s.HoldSteps1 == 1) {
    int32_t len = s.EventAge1 - s.WtHoldSteps + 1;
    if (len >= s.WtMinDurSteps && len >= s.WtMinDurTotalSteps) {
      if (EventAccepted(c, len, s.WtMaxDurSteps)) {
        if (cf.WtMaxDurEnable[c]) out.hit = true;
        out.markedAge = s.EventAge1;
      }
      if (x.callMeasurement && s.EventAge2 == 0) FinishMeasuredCall(x);
      if (s.RecordingOpen || PlaysFile(*x.device)) CountAcceptedCall(x, len);
    }
    s.HoldSteps1 = 0;
    s.EventAge1 = 0;
  }

  // End of the second event.
  if (s.HoldSteps2 == 1) {
    int32_t len = s.EventAge2 - s.WtHoldSteps + 1;
    if (len >= s.WtMinDur2Steps) {
      if (EventAccepted(c, len, s.WtMaxDur2Steps)) {
        if (cf.WtMaxDurEnable[c]) out.hit = true;
        if (out.markedAge == 0) out.markedAge = s.EventAge2;
      }
      if (x.callMeasurement && s.EventAge1 == 0) FinishMeasuredCall(x);
    }
    s.HoldSteps2 = 0;
    s.EventAge2 = 0;
    s.RatioHold = 0;
    s.LevelHold = 0;
    s.EntropyHold = 0;
  }

  s.LastPeakBin = p;
  if (gUsvMonitoring && x.step->LastStep) gPlatformHooks.UpdateUsvList(c);
  return out;
}

// --- level trigger -----------------------------------------------------------------------

int32_t LevelOfStep(const StepContext& x) {
  int c = x.channel;
  if (gConfig.FreqRange[c]) {
    if (gConfig.Energy[c]) {
      int32_t energy = static_cast<int32_t>(std::sqrt(x.band.Power) * 10.0f);
      return static_cast<int32_t>(energy * 1.41);
    }
    return static_cast<int32_t>(x.band.Maximum * 2.443);
  }
  int32_t v;
  if (gConfig.Rms[c]) {
    v = x.step->FrameRms;
  } else {
    v = -x.step->FrameMin;
    if (x.step->FrameMax > v) v = x.step->FrameMax;
  }
  return static_cast<int32_t>((v / 4) * 1.2215);
}

void UpdateWindRainRejection(const StepContext& x, int32_t level) {
  int c = x.channel;
  ChannelState& s = *x.state;
  double windHit = (level > s.WindThreshold && x.band.EntropyRatio > gConfig.RwEntropy[c]) ? 1.0 : 0.0;
  s.WindDuty += (windHit - s.WindDuty) * s.WindCoefficient;
  if (s.WindDuty > gConfig.RwDutyCycle[c])
    s.WindRainBlock = WindRainHoldSteps(DeviceSampleRate(*x.device), gConfig.RwHoldTime[c], x.n, x.ov);
  if (s.WindRainBlock > 0) s.WindRainBlock -= 1;
}

// Amplitude and energy of a step for the call measurement with the peak-to-peak option.
void MeasureFrameEnergy(const StepContext& x, int32_t* amplitude, double* energy) {
  int first = x.n / 2 - (x.n / x.ov) / 2;
  int end = x.n / 2 + (x.n / x.ov) / 2;  // one past the last sample
  if (end <= first) {
    *amplitude = -65535;
    *energy = 0.0;
    return;
  }
  *amplitude = x.step->FrameMax - x.step->FrameMin;
  double sum = 0.0;
  for (int i = first; i < end; ++i) {
    double v = 0.0;
    if (x.step->Frame)
      v = x.step->Frame[i];
    else if (x.step->Frame8)
      v = static_cast<int>(x.step->Frame8[i]) - 128;
    sum += v * v;
  }
  *energy = sum;
}

bool RunLevelTrigger(const StepContext& x, bool whistleRan, int32_t* levelOut) {
  const int c = x.channel;
  ChannelState& s = *x.state;
  CallMeasurement& measurement = gCallMeasurements[c];

  int32_t level = LevelOfStep(x);
  *levelOut = level;
  bool entropyOk = true;
  if (gConfig.EntropyEnable[c]) entropyOk = x.band.EntropyRatio < gConfig.EntropyLimit[c];
  if (gConfig.RejectWind[c]) UpdateWindRainRejection(x, level);

  bool hit = level > s.TriggerThreshold && entropyOk;
  // With entropy on, a tonal band alone makes a call step. Without it entropyOk is always
  // true, so a step also needs the level hit: else every quiet step would continue the call
  // and none would ever end.
  // A band without any energy has no entropy ratio (0): it is not taken for a tonal call.
  bool callStep = gConfig.EntropyEnable[c] ? entropyOk && x.band.Maximum > 0 : hit;
  if (hit) {
    if (gSyncDeviceTriggers)
      gPendingChannelHits[c] = LEVEL_HIT;
    else
      TriggerSourceEntry(c) = LEVEL_HIT;
  }

  if (entropyOk && (gTrackFrequency != 0 || x.callMeasurement)) {
    // The band's running maximum, as a walk over its bins leaves it: the peak bin moves to the
    // first bin of the maximum, and the tracked peak takes it when it is higher.
    const int32_t running = x.band.Maximum;
    if (running > 0) gCurrentPeakBin[c] = x.spectrum.BandPeakBin;
    if (gTrackFrequency != 0 && x.hi > x.lo) {
      if (running > gTrackedPeakLevel[c]) {
        gTrackedPeakLevel[c] = running;
        gTrackedPeakBin[c] = gCurrentPeakBin[c];
      }
      gTrackedPeakTime[c] = x.step->TimeNow;
      gPeakTrackingFlag[c] = TRACKING_ON;
    }
    if (x.callMeasurement && !whistleRan && callStep) {
      if (measurement.StepCount == 0) gPlatformHooks.BeginCallMeasurement(c, x.step->StartSample, 1);
      int32_t amplitude = running;
      double energy = 0.0;
      if (gCallSettings.Flags2 & PEAK_TO_PEAK_ENERGY) MeasureFrameEnergy(x, &amplitude, &energy);
      s.HoldSteps1 = s.WtHoldSteps;
      gPlatformHooks.AddCallMeasurementStep(c, gCurrentPeakBin[c], amplitude, 1, 0, energy);
    }
  } else {
    EndPeakTracking(c);
  }
  if (x.callMeasurement && !whistleRan && !callStep && measurement.StepCount != 0) {
    if (s.HoldSteps1 == 1) {
      measurement.StepCount -= s.WtHoldSteps;
      gPlatformHooks.EvaluateCall(c);
    } else {
      measurement.StepCount += 1;
    }
    if (s.HoldSteps1 != 0) s.HoldSteps1 -= 1;
  }
  return hit;
}

}  // namespace

namespace {

// The exact part of the band sums: bins lo .. b - 1 (b returned) have integer sums of at most
// 2^24, where a float sum in bin order is exact at every step and so equals them. It stops
// before the first chunk that has a bin outside 0 .. 2^12 or would take the squares past 2^24.
int SumBandExactly(const int16_t* spectrum, int lo, int hi, int32_t* sumOut, int32_t* squaresOut,
                   int32_t* maximumOut) {
  constexpr int32_t EXACT_LIMIT = 1 << 24;
  constexpr int32_t EXACT_BIN = 1 << 12;  // its square is 2^24
  int32_t exactSum = 0, exactSquares = 0, maximum = 0;
  int b = lo;
  // With every bin at most 2^12, fewer than 2^12 bins keep the plain sum within 2^24.
  if (hi - lo > EXACT_BIN) return b;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i limit = _mm_set1_epi16(EXACT_BIN);
  __m128i high = zero, sums = zero;
  for (; b + 16 <= hi; b += 16) {
    __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + b));
    __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + b + 8));
    __m128i outside = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v0, zero), _mm_cmpgt_epi16(v0, limit)),
                                   _mm_or_si128(_mm_cmplt_epi16(v1, zero), _mm_cmpgt_epi16(v1, limit)));
    if (_mm_movemask_epi8(outside)) break;
    __m128i squares = _mm_add_epi32(_mm_madd_epi16(v0, v0), _mm_madd_epi16(v1, v1));
    squares = _mm_add_epi32(squares, _mm_shuffle_epi32(squares, 0x4E));
    squares = _mm_add_epi32(squares, _mm_shuffle_epi32(squares, 0xB1));
    int32_t chunkSquares = _mm_cvtsi128_si32(squares);
    if (exactSquares + chunkSquares > EXACT_LIMIT) break;
    exactSquares += chunkSquares;
    sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_madd_epi16(v0, ones), _mm_madd_epi16(v1, ones)));
    high = _mm_max_epi16(high, _mm_max_epi16(v0, v1));
  }
  sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0x4E));
  sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0xB1));
  exactSum = _mm_cvtsi128_si32(sums);
  high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0x4E));
  high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0xB1));
  high = _mm_max_epi16(high, _mm_shufflelo_epi16(high, 0xB1));
  maximum = static_cast<int16_t>(_mm_cvtsi128_si32(high));
#else
  for (; b + 16 <= hi; b += 16) {
    int32_t low = 0, high = 0, sum = 0, squares = 0;
    for (int i = 0; i < 16; ++i) {
      int32_t m = spectrum[b + i];
      low = m < low ? m : low;
      high = m > high ? m : high;
      sum += m;
      // Clamped so that the square cannot overflow; a clamped bin drops the chunk below.
      int32_t q = m < 0 ? 0 : m > EXACT_BIN ? EXACT_BIN + 1 : m;
      squares += q * q;
    }
    if (low < 0 || high > EXACT_BIN || exactSquares + squares > EXACT_LIMIT) break;
    exactSum += sum;
    exactSquares += squares;
    maximum = high > maximum ? high : maximum;
  }
#endif
  *sumOut = exactSum;
  *squaresOut = exactSquares;
  *maximumOut = maximum;
  return b;
}

}  // namespace

BandValues MeasureBand(const int16_t* spectrum, int lo, int hi) {
  BandValues v{};
  if (hi <= lo) return v;
  int32_t exactSum = 0, exactSquares = 0, maximum = 0;
  int b = SumBandExactly(spectrum, lo, hi, &exactSum, &exactSquares, &maximum);
  float sum = static_cast<float>(exactSum), squares = static_cast<float>(exactSquares);
  for (; b < hi; ++b) {
    float m = spectrum[b];
    if (spectrum[b] > maximum) maximum = spectrum[b];
    sum += m;
    squares += m * m;
  }
  float count = static_cast<float>(hi - lo);
  v.Maximum = maximum;
  v.Mean = sum / count;
  v.Power = squares / count;
  float root = std::sqrt(v.Power);
  v.EntropyRatio = root > 0.0f ? v.Mean / root : 0.0f;
  return v;
}

namespace {

// First bin of from .. to - 1 holding value (a maximum found there).
int FirstBinOf(const int16_t* spectrum, int from, int to, int16_t value) {
  int b = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(value);
  for (; b + 8 <= to; b += 8) {
    const int mask = _mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + b)), wanted));
    if (mask) return b + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
#endif
  while (b < to && spectrum[b] != value) ++b;
  return b;
}

}  // namespace

namespace {

// The largest of bins from .. to - 1 and 0. Overlapping vectors at the end: a maximum does not
// mind a bin read twice.
int32_t RangeMaximum(const int16_t* spectrum, int from, int to) {
  int32_t best = 0;
  int b = from;
#if defined(__SSE2__)
  if (to - from >= 8) {
    __m128i high = _mm_setzero_si128();
    for (; b + 8 <= to; b += 8) high = _mm_max_epi16(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + b)));
    high = _mm_max_epi16(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + to - 8)));
    high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0x4E));
    high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0xB1));
    high = _mm_max_epi16(high, _mm_shufflelo_epi16(high, 0xB1));
    return static_cast<int16_t>(_mm_cvtsi128_si32(high));
  }
#endif
  for (; b < to; ++b) best = spectrum[b] > best ? spectrum[b] : best;
  return best;
}

// The band lo .. hi - 1 (hi > lo): its maximum (at least 0) and, when every bin is 0 .. 2^12
// and the squares add up to at most 2^24, its integer sum and sum of squares (returns false
// otherwise).
bool SumBand(const int16_t* spectrum, int lo, int hi, int32_t* maximum, int64_t* sum, int64_t* squares) {
  constexpr int32_t EXACT_LIMIT = 1 << 24;
  constexpr int32_t EXACT_BIN = 1 << 12;
  int b = lo;
  int32_t high = 0, low = 0;
  int64_t total = 0, totalSquares = 0;
  bool exact = true;
#if defined(__SSE2__)
  if (hi - lo >= 8) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1), limit = _mm_set1_epi16(EXACT_BIN);
    const __m128i squaresLimit = _mm_set1_epi32(EXACT_LIMIT);
    __m128i highs = zero, lows = zero, sums = zero, squareSums = zero, bad = zero;
    auto add = [&](__m128i m) {
      highs = _mm_max_epi16(highs, m);
      lows = _mm_min_epi16(lows, m);
      // Clamped so that no lane can overflow before the limit shows; a clamped bin is outside anyway.
      const __m128i clamped = _mm_min_epi16(_mm_max_epi16(m, zero), limit);
      squareSums = _mm_add_epi32(squareSums, _mm_madd_epi16(clamped, clamped));
      bad = _mm_or_si128(bad, _mm_cmpgt_epi32(squareSums, squaresLimit));
      sums = _mm_add_epi32(sums, _mm_madd_epi16(clamped, ones));
    };
    for (; b + 8 <= hi; b += 8) add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + b)));
    if (b < hi) {
      // The last eight bins, those already added masked to 0.
      const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
      const __m128i fresh = _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<int16_t>(b - (hi - 8) - 1)));
      add(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(spectrum + hi - 8)), fresh));
      b = hi;
    }
    auto add32 = [](__m128i x) {
      x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
      x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
      return static_cast<int64_t>(_mm_cvtsi128_si32(x));
    };
    highs = _mm_max_epi16(highs, _mm_shuffle_epi32(highs, 0x4E));
    highs = _mm_max_epi16(highs, _mm_shuffle_epi32(highs, 0xB1));
    highs = _mm_max_epi16(highs, _mm_shufflelo_epi16(highs, 0xB1));
    lows = _mm_min_epi16(lows, _mm_shuffle_epi32(lows, 0x4E));
    lows = _mm_min_epi16(lows, _mm_shuffle_epi32(lows, 0xB1));
    lows = _mm_min_epi16(lows, _mm_shufflelo_epi16(lows, 0xB1));
    high = static_cast<int16_t>(_mm_cvtsi128_si32(highs));
    low = static_cast<int16_t>(_mm_cvtsi128_si32(lows));
    exact = _mm_movemask_epi8(bad) == 0;
    total = add32(sums);
    totalSquares = add32(squareSums);
  }
#endif
  for (; b < hi; ++b) {
    const int32_t m = spectrum[b];
    high = m > high ? m : high;
    low = m < low ? m : low;
    total += m;
    totalSquares += static_cast<int64_t>(m) * m;
  }
  *maximum = high;
  *sum = total;
  *squares = totalSquares;
  return exact && low >= 0 && high <= EXACT_BIN && totalSquares <= EXACT_LIMIT;
}

}  // namespace

// Where every band bin is 0 .. 2^12 and the squares add up to at most 2^24, a float sum in bin
// order is exact at every step, so the integer sums are MeasureBand's values; a louder band
// takes MeasureBand itself. Each value from a loop over its own bins.
SpectrumValues MeasureSpectrum(const int16_t* spectrum, int bins, int lo, int hi, int corner, unsigned parts) {
  SpectrumValues v{};
  const bool sums = (parts & SPECTRUM_SUMS) != 0;
  if (hi > lo && !sums) {
    v.Band.Maximum = RangeMaximum(spectrum, lo, hi);
  } else if (hi > lo) {
    int32_t maximum = 0;
    int64_t sum = 0, squares = 0;
    if (SumBand(spectrum, lo, hi, &maximum, &sum, &squares)) {
      const float count = static_cast<float>(hi - lo);
      v.Band.Maximum = maximum;
      v.Band.Mean = static_cast<float>(sum) / count;
      v.Band.Power = static_cast<float>(squares) / count;
      const float root = std::sqrt(v.Band.Power);
      v.Band.EntropyRatio = root > 0.0f ? v.Band.Mean / root : 0.0f;
    } else {
      v.Band = MeasureBand(spectrum, lo, hi);
    }
  }
  if (hi > lo && (parts & SPECTRUM_BAND_PEAK))
    v.BandPeakBin = v.Band.Maximum > 0 ? FirstBinOf(spectrum, lo, hi, static_cast<int16_t>(v.Band.Maximum)) : 0;
  if (!(parts & SPECTRUM_OUTSIDE)) return v;
  const int wideEnd = bins - 1;  // one past bins - 2
  v.HighMaximum = RangeMaximum(spectrum, corner, wideEnd);
  if (corner >= 2 && corner <= wideEnd) {
    // Bins 2 .. corner - 1 are below the corner and in the wide range.
    const int32_t middle = RangeMaximum(spectrum, 2, corner);
    v.LowMaximum = std::max<int32_t>(middle, spectrum[1]);
    v.WideMaximum = std::max(middle, v.HighMaximum);
  } else {
    v.LowMaximum = RangeMaximum(spectrum, 1, corner);
    v.WideMaximum = RangeMaximum(spectrum, 2, wideEnd);
  }
  v.WidePeakBin = v.WideMaximum > 0 ? FirstBinOf(spectrum, 2, wideEnd, static_cast<int16_t>(v.WideMaximum)) : 0;
  return v;
}

int WhistleLabelSpan(int channel, int32_t len, double* start, double* end) {
  const ChannelState& s = gChannelStates[channel];
  const DeviceState& d = gDeviceStates[s.DeviceIndex];
  int n = gConfig.FftLength;
  int ov = gConfig.Overlap;
  int32_t rate = DeviceSampleRate(d);
  if (n <= 0 || ov <= 0 || rate <= 0) return 0;
  // Offset k: the block's samples per channel divided by N and again by Ov (integer
  // divisions in this order).
  int32_t k = 0;
  if (d.AssignedCount > 0 && d.BytesPerSample > 0)
    k = d.BufferBytes / d.AssignedCount / d.BytesPerSample / n / ov;
  if (IsFreeRunningFileSource(d)) k *= 2;
  double stepSamples = n / ov;
  double pos = static_cast<double>(s.RecordingSteps) - s.WtHoldSteps + k;
  *end = (pos * stepSamples - n / 2) / rate;
  *start = ((pos - len) * stepSamples - n / 2) / rate;
  return 1;
}

int32_t WindRainHoldSteps(int32_t sampleRate, float holdSeconds, int fftLength, int overlap) {
  if (fftLength <= 0 || overlap <= 0) return 1;
  // Seconds times steps per second (rate / (N / Ov)).
  int32_t steps = static_cast<int32_t>(static_cast<double>(sampleRate) * holdSeconds * overlap / fftLength);
  return steps < 1 ? 1 : steps;
}

DetectionPlan PlanChannelDetection(int channel) {
  const ChannelState& s = gChannelStates[channel];
  const Configuration& cf = gConfig;
  DetectionPlan plan{};
  plan.FftLength = cf.FftLength;
  plan.Overlap = cf.Overlap > 0 ? cf.Overlap : 1;
  plan.StepSamples = plan.FftLength / plan.Overlap;
  const int enlarge = cf.Enlarge > 0 ? cf.Enlarge : 1;
  plan.Lo = std::max(0, s.LowerBin / enlarge);
  plan.Hi = std::min(s.UpperBin / enlarge, plan.FftLength / 2);
  plan.Corner = RatioCorner(s, plan.FftLength);
  plan.CallMeasurement = HasBits(gCallSettingsFlags, CALL_MEASUREMENT_ON);
  const bool whistleRuns = cf.WhistleTracking[channel] || cf.WtBcf[channel] || gUsvMonitoring;
  // The band's peak bin for the whistle's own peak, the peak tracking and the call measurement.
  if ((whistleRuns && !cf.WtOutside[channel]) || gTrackFrequency != 0 || plan.CallMeasurement)
    plan.Parts |= SPECTRUM_BAND_PEAK;
  // The maxima around the corner and the wide peak only for the whistle analysis that reads them.
  if (whistleRuns && (cf.HiLowRatioEnable[channel] || cf.WtOutside[channel])) plan.Parts |= SPECTRUM_OUTSIDE;
  // The band's mean and power only for the energy level, the entropy and the wind/rain rejection.
  if (cf.Energy[channel] || cf.EntropyEnable[channel] || cf.RejectWind[channel]) plan.Parts |= SPECTRUM_SUMS;
  plan.BatCallFilterOnly = whistleRuns && gPlatformHooks.UsesBatCallFilterOnly(&cf, channel, gUsvMonitoring);
  return plan;
}

DetectionResult DetectChannelStep(int channel, const DetectionStep& step) {
  DetectionResult result{};
  ChannelState& s = gChannelStates[channel];
  const DeviceState& device = gDeviceStates[s.DeviceIndex];
  const Configuration& cf = gConfig;
  DetectionPlan ownPlan;
  if (!step.Plan) ownPlan = PlanChannelDetection(channel);
  const DetectionPlan& plan = step.Plan ? *step.Plan : ownPlan;

  StepContext x{};
  x.channel = channel;
  x.state = &s;
  x.device = &device;
  x.step = &step;
  x.n = plan.FftLength;
  x.ov = plan.Overlap;
  x.stepSamples = plan.StepSamples;
  x.lo = plan.Lo;
  x.hi = plan.Hi;
  x.callMeasurement = plan.CallMeasurement != 0;
  x.batCallFilterOnly = plan.BatCallFilterOnly != 0;
  x.spectrum = MeasureSpectrum(step.Spectrum, x.n / 2, x.lo, x.hi, plan.Corner, plan.Parts);
  x.band = x.spectrum.Band;

  // A step that starts in the padding behind a file's end is no input: not elapsed time.
  const int64_t frameBytes = FrameBytes(device);
  const bool input = device.BlockPadBytes <= 0 || frameBytes <= 0 ||
                     static_cast<int64_t>(step.StartSample - device.SampleCount) * frameBytes < BlockInputBytes(device);
  if ((s.RecordingOpen || PlaysFile(device)) && input) s.RecordingSteps += 1;

  bool whistleFamily = cf.WhistleTracking[channel] || cf.WtBcf[channel];
  bool hit = false;
  if (cf.EntropyEnable[channel] || cf.RejectWind[channel]) result.EntropyRatio = x.band.EntropyRatio;

  if (whistleFamily || gUsvMonitoring) {
    WhistleOutcome w = RunWhistleAnalysis(x);
    result.WhistleRan = 1;
    result.PeakBin = w.peakBin;
    result.MarkedEventAge = w.markedAge;
    result.Level = w.level;
    if (whistleFamily && w.hit) {
      SetTriggerLowByte(channel, WHISTLE_HIT);
      result.Hit = WHISTLE_HIT;
      hit = true;
    }
  }
  if (!whistleFamily) {
    if (RunLevelTrigger(x, result.WhistleRan != 0, &result.Level)) {
      result.Hit = LEVEL_HIT;
      hit = true;
    }
  }

  if (hit) {
    if (s.MinSyllableSamples != 0) {
      int32_t frameBytes = device.BytesPerSample * device.AssignedCount;
      if (frameBytes > 0) s.HitSamples += step.StepBytes / frameBytes;
      if (s.HitSamples > s.MaxHitSamples) s.MaxHitSamples = s.HitSamples;
    } else {
      s.HitSamples = 0;
    }
  }
  return result;
}
