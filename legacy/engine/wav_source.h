// A WAV file fed in as if it were live input: opened at its samples, read block by block into
// the device ring, padded with silence at its end. Platform-free; the output side (a sound
// card or none) and the end of monitoring belong to the device code.
#pragma once
#include <cstdint>

#include "legacy/engine/device_state.h"
#include "legacy/engine/wav_format.h"

enum WavSourceOpening {
  WAV_SOURCE_OPEN = 0,
  WAV_SOURCE_CANNOT_OPEN,  // no such file or it cannot be read: no message
  WAV_SOURCE_NOT_RIFF,     // "This is not a valid .WAV file!"
  WAV_SOURCE_NOT_PCM,      // a format the program cannot take: the same message
  WAV_SOURCE_NO_CHUNKS,    // no "fmt " or "data" among the first chunks: no message
};

// Opens path for the device and stands at its first sample: SourceFile, SourceBytesLeft (the
// data size clipped to the file), SourceFrames 0, EndBlocks 0. The format goes into *info.
WavSourceOpening OpenWavSource(DeviceState& device, const char* path, WavHeaderInfo* info);

// Reads the next BufferBytes of the file to NextBufferPos. When the file ends (its data is
// used up or a read falls short) the rest of the buffer is silence, the file is closed and
// EndBlocks starts at 1. With peak, the largest absolute 16-bit value at every BytesPerSample-th
// byte of the buffer.
void ReadWavSourceBlock(DeviceState& device, int* peak);

// Silence of the device's sample width: 128 for 8-bit data, else 0.
void FillDeviceSilence(const DeviceState& device, uint8_t* at, int64_t bytes);

// NextBufferPos moves one buffer on, back to RingStart when another buffer no longer fits.
void AdvanceNextBufferPos(DeviceState& device);

// Closes the file of the device, if one is open.
void CloseWavSource(DeviceState& device);
