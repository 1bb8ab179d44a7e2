// Block processing: every block an input device delivers into its ring is cut into display
// steps; each step of each channel of the device gets one FFT frame, a level scan, the
// channel's own detection and its display columns; after the steps come the trigger
// decision, the timer and marker trigger sources, the event marks and the display copy.
// Platform-free: platform services go through gPlatformHooks.
#pragma once
#include <cstdint>

#include "engine/device_state.h"
#include "settings/trigger_flags.h"
#include "settings/configuration.h"

// Parts of gTriggerFlags, indexed by the source index e (TriggerSource - 1; the channel for
// source 0; channel + 43 for its own marker input). Only the low byte of an entry is tested.
constexpr int CHANNEL_BUTTON_BASE = 0;
constexpr int TRIGGER_TOGGLE_BASE = 8;
constexpr int TRIGGER_PREVIOUS_BASE = 80;
constexpr int TRIGGER_SOURCE_BASE = 152;
constexpr int TRIGGER_INDEX_COUNT = 72;

// Source indexes that block processing feeds or counts down.
constexpr int SOURCE_INDEX_ANY_CHANNEL = 8;
constexpr int SOURCE_INDEX_PLAY_BUTTON = 21;
constexpr int SOURCE_INDEX_PERMANENT_LIMITED = 24;
constexpr int SOURCE_INDEX_INTERVAL_TIMER = 25;
constexpr int SOURCE_INDEX_TIME_PROGRAM_FIRST = 26;
constexpr int SOURCE_INDEX_DIO_FIRST = 34;
constexpr int SOURCE_INDEX_MARKER_FIRST = 43;  // marker input of channel 0 .. 7
constexpr int SOURCE_INDEX_CALL_CLASS = 55;
constexpr int SOURCE_INDEX_WAV_PLAYBACK = 56;

// The interval timer source stays set for this many processed blocks.
constexpr int32_t INTERVAL_TIMER_BLOCKS = 4;

inline int32_t& TriggerSourceEntry(int e) { return gTriggerFlags[TRIGGER_SOURCE_BASE + e]; }
inline int32_t& TriggerPreviousEntry(int e) { return gTriggerFlags[TRIGGER_PREVIOUS_BASE + e]; }
inline int32_t& TriggerToggleEntry(int e) { return gTriggerFlags[TRIGGER_TOGGLE_BASE + e]; }
inline int32_t& ChannelButtonEntry(int c) { return gTriggerFlags[CHANNEL_BUTTON_BASE + c]; }

// Clears the run state kept per channel for a new device start (step counter, first and last
// trigger steps, peak level and positions).
void ResetBlockRunState();

// Source index e of a channel's trigger source code (0..65).
int ResolveTriggerSourceIndex(int channel, int source);

// Block-processing globals.
extern int64_t gTimeNow;             // calendar seconds at the start of the last block
extern int64_t gIntervalDeadline;    // calendar seconds of the next interval-timer event
extern int32_t gOverloadSoundPending;
extern int32_t gDisplayFrozen;       // columns and the column advance stop; analysis goes on
extern int32_t gSyncDeviceTriggers;  // own-detection hits wait for equal device sample counts
extern int32_t gPendingChannelHits[CHANNEL_COUNT];
extern uint32_t gTimeProgramBits;    // bit n: time program n is evaluated per block
extern int32_t gPlaybackTriggerUsed; // some active channel uses ".wav file playback"
extern int32_t gTriggerSeen;         // some channel was triggered since monitoring started

// Marker inputs of the block being processed, per channel: any sample marked, and the ring
// address of the first marked frame (null: none; only when the channel's DiTimeCode is off).
extern int32_t gBlockMarkSeen[CHANNEL_COUNT];
extern uint8_t* gBlockFirstMark[CHANNEL_COUNT];
// Frame peak of the block per ChannelList position (16-bit units; the level meters).
extern int32_t gBlockPeaks[CHANNEL_COUNT];

// Largest frame: the largest FFT length.
constexpr int FRAME_MAX_SAMPLES = 4096;

// Processes the newest block of a device's ring. window: the main window (display copy, boxes);
// overloadMask: the input filter's overload bits, bit k for the k-th entry of the device's
// ChannelList. A device's block is never processed inside its own processing (a nested call
// for the same device returns at once). Message boxes are only queued (ShowQueuedMessageBoxes).
void ProcessInputBlock(void* window, uint8_t device, uint32_t overloadMask);
// The display is copied to the window at the end of each ProcessInputBlock. A caller that
// holds the processing lock around it sets gDisplayCopyDeferred first and, after leaving the
// lock and clearing it, calls CopyDeferredDisplay, which copies once when a block is waiting.
extern int32_t gDisplayCopyDeferred;
void CopyDeferredDisplay();

// What one call works with, exposed for the drawing and the trigger decision.
struct StepPlan {
  int32_t Steps;          // display steps of this call (after adaptation)
  int32_t StepBytes;      // ring bytes per step (after adaptation)
  int32_t BlockSteps;     // steps before adaptation (recording writes, hold countdown)
  int64_t EndOffset;      // ring offset of the new ProcessedPos
};

// Ring offset arithmetic (offsets from RingStart, 0 .. RingBytes - 1).
int64_t WrapRingOffset(const DeviceState& d, int64_t offset);

// Steps of the newest block: from ProcessedPos to the end position of the block, with the
// adaptation that keeps the display in real time. outType: the output type of the device's
// configuration slot (file sources played through the playback output are not adapted).
StepPlan PlanBlockSteps(const DeviceState& d, int fftLength, uint8_t outType);

// Whether block processing has dealt with the newest block (BlockData), so that a source that
// is fed on demand may bring the next one: ProcessedPos is less than one buffer behind it.
// With several channels the end position lies up to a step ahead of BlockData; that is
// caught up too, not a whole ring behind.
bool IsBlockProcessingCaughtUp(const DeviceState& d);

// Copies one channel's frame of fftLength samples from the ring: from ring offset start
// (frame start + input * BytesPerSample) with a stride of one interleaved frame, wrapping at
// RingEnd. 8-bit samples go to frame8 as bytes, others to frame16 (24- and 32-bit: the top 16
// bits).
void ExtractChannelFrame(const DeviceState& d, int64_t start, int fftLength, int16_t* frame16, uint8_t* frame8);

// One display step of one channel, as the drawing reads it.
struct ChannelStep {
  uint8_t Device;
  int32_t Channel;
  int32_t Position;        // index in the device's ChannelList
  int32_t Step;            // step index within the call
  int32_t Steps;
  int32_t StepBytes;
  int32_t SpectrumDone;    // gSpectrum holds this frame's magnitudes
  int16_t FrameMin;
  int16_t FrameMax;
  int16_t FrameRms;
  int32_t Overloaded;      // level scan overload or the caller's overload bit
  int32_t Marked;          // marker input in this step (enough marked samples)
  int32_t AnyMark;         // some sample of the scan was marked
  int32_t WhistleRan;      // the whistle analysis ran in this step
  int32_t Level;           // detection level (level units)
  float EntropyRatio;
  int32_t PeakBin;
  int32_t Hit;
  int32_t MarkedEventAge;  // an accepted whistle event ended in this step
  uint32_t OverloadMask;
};
