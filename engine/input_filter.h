// Input filter of a device record: a Q15 FIR applied in place to the interleaved block
// (8-bit and 16-bit samples), a high-pass designed from a cut-off or a custom filter designed
// from a ".flf" response file. Set up at monitoring start, freed at its stop. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>

// Filters the device's current block (BlockData, BufferBytes) in place and returns the
// overload mask: bit i = device channel i went past +-32000 (16-bit) or +-126 (8-bit) before
// filtering. Channels in FilterMask are filtered, all of a one-channel device. 0 when
// monitoring does not run, for other sample widths and without a filter table.
uint32_t ApplyInputFilter(int device);

// One output of the device channel's filter for a new sample; only |gain| is used.
int16_t FilterSample(int device, int channel, int sample, float gain);

// Allocate and design the input filter of a device record (a second set-up replaces the
// first). An unreadable response file leaves a pass-through table.
void SetUpHighPassFilter(int device);
void SetUpCustomFilter(int device);
// Frees the tables; harmless without them.
void FreeInputFilter(int device);

// Tap counts the filter takes: powers of two from 16 to 512. Others become the next one up,
// limited to that range.
int ValidInputFilterTaps(int taps);
// The high-pass cut-off bin: trunc(taps x cutoffKHz x 1000) in single precision divided by
// the rate; 1 for a rate of 0 or below.
int HighPassCutoffBin(int taps, float cutoffKHz, int32_t sampleRate);
// The path of a response file name: a name beginning with "." lies in the program folder
// (the "." dropped), any other in the maker's data folder. 0, with path empty, when it does
// not fit.
int BuildResponseFilePath(const char* name, const char* programFolder, const char* makerFolder, char* path,
                          size_t size);
