// Block processing of tolvane_ines: every block a device delivers is cut into analysis steps,
// each step of each channel gives a spectrum column, levels and a detection, and each deciding
// channel then decides whether to open, hold or close its recording. Platform-free; drawing,
// sounds, the digital inputs and the control outputs go through gRoadHooks.
#pragma once
#include <cstdint>

#include "legacy/engine/channel_state.h"

// The steps of one block: how many, how far apart, and the bytes the block counts as done
// (taken before any thinning: what is written and counted down).
struct StepPlan {
  int64_t Steps;
  int64_t StepBytes;
  int64_t ProcessedBytes;
};

// distance bytes of new data in steps of stepBytes. When the steps took longer than their
// frames last time (and neverThin is false) fewer, longer steps are taken: the step grows by
// 1.2 x stepTime / frameTime, cut to whole frames of frameBytes (and to a multiple of 4), the
// count shrinks by 0.833 x frameTime / stepTime, at least one step of stepBytes.
StepPlan PlanAnalysisSteps(int64_t distance, int32_t stepBytes, int frameBytes, float stepTimeMs,
                           float frameTimeMs, bool neverThin);

// What the channel's trigger source says now: its entry (or toggle latch with Toggle on, for
// the codes that have one), the channel-button state for code 23; 0 or 1.
int ResolveTriggerState(int channel);

// Whether a closed recording stays: Increment on, long enough and with enough detection; the
// last part of a split recording always stays (the event passed the checks by its length).
bool IsRecordingKept(const ChannelState& state, bool increment);

// The frequency tracking of a channel: the peak bin of the last detecting step, the largest
// value since the last step without detection and its bin, the calendar second of the last
// peak, and the speaking state (1 while a peak lasts, 2 when it has ended: speak it).
struct ChannelTracking {
  int32_t PeakBin;
  int32_t LargestValue;
  int32_t LargestBin;
  int64_t LastPeakTime;
  int32_t Speaking;
};
extern ChannelTracking gTracking[CHANNEL_COUNT];
// The largest sample of each channel in the device's last block, for the level meters.
extern int32_t gBlockPeaks[CHANNEL_COUNT];

// Analyses the device's new data (from PrevBlock to BlockData), draws, decides and records.
void ProcessInputBlock(void* window, int device);
