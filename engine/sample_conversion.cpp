/*
 * Converts samples between board codes, ring bytes and signed values, keeping no state between
 * calls. The storing side writes the low byte first and the readers assemble bytes in that order,
 * so ReadSampleValue returns what StoreSamplesAtWidth stored at 3 or 4 bytes.
 */
#include "engine/sample_conversion.h"

#include "engine/device_state.h"

uint16_t* ConvertSamplesTo16Bit(uint16_t* samples, int64_t count, uint8_t format) {
  switch (format) {
    case FORMAT_16_OFFSET:
      for (int64_t i = 0; i < count; ++i)
        samples[i] ^= 0x8000u;
      break;
    case FORMAT_12_INT:
      // The shift brings the 12-bit sign to bit 15 and drops the old top four bits: 0x0FFF becomes
      // 0xFFF0, or -16.
      for (int64_t i = 0; i < count; ++i)
        samples[i] = static_cast<uint16_t>(samples[i] << 4);
      break;
    case FORMAT_12_OFFSET:
      // Unsigned wraparound gives the negative half: 0 becomes 0x8000 (-32768), 4095 becomes
      // 32752.
      for (int64_t i = 0; i < count; ++i)
        samples[i] = static_cast<uint16_t>((samples[i] - 2048u) << 4);
      break;
    default:
      break;
  }
  return samples + count;
}

uint8_t* StoreSamplesAtWidth(const int32_t* codes, int64_t count, int bytesPerSample,
                             uint8_t* out) {
  for (int64_t i = 0; i < count; ++i) {
    int32_t code = codes[i];
    if (bytesPerSample == 3) {
      // Without the limit, 0x800000 would read back as -8388608.
      if (code > 0x7FFFFF) code = 0x7FFFFF;
      if (code < -0x800000) code = -0x800000;
    }
    uint32_t bits = static_cast<uint32_t>(code);
    for (int b = 0; b < bytesPerSample; ++b) *out++ = static_cast<uint8_t>(bits >> (8 * b));
  }
  return out;
}

int32_t ReadSampleValue(const uint8_t* sample, int bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
      return static_cast<int32_t>(sample[0]) - 128;
    case 2:
      return static_cast<int16_t>(sample[0] | (sample[1] << 8));
    case 3: {
      uint32_t bits = sample[0] | (sample[1] << 8) | (static_cast<uint32_t>(sample[2]) << 16);
      // Bit 23 moves to the sign position and the shift back spreads it: 0xFFFFFF gives -1.
      return static_cast<int32_t>(bits << 8) >> 8;
    }
    default:
      return static_cast<int32_t>(sample[0] | (sample[1] << 8) | (sample[2] << 16) |
                                  (static_cast<uint32_t>(sample[3]) << 24));
  }
}

int16_t ReadSampleAs16Bit(const uint8_t* sample, int bytesPerSample) {
  if (bytesPerSample == 1) return static_cast<int16_t>((sample[0] - 128) * 256);
  // Lower bytes are cut off, not rounded: 0x123456 gives 0x1234.
  return static_cast<int16_t>(sample[bytesPerSample - 2] | (sample[bytesPerSample - 1] << 8));
}
