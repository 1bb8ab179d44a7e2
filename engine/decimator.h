// Decimator of a physical device record whose next record is its DECIMATED virtual device:
// a Q15 low-pass FIR and an integer rate reduction into the virtual device's ring.
// Platform-free; the virtual device's block road is engine/block_road.cpp.
#pragma once
#include <cstdint>

// Sets up the decimator of a physical device for a factor (source rate / virtual rate);
// 1, or 0 when the factor is 0 or below (no decimator: DecimationTaps stays 0).
int SetUpDecimationFilter(int device, int factor);
// Frees the tables; harmless without them.
void FreeDecimationFilter(int device);

// Tap count of a factor: 256 up to a factor of 12, else the power of two not below 20 x
// factor, at most FIR_MAX_TAPS.
int DecimationTapCount(int factor);

// Feeds the physical device's current block (16-bit samples) to its decimator, writing every
// output frame at the virtual device's (device + 1) write position. Does nothing without a
// decimator or a virtual ring.
void DecimateBlock(int device);

// Bytes of the virtual device's ring written and not yet run as blocks.
int64_t DecimatedBytesAvailable(int virtualDevice);

// 1 when the physical device's samples can feed a decimator (16-bit); else 0 with the
// message for the user in text.
int CheckDecimationSource(int device, char* text, int textSize);
