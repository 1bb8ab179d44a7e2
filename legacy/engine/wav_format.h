// The format of a WAV file as its header gives it. Only PCM (plain or extensible) with at
// least one channel, 1 to 4 bytes per sample and a block align that fits them is accepted.
#pragma once
#include <cstdint>

struct WavHeaderInfo {
  int32_t SampleRate;
  int32_t BytesPerSample;
  int32_t Channels;
  int64_t DataOffset;  // start of the "data" chunk's samples; -1 when no "data" chunk was seen
  int64_t DataBytes;   // its size, clipped to the end of the file
  bool FormatSeen;     // a "fmt " chunk was found, whether or not its format is accepted
};

// Walks at most 10 chunks behind the RIFF header for "fmt " (and "data"). False for a
// missing file, no "RIFF", no "fmt " among the chunks or a format that is not accepted.
bool ReadWavHeaderInfo(const char* path, WavHeaderInfo* info);
bool ReadWavFormatInfo(const char* path, int32_t* sampleRate, int32_t* bytesPerSample,
                       int32_t* channels);
// The channel count of the file, 2 when it cannot be read.
int32_t GetWavChannelCount(const char* path);
