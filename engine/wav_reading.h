// Reading the format and the "TIME" chunk of an existing WAV file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/wav_walk.h"

// The header of a WAV file on disk, by the one walk of the program; WAV_WALK_NOT_FOUND also
// when the file cannot be opened.
WavWalkResult ReadWavLayout(const char* path, WavFileLayout* layout);

// Whether the file can be a WAV file input: 1, or 0 with the message for the user in text
// (the path followed by why it is refused).
int CheckWavInputFile(const char* path, char* text, size_t size);

// Rate, bytes per sample (block align / channels), channels and, when dataSize is not null,
// the "data" chunk's size (what the file holds of it). 1 for a WAV file of integer PCM samples
// that can be played and analysed, else 0.
int ReadWavFormatInfo(const char* path, int32_t* rate, int32_t* bytesPerSample, int32_t* channels,
                      int64_t* dataSize);

// Copies the "TIME" chunk's 8-byte header and at most 60 bytes of its payload into buffer
// (69 bytes at least) and terminates it. 1 when found.
int ReadWavTimeChunk(const char* path, char* buffer);
