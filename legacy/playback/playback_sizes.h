// The block sizes of the playback output and the line of its log. Platform-free.
#pragma once
#include <cstdint>
#include <string>

#include "legacy/common/local_time.h"

struct PlaybackSizes {
  int32_t BufferBytes;
  int32_t RingBytes;
};

// channels x 16384 bytes, doubled at least once until at least channels x rate; for 3-byte
// samples then x 3 / 2, so that a block holds whole frames. The ring holds three blocks; both
// are 0 for a format too large to hold.
PlaybackSizes ComputePlaybackSizes(int32_t channels, int32_t rate, int32_t bytesPerSample);
// The rate the output plays at: a positive OutSampleRate, else the file's own.
int32_t ChoosePlaybackRate(int32_t outSampleRate, int32_t fileRate);
// "MM/DD/YY hh:mm:ss <path>" and CR LF.
std::string FormatPlaybackLogLine(const LocalDateTime& time, const char* path);
