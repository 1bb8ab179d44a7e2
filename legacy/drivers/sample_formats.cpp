/*
 * Converts raw board samples to signed 16-bit words in place, works out the clock rate, and picks
 * single channels out of interleaved frames. A frame holds one sample of each channel, so a
 * channel is read by starting at its index and stepping a whole frame. Channel indexes and output
 * sizes are not checked here and are the caller's duty.
 */
#include "legacy/drivers/sample_formats.h"

#include <cstring>

namespace {

int16_t LoadWord(const uint8_t* bytes) {
  // Low byte first, whatever the machine's own byte order.
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void StoreWord(uint8_t* bytes, int value) {
  // Keeps the low 16 bits, which the conversions below rely on to wrap.
  const uint16_t word = static_cast<uint16_t>(value);
  bytes[0] = static_cast<uint8_t>(word & 0xFF);
  bytes[1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

void ConvertSamplesTo16Bit(void* samples, int64_t count, int format) {
  uint8_t* bytes = static_cast<uint8_t*>(samples);
  switch (format) {
    case INES_FORMAT_16BIT_OFFSET:
      // Flips the top bit in effect: 0x8000 becomes 0, 0x0000 becomes -32768 and 0xFFFF becomes
      // 32767.
      for (int64_t i = 0; i < count; ++i) StoreWord(bytes + 2 * i, LoadWord(bytes + 2 * i) - 0x8000);
      break;
    // A 12-bit -1 arrives as 0x0FFF or 0xFFFF; both become 0xFFF0, which is -16.
    case INES_FORMAT_12BIT_INT:
      // Modulo 2^16, so a 12-bit value with or without its sign extended gives the same word.
      for (int64_t i = 0; i < count; ++i) StoreWord(bytes + 2 * i, LoadWord(bytes + 2 * i) * 16);
      break;
    case INES_FORMAT_12BIT_OFFSET:
      for (int64_t i = 0; i < count; ++i) {
        // Read without sign: 0 becomes -32768, 2048 becomes 0 and 4095 becomes 32752.
        const int raw = static_cast<uint16_t>(LoadWord(bytes + 2 * i));
        StoreWord(bytes + 2 * i, (raw - 2048) * 16);
      }
      break;
    default:
      break;
  }
}

int InesBytesPerSample(int format) { return format > INES_FORMAT_12BIT_OFFSET ? format - 1 : 2; }

int QuantizeSampleRate(int rate) {
  // A rate of 0 or less takes the largest divisor, the slowest clock, and avoids dividing by zero.
  double divisor = rate > 0 ? static_cast<double>(INES_TIME_BASE_HZ) / rate : INES_MAX_CLOCK_DIVISOR;
  if (divisor < INES_MIN_CLOCK_DIVISOR) divisor = INES_MIN_CLOCK_DIVISOR;
  if (divisor > INES_MAX_CLOCK_DIVISOR) divisor = INES_MAX_CLOCK_DIVISOR;
  // The divisor is cut to a whole number, so the result can exceed the wish. With an assumed time
  // base of 1000000, 44100 gives 22.67, then 22, then 45454.
  return INES_TIME_BASE_HZ / static_cast<int>(divisor);
}

int64_t FrameCount(int64_t bytes, int channelCount, int bytesPerSample) {
  if (channelCount < 1 || bytesPerSample < 1) return 0;
  // An incomplete frame at the end is not counted: 10 bytes of two 2-byte channels are 2 frames.
  return bytes / (static_cast<int64_t>(channelCount) * bytesPerSample);
}

int16_t SampleTo16Bit(const uint8_t* sample, int bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
      // 8-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
      return static_cast<int16_t>((sample[0] - 128) * 256);
    case 3:
      // Wider samples keep their upper two bytes; the lower ones are dropped without rounding.
      return LoadWord(sample + 1);
    case 4:
      return LoadWord(sample + 2);
    default:
      return LoadWord(sample);
  }
}

void ExtractAnalysisSamples(const uint8_t* frames, int bytesPerSample, int channelCount,
                            int channelIndex, int count, void* out) {
  const int64_t stride = static_cast<int64_t>(channelCount) * bytesPerSample;
  const uint8_t* sample = frames + static_cast<int64_t>(channelIndex) * bytesPerSample;
  // One-byte samples stay unsigned bytes, so out takes count bytes here and twice as many for the
  // other widths.
  if (bytesPerSample == 1) {
    uint8_t* bytes = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i) bytes[i] = sample[i * stride];
    return;
  }
  uint8_t* words = static_cast<uint8_t*>(out);
  for (int i = 0; i < count; ++i) {
    const int16_t value = SampleTo16Bit(sample + i * stride, bytesPerSample);
    std::memcpy(words + 2 * i, &value, 2);
  }
}

int64_t GatherChannelSamples(const uint8_t* data, int64_t bytes, int bytesPerSample,
                             int channelCount, int channelIndex, uint8_t* out) {
  // Comes out as 0 for a channel count or sample width below 1, and then nothing is copied.
  const int64_t frames = FrameCount(bytes, channelCount, bytesPerSample);
  const int64_t stride = static_cast<int64_t>(channelCount) * bytesPerSample;
  const uint8_t* sample = data + static_cast<int64_t>(channelIndex) * bytesPerSample;
  for (int64_t i = 0; i < frames; ++i)
    std::memcpy(out + i * bytesPerSample, sample + i * stride, bytesPerSample);
  return frames;
}
