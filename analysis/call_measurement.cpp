/*
 * Measures calls per channel as bins and amplitudes arrive one analysis step at a time, keeping
 * the running results in gCallMeasurements and taking its options from gCallSettings. CallReset
 * has to come first, since it prepares the trace buffers and the amplitude threshold;
 * BeginCallMeasurement then opens a call and AddCallMeasurementStep feeds it. A call can be
 * measured again from its stored traces, with the same step function running on an explicit index.
 * The other functions judge the ended call: gates, length check and numbering, where the start
 * saved by one call gives the next its interval.
 */
#include "analysis/call_measurement.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/platform_hooks.h"
#include "engine/trigger.h"
#include "settings/configuration.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"

namespace {

// Start value for minima and, negated, for the largest slope, so that the first real value
// replaces it.
constexpr int32_t START_MIN = 1000000000;
constexpr uint32_t NO_POSITION_HALF = 0x7fffffff;
constexpr uint32_t MB_OK_ICON_ERROR = 0x10;

// SlopeCalcDistance limited to the slope window.
int SlopeDistance() {
  int d = gCallSettings.SlopeCalcDistance;
  if (d < 1) d = 1;
  // SlopeDistance is used as an index into SlopeWindow, so it stops at the last slot; the lower
  // limit of 1 keeps a step from being compared with itself.
  if (d > CALL_SLOPE_WINDOW - 1) d = CALL_SLOPE_WINDOW - 1;
  return d;
}

// TraceMaxEntries limited to what the buffers hold.
int TraceLimit() {
  int limit = gCallSettings.TraceMaxEntries;
  if (limit > CALL_TRACE_MAX_STEPS) limit = CALL_TRACE_MAX_STEPS;
  return limit;
}

// Zero-filled, and null instead of an exception when memory runs out; the channel record owns the
// array until ReleaseCallTraceBuffers deletes it.
int16_t* AllocateTrace() { return new (std::nothrow) int16_t[CALL_TRACE_ENTRIES](); }

}  // namespace

// Settings of zero or below count as 1 in the divisions, while SampleRate is returned as stored.
// With a rate of 48000, FftLength 512 and Overlap 2, a bin is 93.75 Hz and a step 512 / 96000 s,
// about 5.3 ms.
CallUnits GetCallUnits(int channel) {
  CallUnits u{};
  u.SampleRate = gConfig.SampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
  const double n = gConfig.FftLength > 0 ? gConfig.FftLength : 1;
  const double ov = gConfig.Overlap > 0 ? gConfig.Overlap : 1;
  const double rate = u.SampleRate > 0 ? u.SampleRate : 1;
  u.BinHz = rate / n;
  u.StepSeconds = n / (ov * rate);
  return u;
}

void ReleaseCallTraceBuffers(int channel) {
  CallMeasurement& m = gCallMeasurements[channel];
  delete[] m.FrequencyTrace;
  delete[] m.AmplitudeTrace;
  // Null pointers make a second release harmless and let AddCallMeasurementStep skip the trace.
  m.FrequencyTrace = nullptr;
  m.AmplitudeTrace = nullptr;
}

void CallReset(int channel) {
  CallMeasurement& m = gCallMeasurements[channel];
  const uint64_t none = (static_cast<uint64_t>(NO_POSITION_HALF) << 32) | NO_POSITION_HALF;
  m.StartPosition = none;
  m.PreviousStart = none;
  m.StepCount = 0;
  m.LoudStepCount = 0;
  m.EnergySum = 0.0;
  // Releasing before allocating keeps a repeated reset from leaking the earlier buffers.
  ReleaseCallTraceBuffers(channel);
  m.FrequencyTrace = AllocateTrace();
  if (!m.FrequencyTrace)
    QueueMessageBox("CallReset : GlobalAlloc failed ", "Quorvel-TOLVANE Error", MB_OK_ICON_ERROR);
  m.AmplitudeTrace = AllocateTrace();
  if (!m.AmplitudeTrace)
    QueueMessageBox("CallReset : GlobalAlloc failed ", "Quorvel-TOLVANE Error", MB_OK_ICON_ERROR);
  m.StatisticsChanged = 0;
  // Stays 0 without REJECT_QUIET, which still leaves steps of amplitude 0 out of the loud ones.
  // Otherwise decibels become an amplitude on a scale where 0 dB is 10000: -40 dB gives 10^-2 *
  // 10000 = 100.
  m.AmplitudeThreshold = 0;
  if (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::REJECT_QUIET)
    m.AmplitudeThreshold =
        static_cast<int32_t>(std::pow(10.0, gCallSettings.RejectThreshold * 0.05) * 10000.0);
}

