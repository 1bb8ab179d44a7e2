// Board sample formats brought into the ring's own layout as they arrive, and reading any
// ring sample width as a signed 16-bit value.
#pragma once
#include <cstdint>

// Converts `count` 16-bit words in place by the device's sample format code: offset binary
// flips the sign bit, 12-bit samples move to the top of the word; 16-bit two's complement
// and the wide formats stay as they are. Returns the pointer behind the last word.
uint16_t* ConvertSamplesTo16Bit(uint16_t* samples, int64_t count, uint8_t format);

// Stores `count` 32-bit board codes at the ring width of the device: 3 bytes (little-endian,
// limited to the 24-bit range) or 4 bytes. Returns the byte behind the last sample.
uint8_t* StoreSamplesAtWidth(const int32_t* codes, int64_t count, int bytesPerSample,
                             uint8_t* out);

// One ring sample as a signed 16-bit value: 8-bit samples are unsigned around 128, wider ones
// give their top 16 bits.
int16_t ReadSampleAs16Bit(const uint8_t* sample, int bytesPerSample);

// One ring sample at its full width, sign-extended (8-bit samples less 128).
int32_t ReadSampleValue(const uint8_t* sample, int bytesPerSample);
