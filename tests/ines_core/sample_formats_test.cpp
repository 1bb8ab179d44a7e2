// Board sample formats to 16 bits, the board's quantised rates, frame counts of every sample
// width, and the reads of one channel out of interleaved device data.
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/drivers/sample_formats.h"

namespace {

std::vector<uint8_t> Words(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return bytes;
}

int16_t WordAt(const uint8_t* bytes, int i) {
  return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

TEST(InesSampleFormats, BoardFormatsBecomeSigned16Bit) {
  struct Case {
    int Format;
    int Raw;  // the word as the board delivers it
    int16_t Expected;
  };
  const Case cases[] = {
      {INES_FORMAT_16BIT_INT, 0x1234, 0x1234},   {INES_FORMAT_16BIT_INT, 0xFFFB, -5},
      {INES_FORMAT_16BIT_OFFSET, 0x0000, -32768}, {INES_FORMAT_16BIT_OFFSET, 0x8000, 0},
      {INES_FORMAT_16BIT_OFFSET, 0x8001, 1},      {INES_FORMAT_16BIT_OFFSET, 0xFFFF, 32767},
      {INES_FORMAT_12BIT_INT, 2047, 32752},       {INES_FORMAT_12BIT_INT, 0xF800, -32768},
      {INES_FORMAT_12BIT_INT, 1, 16},             {INES_FORMAT_12BIT_INT, 0x0FFF, -16},  // sign not extended
      {INES_FORMAT_12BIT_OFFSET, 0, -32768},      {INES_FORMAT_12BIT_OFFSET, 4095, 32752},
      {INES_FORMAT_12BIT_OFFSET, 2048, 0},        {INES_FORMAT_12BIT_OFFSET, 2049, 16},
      {INES_FORMAT_24BIT_INT, 0xABCD, static_cast<int16_t>(0xABCD)},
      {INES_FORMAT_32BIT_INT, 0x8001, static_cast<int16_t>(0x8001)},
  };
  for (const Case& c : cases) {
    // At an odd address, with a word behind the count that must stay.
    std::vector<uint8_t> buffer(1);
    for (uint8_t b : Words({c.Raw, 0x0BAD})) buffer.push_back(b);
    ConvertSamplesTo16Bit(buffer.data() + 1, 1, c.Format);
    EXPECT_EQ(WordAt(buffer.data() + 1, 0), c.Expected) << "format " << c.Format << " raw " << c.Raw;
    EXPECT_EQ(WordAt(buffer.data() + 1, 1), 0x0BAD) << "format " << c.Format;
  }
}

TEST(InesSampleFormats, BytesPerSampleOfEveryBoardFormat) {
  const int expected[6] = {2, 2, 2, 2, 3, 4};
  for (int format = 0; format < 6; ++format)
    EXPECT_EQ(InesBytesPerSample(format), expected[format]) << format;
}

TEST(InesSampleFormats, RatesOfTheFiveMegahertzTimeBase) {
  struct Case {
    int Requested, Quantised;
  };
  const Case cases[] = {
      {44100, 44247},     // divisor 113 (113.378...); two channels scanned: 22123 each
      {22050, 22123},     // 226
      {48000, 48076},     // 104
      {333333, 333333},   // 15.00002 -> 15
      {500000, 500000},   // 10, the top of the dialog's list
      {625000, 625000},   // 8
      {1000000, 625000},  // divisor clamped to 8
      {INT_MAX, 625000},
      {306, 306},         // 16339
      {305, 305},         // 16393 clamped to 16385
      {100, 305},
      {1, 305},
      {0, 305},           // no rate: the slowest clock, not a division by zero
      {-44100, 305},
  };
  for (const Case& c : cases) EXPECT_EQ(QuantizeSampleRate(c.Requested), c.Quantised) << c.Requested;
}

TEST(InesSampleFormats, FramesCountTheRealBytesPerSample) {
  struct Case {
    int64_t Bytes;
    int Channels, BytesPerSample;
    int64_t Frames;
  };
  const Case cases[] = {
      {4096, 2, 2, 1024},  {6144, 2, 3, 1024},  {32768, 8, 4, 1024}, {4096, 1, 1, 4096},
      {6145, 2, 3, 1024},  {0, 4, 2, 0},        {4096, 0, 2, 0},     {4096, 2, 0, 0},
      {int64_t{3} << 32, 3, 4, int64_t{1} << 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameCount(c.Bytes, c.Channels, c.BytesPerSample), c.Frames)
        << c.Bytes << " " << c.Channels << " " << c.BytesPerSample;
}

TEST(InesSampleFormats, OneSampleAsSigned16Bit) {
  struct Case {
    std::vector<uint8_t> Bytes;
    int16_t Expected;
  };
  const Case cases[] = {
      {{0}, -32768},  {{128}, 0},      {{255}, 32512},
      {{0x34, 0x12}, 0x1234},          {{0x00, 0x80}, -32768},
      {{0x11, 0x22, 0x83}, static_cast<int16_t>(0x8322)},
      {{0xFF, 0xFF, 0x7F}, 0x7FFF},
      {{0x11, 0x22, 0x33, 0x44}, 0x4433},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SampleTo16Bit(c.Bytes.data(), static_cast<int>(c.Bytes.size())), c.Expected)
        << c.Bytes.size() << " bytes";
}

// Three interleaved channels; sample (frame f, channel k) of width w has bytes
// 0x10 * (k + 1) + f at its every byte position b shifted by b * 0x40, so each byte tells
// where it came from.
std::vector<uint8_t> Interleaved(int frames, int channels, int width) {
  std::vector<uint8_t> data;
  for (int f = 0; f < frames; ++f)
    for (int k = 0; k < channels; ++k)
      for (int b = 0; b < width; ++b) data.push_back(static_cast<uint8_t>(0x10 * (k + 1) + f + 0x40 * b));
  return data;
}

TEST(InesSampleFormats, AnalysisSamplesOfOneChannelOfEveryWidth) {
  const int frames = 5, channels = 3;
  for (int width = 1; width <= 4; ++width) {
    for (int k : {0, 2}) {
      const std::vector<uint8_t> data = Interleaved(frames, channels, width);
      uint8_t out[2 * frames];
      std::memset(out, 0xEE, sizeof out);
      ExtractAnalysisSamples(data.data(), width, channels, k, frames, out);
      for (int f = 0; f < frames; ++f) {
        const uint8_t* sample = data.data() + (f * channels + k) * width;
        if (width == 1) {
          EXPECT_EQ(out[f], 0x10 * (k + 1) + f) << "8-bit stays bytes";
        } else {
          int16_t got;
          std::memcpy(&got, out + 2 * f, 2);
          // 16-bit as it is, 24-bit from byte 1, 32-bit from byte 2 of the sample.
          const int top = width == 2 ? 0 : width - 2;
          EXPECT_EQ(got, static_cast<int16_t>(sample[top] | (sample[top + 1] << 8)))
              << "width " << width << " channel " << k << " frame " << f;
        }
      }
      if (width == 1) {
        EXPECT_EQ(out[frames], 0xEE) << "nothing written past count";
      }
    }
  }
}

TEST(InesSampleFormats, GatheredChannelKeepsItsWidth) {
  for (int width = 1; width <= 4; ++width) {
    const int channels = 3, k = 1, frames = 4;
    std::vector<uint8_t> data = Interleaved(frames, channels, width);
    data.push_back(0x99);  // part of a frame: not gathered
    std::vector<uint8_t> out(frames * width + 1, 0xEE);
    ASSERT_EQ(GatherChannelSamples(data.data(), static_cast<int64_t>(data.size()), width, channels, k, out.data()), frames);
    for (int f = 0; f < frames; ++f)
      for (int b = 0; b < width; ++b)
        EXPECT_EQ(out[f * width + b], 0x10 * (k + 1) + f + 0x40 * b) << "width " << width;
    EXPECT_EQ(out[frames * width], 0xEE);
  }
}

}  // namespace
