// Level statistics of one frame (minimum, maximum, RMS, peak hold, overload, marker bits) in
// 16-bit units, the level in dB full scale, the float sort of the trigger calibration, the
// "any channel" trigger source and the labels of digital-input changes. Platform-free.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

// A frame is overloaded when its minimum is below -OVERLOAD_LIMIT or its maximum above it.
constexpr int32_t OVERLOAD_LIMIT = 32000;

// Smoothing factor per sample of the level envelope (10 / sample rate, 0 = off).
extern double gEnvelopeSmoothing;

// SamplesWritten of each channel at the start of an interval, per digital input (0 = none).
extern int32_t gDiLabelStarts[8][CHANNEL_COUNT];

// The 16 bits that stand for a sample of 2, 3 or 4 bytes: the sample itself, or the top 16
// bits of a 24- or 32-bit sample.
inline int16_t ReadSample16(const uint8_t* sample, int bytesPerSample) {
  const uint8_t* top = sample + (bytesPerSample > 2 ? bytesPerSample - 2 : 0);
  return static_cast<int16_t>(static_cast<uint16_t>(top[0] | (top[1] << 8)));
}

// Where the scanned samples lie in a device's ring, for the address of the first marked frame.
struct ScanRingPosition {
  uint8_t* Frame;      // first byte of the frame that holds the first scanned sample
  int64_t FrameBytes;  // bytes from one frame to the next (channels x bytes per sample)
  uint8_t* RingStart;
  uint8_t* RingEnd;    // one past the ring's last byte; frames go on at RingStart
};

// Scans `count` signed 16-bit samples. min and max in 16-bit units; *peak = max(*peak, max,
// -min); *marked = 1 when more than 5 or more than count / 8 samples carry a mark (least
// significant bit 0, or 1 with invert), *anyMark = 1 when any does. When ring and firstMark
// are given and *firstMark is still null it receives the ring address of the first marked
// frame (ring->Frame + FrameBytes x j, wrapped at RingEnd). The power envelope follows
// gEnvelopeSmoothing; envelope null leaves it to FollowPowerEnvelopes. rms may be null.
// Returns 1 when overloaded.
int ScanLevels16(const int16_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, int32_t* marked,
                 uint8_t* anyMark, const ScanRingPosition* ring, uint8_t** firstMark, int invert,
                 double* envelope, int16_t* rms);

// The power envelopes of up to CHANNEL_COUNT channels over `count` frames from `frame` on,
// frameBytes apart: channel k's 16 bits at byte topOffsets[k] of a frame (little-endian),
// *envelopes[k] following them as ScanLevels16 follows its samples, in the same arithmetic and
// order. The channels' recursions run side by side; each is the same as on its own.
void FollowPowerEnvelopes(const uint8_t* frame, int64_t frameBytes, const int* topOffsets, int channels, int count,
                          double smoothing, double* const* envelopes);

// The same for unsigned 8-bit samples around 128, reported in 16-bit units (x 256); the
// envelope is a magnitude envelope in 8-bit units. No marker bits.
int ScanLevels8(const uint8_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, double* envelope,
                int16_t* rms);

// 20 log10(level / 32768); level 0 counts as 0.001.
float LevelToDbfs(int32_t level);

// Ascending exchange sort in place.
void SortFloatsAscending(float* values, int count);

// Trigger source 9 ("any channel (OR)") = the OR of the eight channel entries.
void MergeChannelTriggerFlags();

// Labels for the digital-input changes of this block ([DILabel]) on every open recording.
void AddDigitalInputLabels();