void BeginCallMeasurement(int channel, uint64_t startSample, int newCall) {
  CallMeasurement& m = gCallMeasurements[channel];
  // A replay passes newCall 0, which keeps the start, the interval and the StepCount that tells it
  // how many steps to read.
  if (newCall) {
    const uint32_t low = static_cast<uint32_t>(startSample);
    const uint32_t previousLow = static_cast<uint32_t>(m.PreviousStart);
    // Works on the low 32 bits: a start at 150000 after one at 100000 gives 50000, and a start not
    // above the previous one gives -1.
    m.Interval = low > previousLow ? static_cast<int32_t>(low - previousLow) : -1;
    m.StartPosition = startSample;
    m.StepCount = 0;
    m.LoudStepCount = 0;
    m.EnergySum = 0.0;
  }
  m.MaxFrequencyBin = 0;
  m.MaxFrequencyStep = 0;
  // Stays at START_MIN when no step of the call is above the threshold.
  m.MinFrequencyBin = START_MIN;
  m.MinFrequencyStep = 0;
  m.FrequencySum = 0;
  m.PeakAmplitude = 0;
  m.PeakFrequencyBin = 0;
  m.PeakStep = 0;
  m.MaxSlope = -START_MIN;
  m.MaxSlopeStep = 0;
  m.MinSlope = START_MIN;
  m.MinSlopeStep = 0;
  m.StartFrequencyBin = 0;
  m.EndFrequencyBin = 0;
  m.Curvature = 0.0f;
}

void AddCallMeasurementStep(int channel, int bin, int amplitude, int live, int index,
                            double energy) {
  CallMeasurement& m = gCallMeasurements[channel];
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  const uint32_t flags2 = static_cast<uint32_t>(gCallSettings.Flags2);
  // Live steps are numbered by StepCount, which advances at the end; a replay brings its own index
  // and leaves StepCount and the traces alone.
  const int i = live ? m.StepCount : index;
  if (i == 0) m.StartFrequencyBin = bin;
  if (live && (flags & CallFlags::TRACE) && i >= 0 && i < TraceLimit()) {
    if (m.FrequencyTrace) m.FrequencyTrace[i] = static_cast<int16_t>(bin);
    if (m.AmplitudeTrace) m.AmplitudeTrace[i] = static_cast<int16_t>(amplitude);
  }
  const int d = SlopeDistance();
  if (flags & (CallFlags::MIN_SLOPE | CallFlags::MAX_SLOPE)) {
    // Runs from the oldest slot down, so each bin is moved before its slot is overwritten; slot 0
    // then takes the newest.
    for (int k = d; k >= 1; --k) m.SlopeWindow[k] = m.SlopeWindow[k - 1];
    m.SlopeWindow[0] = bin;
  }
  m.EndFrequencyBin = bin;
  // Frequency sum and extremes take loud steps only; the start and end bins, the energy and the
  // peak ignore this threshold.
  if (amplitude > m.AmplitudeThreshold) {
    m.FrequencySum += bin;
    m.LoudStepCount += 1;
    if (bin > m.MaxFrequencyBin) {
      m.MaxFrequencyBin = bin;
      m.MaxFrequencyStep = i;
    }
    if (bin < m.MinFrequencyBin) {
      m.MinFrequencyBin = bin;
      m.MinFrequencyStep = i;
    }
  }
  if (flags2 & CallFlags2::TIME_SIGNAL_LEVEL)
    m.EnergySum += energy;
  else
    m.EnergySum += static_cast<double>(amplitude) * amplitude;
  // The strict comparison keeps the first of several equal peaks.
  if (amplitude > m.PeakAmplitude) {
    m.PeakAmplitude = amplitude;
    m.PeakFrequencyBin = bin;
    m.PeakStep = i;
  }
  // Needs d earlier steps of this call in the window. The change is booked at the middle of its
  // span: with d = 4 at step 10 it is the bin of step 10 minus that of step 6, noted at step 8.
  if (i >= d) {
    const int change = m.SlopeWindow[0] - m.SlopeWindow[d];
    if (change > m.MaxSlope) {
      m.MaxSlope = change;
      m.MaxSlopeStep = i - d / 2;
    }
    if (change < m.MinSlope) {
      m.MinSlope = change;
      m.MinSlopeStep = i - d / 2;
    }
  }
  if (live) m.StepCount += 1;
}

