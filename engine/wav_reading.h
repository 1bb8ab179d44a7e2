// Reading the format and the "TIME" chunk of an existing WAV file.
#pragma once
#include <cstdint>

// Rate, bytes per sample (block align / channels), channels and, when dataSize is not null,
// the "data" chunk's size. 1 for a readable WAV file, else 0.
int ReadWavFormatInfo(const char* path, int32_t* rate, int32_t* bytesPerSample, int32_t* channels,
                      int64_t* dataSize);

// Copies the "TIME" chunk's 8-byte header and at most 60 bytes of its payload into buffer
// (69 bytes at least) and terminates it. 1 when found.
int ReadWavTimeChunk(const char* path, char* buffer);
