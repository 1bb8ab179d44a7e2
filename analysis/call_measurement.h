// Per-channel call measurement: the running record of a call as the analysis steps pass,
// and the checks of its evaluation. Quantities stay in FFT bins and analysis steps here;
// the row texts (analysis/call_rows.h) turn them into Hz and seconds.
#pragma once
#include <cstdint>

#include "analysis/call_services.h"

// Analysis units of a channel, from the saved rate of its device slot.
struct CallUnits {
  int32_t SampleRate;  // SampleRate[DeviceSlot[ch]]
  double BinHz;        // Hz per FFT bin
  double StepSeconds;  // seconds per analysis step
};
CallUnits GetCallUnits(int channel);

// Monitoring start: running values cleared, trace buffers (re)allocated, amplitude
// threshold from the reject setting. A failed allocation queues an error box per buffer;
// the channel then measures without traces.
void CallReset(int channel);
// Frees both trace buffers of the channel (monitoring stop, end of program).
void ReleaseCallTraceBuffers(int channel);

// The replay of a tracked call: restarts the extremes, feeds the stored trace through
// AddCallMeasurementStep (never beyond the buffers) and computes the curvature when asked.
void ReplayCallMeasurement(int channel);

// 1 when the gates let the ended call be evaluated (saving, pause and AND-gate options);
// 0 leaves the running values as they are.
int AreCallEvaluationGatesOpen(int channel);
// 1 when the call is shorter than MinCallDuration; its step count, loud steps and energy
// are then cleared.
int DropShortCall(int channel);
// Seconds from the last evaluated call's start to this one's (Interval / SampleRate);
// negative when there is no earlier call.
double GetCallGapSeconds(int channel);
// Numbers the accepted call: with GROUPS and a gap above GroupTime the group number goes
// up (returns 1: the caller closes the previous group); then PreviousStart and CallNumber
// advance. Returns 0 when no new group began.
int NumberEvaluatedCall(int channel);
// The end of an evaluation: step count, loud steps and energy back to 0.
void ClearRunningCall(int channel);