void ReplayCallMeasurement(int channel) {
  CallMeasurement& m = gCallMeasurements[channel];
  BeginCallMeasurement(channel, 0, 0);
  if (!m.FrequencyTrace || !m.AmplitudeTrace) return;
  // The tracked path stops a call at CALL_TRACE_MAX_STEPS; a count beyond the buffers
  // (or below zero after the hold was taken off) replays only what was stored.
  int steps = m.StepCount;
  if (steps > CALL_TRACE_ENTRIES) steps = CALL_TRACE_ENTRIES;
  for (int i = 0; i < steps; ++i)
    AddCallMeasurementStep(channel, m.FrequencyTrace[i], m.AmplitudeTrace[i], 0, i, 0.0);
  if (!(static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::CURVATURE) || steps <= 0) return;
  float sum = 0.0f;
  int counted = 0;
  const float span = static_cast<float>(m.EndFrequencyBin - m.StartFrequencyBin);
  const float total = static_cast<float>(m.StepCount);
  // Curvature is the mean distance of the loud steps from a straight line between start and end
  // bin, positive when the trace lies above it. With start 100, end 200 and 10 steps, the line at
  // step 5 is at 150, so a stored bin of 170 adds 20.
  for (int i = 0; i < steps; ++i) {
    if (m.AmplitudeTrace[i] <= m.AmplitudeThreshold) continue;
    const float line = static_cast<float>(i) / total * span + static_cast<float>(m.StartFrequencyBin);
    sum += static_cast<float>(m.FrequencyTrace[i]) - line;
    counted += 1;
  }
  m.Curvature = counted ? sum / static_cast<float>(counted) : 0.0f;
}

// Each option blocks only when its flag is set; ONLY_GATES_OPEN needs both AND/AND-NOT pairs to be
// open.
int AreCallEvaluationGatesOpen(int channel) {
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  const uint32_t flags2 = static_cast<uint32_t>(gCallSettings.Flags2);
  if ((flags2 & CallFlags2::ONLY_WHILE_SAVING) && !gChannelStates[channel].RecordingOpen) return 0;
  if ((flags & CallFlags::ONLY_UNPAUSED) && gPaused) return 0;
  if (flags & CallFlags::ONLY_GATES_OPEN) {
    const TriggerLogicSettings& logic = gTriggerLogicSettings;
    if (!IsTriggerGateOpen(logic.triggerand, logic.triggerandnot)) return 0;
    if (!IsTriggerGateOpen(logic.triggerand2, logic.triggerandnot2)) return 0;
  }
  return 1;
}

int DropShortCall(int channel) {
  CallMeasurement& m = gCallMeasurements[channel];
  const CallUnits u = GetCallUnits(channel);
  // A call exactly as long as the minimum is kept. At 5 ms per step and a minimum of 20 ms, 3
  // steps are dropped and 5 pass. A dropped call leaves PreviousStart alone, so the next interval
  // still counts from the last numbered call.
  if (m.StepCount * u.StepSeconds >= gCallSettings.MinCallDuration) return 0;
  ClearRunningCall(channel);
  return 1;
}

double GetCallGapSeconds(int channel) {
  const CallUnits u = GetCallUnits(channel);
  return static_cast<double>(gCallMeasurements[channel].Interval) / (u.SampleRate > 0 ? u.SampleRate : 1);
}

int NumberEvaluatedCall(int channel) {
  CallMeasurement& m = gCallMeasurements[channel];
  int newGroup = 0;
  // Uses the Interval fixed when the call began, so moving PreviousStart below affects the next
  // call, not this decision.
  if (GetCallGapSeconds(channel) > gCallSettings.GroupTime &&
      (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::GROUPS)) {
    m.GroupNumber += 1;
    newGroup = 1;
  }
  m.PreviousStart = m.StartPosition;
  m.CallNumber += 1;
  return newGroup;
}

// The traces, the extremes and PreviousStart are left as they are.
void ClearRunningCall(int channel) {
  CallMeasurement& m = gCallMeasurements[channel];
  m.StepCount = 0;
  m.LoudStepCount = 0;
  m.EnergySum = 0.0;
}
