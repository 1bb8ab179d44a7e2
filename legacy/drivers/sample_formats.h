// Sample formats of the input devices: the INES board formats turned into signed 16-bit
// samples, the board's 5 MHz time base, frame counts, and the reads of one channel out of
// interleaved 8-, 16-, 24- and 32-bit data (wider samples through their top 16 bits).
// Platform-free; buffers belong to the caller and need no alignment.
#pragma once
#include <cstdint>

// SampleFormat codes of an INES board slot.
enum InesSampleFormat {
  INES_FORMAT_16BIT_INT = 0,
  INES_FORMAT_16BIT_OFFSET = 1,
  INES_FORMAT_12BIT_INT = 2,
  INES_FORMAT_12BIT_OFFSET = 3,
  INES_FORMAT_24BIT_INT = 4,
  INES_FORMAT_32BIT_INT = 5,
};

constexpr int INES_TIME_BASE_HZ = 5000000;
constexpr int INES_MIN_CLOCK_DIVISOR = 8;
constexpr int INES_MAX_CLOCK_DIVISOR = 16385;

// `count` 16-bit words in place: offset binary loses its 0x8000, 12-bit samples move to the
// top of the word. The 16-bit, 24-bit and 32-bit integer formats are left as they are.
void ConvertSamplesTo16Bit(void* samples, int64_t count, int format);

// Bytes per sample of an INES board slot: 3 and 4 for the 24- and 32-bit formats, else 2.
int InesBytesPerSample(int format);

// The rate the board's clock really gives: 5 MHz divided by a whole divisor of 8 .. 16385, at
// or above the request unless the divisor range cuts it. A rate of 0 or below gets the
// slowest clock.
int QuantizeSampleRate(int rate);

// Interleaved frames in `bytes` of device data; 0 for a device without channels or width.
int64_t FrameCount(int64_t bytes, int channelCount, int bytesPerSample);

// One sample as signed 16 bits: 8-bit values around 128 scaled by 256, 16-bit as they are,
// 24- and 32-bit through their top 16 bits.
int16_t SampleTo16Bit(const uint8_t* sample, int bytesPerSample);

// `count` samples of channel `channelIndex` from interleaved frames, as the spectrum and the
// level scans take them: bytes for 8-bit data, else signed 16-bit words into `out`.
void ExtractAnalysisSamples(const uint8_t* frames, int bytesPerSample, int channelCount,
                            int channelIndex, int count, void* out);

// The samples of one channel from `bytes` of interleaved data at their own width, packed into
// `out`, as a one-channel recording stores them. Returns the frames gathered.
int64_t GatherChannelSamples(const uint8_t* data, int64_t bytes, int bytesPerSample,
                             int channelCount, int channelIndex, uint8_t* out);
