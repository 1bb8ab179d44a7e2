// The one write buffer in which block processing and the recording writer gather a channel's
// samples (pre-trigger data and blocks) before a file write; sized at each monitoring start.
#pragma once
#include <cstdint>

struct AnalysisBuffer {
  uint8_t* Data;  // null until the first allocation
  int64_t Size;   // bytes
};

extern AnalysisBuffer gAnalysisBuffer;

// Bytes the buffer needs for the live configuration and device records: the largest block
// plus the longest lead-in (pre-trigger, or the acoustic monitor delay of a channel whose
// monitor is on) at the highest rate and widest sample.
int64_t ComputeAnalysisBufferBytes();

// Releases the old buffer and allocates one of ComputeAnalysisBufferBytes (not zeroed).
// 1, or 0 when the memory cannot be had (the buffer is then empty).
int AllocateAnalysisBuffer();

// Releases the buffer (end of the program).
void FreeAnalysisBuffer();
