// Cutting blocks into display steps, the carry-over of the processed position, the step
// adaptation and the frame extraction from the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/fft.h"
#include "engine/levels.h"
#include "engine/platform_hooks.h"
#include "settings/settings_blocks.h"
#include "ui/tick_tasks.h"
#include "tests/engine_block/block_fixture.h"
#include "engine/strip_columns.h"
#include "engine/display_layout.h"

namespace {

struct StepCase {
  const char* Name;
  RingLayout Layout;
  int64_t BlockOffset;
  int64_t Behind;  // bytes from the processed position to the block's end position
  int Steps;
};

TEST_F(BlockFixture, StepCountsAndProcessedPosition) {
  const StepCase cases[] = {
      {"less than a step", {64, 1, 1, 2, 4096}, 1024, 64, 0},
      {"nothing new", {64, 1, 1, 2, 4096}, 1024, 0, 0},
      {"four whole steps", {64, 1, 1, 2, 4096}, 1024, 512, 4},
      {"remainder dropped", {64, 1, 1, 2, 4096}, 1024, 600, 4},
      {"processed position behind the wrap", {64, 1, 1, 2, 4096}, 128, 512, 4},
      {"stereo, overlap 4, end position before the ring start", {64, 4, 2, 2, 4096}, 0, 256, 4},
      {"24-bit, overlap 2", {64, 2, 1, 3, 4608}, 2304, 480, 5},
      {"32-bit, four channels", {64, 8, 4, 4, 8192}, 4096, 3 * 128, 3},
  };
  for (const StepCase& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice(t.Layout);
    PlaceBlock(t.BlockOffset, t.Behind);
    int64_t end = EndOffset();
    Process();
    for (int c = 0; c < t.Layout.ChannelCount; ++c) EXPECT_EQ(TakeSteps(c), t.Steps) << "channel " << c;
    EXPECT_EQ(Device().DisplayX, t.Steps);
    EXPECT_EQ(Device().ProcessedPos, At(end));
    EXPECT_EQ(sCopies, 1) << "the display is copied also after a block without steps";
  }
}

TEST_F(BlockFixture, ZeroStepBlockKeepsStepTimeAndWatchdog) {
  MakeDevice({});
  Device().StepTimeMs = 7.0f;
  gWatchdogTicks = 12;
  PlaceBlock(1024, 100);
  Process();
  EXPECT_EQ(TakeSteps(0), 0);
  EXPECT_EQ(Device().StepTimeMs, 7.0f);
  EXPECT_EQ(gWatchdogTicks, 12);

  PlaceBlock(1024, 256);
  gPlatformHooks.TickCountMs = [] { return sTick += 6; };
  Process();
  EXPECT_EQ(TakeSteps(0), 2);
  EXPECT_FLOAT_EQ(Device().StepTimeMs, 3.0f) << "6 ms over two steps";
  EXPECT_EQ(gWatchdogTicks, 0);
}

// Blocks arrive one after the other; each call counts from where the previous one ended, and
// a part step at a block's end is dropped, not carried.
TEST_F(BlockFixture, ProcessedPositionCarriesOverConsecutiveBlocks) {
  MakeDevice({});
  const int64_t sizes[] = {512, 512, 320, 512, 512, 512, 512, 512, 512, 512, 512};
  const int steps[] = {4, 4, 2, 4, 4, 4, 4, 4, 4, 4, 4};
  int64_t block = 0;
  PlaceBlock(0, 512);
  for (size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      block = WrapRingOffset(Device(), block + sizes[i]);
      Device().BlockData = At(block);
    }
    Process();
    EXPECT_EQ(TakeSteps(0), steps[i]);
    EXPECT_EQ(Device().ProcessedPos, At(EndOffset()));
  }
}

// A source fed on demand (a file input without output) brings its next block only once the
// newest one is processed. After each processed block it must be ready for the next, whatever
// the frame holds; a block left unprocessed holds the feed back.
TEST_F(BlockFixture, ProcessedBlockLetsTheNextOneInForEveryChannelCount) {
  const RingLayout layouts[] = {
      {64, 1, 1, 2, 8192}, {64, 1, 2, 2, 8192}, {64, 1, 4, 2, 16384}, {64, 2, 2, 2, 8192},
      {64, 2, 8, 2, 32768}, {64, 8, 3, 2, 6144}, {64, 1, 2, 3, 12288}, {64, 4, 6, 4, 24576},
  };
  for (const RingLayout& l : layouts) {
    SCOPED_TRACE(std::to_string(l.ChannelCount) + " channels, overlap " + std::to_string(l.Overlap) + ", " +
                 std::to_string(l.BytesPerSample) + " bytes");
    SetUp();
    MakeDevice(l);
    DeviceState& d = Device();
    d.DeviceType = WAV_FILE;
    gConfig.OutType[0] = PLAYBACK;
    const int64_t blocks = d.RingBytes / d.BufferBytes;
    int64_t block = 0;
    d.BlockData = At(0);
    d.ProcessedPos = At(0);
    // Twice round the ring, as the feed does it: the next block at the next buffer position,
    // then block processing.
    for (int64_t n = 0; n < 2 * blocks; ++n) {
      ASSERT_TRUE(IsBlockProcessingCaughtUp(d)) << "block " << n;
      block = n == 0 ? 0 : WrapRingOffset(d, block + d.BufferBytes);
      d.BlockData = At(block);
      Process();
      const int steps = TakeSteps(0);
      if (n > 0) {
        EXPECT_EQ(steps, d.BufferBytes / d.StepBytes) << "block " << n;
      }
    }
    // Blocks that came in while processing stood still.
    d.BlockData = At(WrapRingOffset(d, block + 2 * d.BufferBytes));
    EXPECT_FALSE(IsBlockProcessingCaughtUp(d));
  }
}

TEST_F(BlockFixture, BlockOutsideTheRingIsSkipped) {
  MakeDevice({});
  PlaceBlock(1024, 512);
  uint8_t* before = Device().ProcessedPos;
  Device().BlockData = Device().RingEnd + 2;
  Process();
  EXPECT_EQ(TakeSteps(0), 0);
  EXPECT_EQ(Device().ProcessedPos, before);
  EXPECT_EQ(sCopies, 0);
}

struct AdaptCase {
  const char* Name;
  uint8_t DeviceType;
  uint8_t OutType;
  RingLayout Layout;
  float StepTimeMs;
  int Steps;
  int StepBytes;  // 0: the device's own
};

TEST_F(BlockFixture, StepAdaptation) {
  const RingLayout mono{64, 1, 1, 2, 4096};
  const RingLayout mono24{64, 1, 1, 3, 6144};
  const AdaptCase cases[] = {
      {"fast enough", SOUND_CARD, SOUND_CARD, mono, 10.0f, 10, 0},
      {"twice too slow: longer and fewer steps", SOUND_CARD, SOUND_CARD, mono, 20.0f, 4, 304},
      {"far too slow: one step of the plain size", SOUND_CARD, SOUND_CARD, mono, 1000.0f, 1, 0},
      {"file played through the playback output: not adapted", WAV_FILE, PLAYBACK, mono, 20.0f, 10, 0},
      {"file folder through the playback output", WAV_FILE_FOLDER, PLAYBACK, mono, 20.0f, 10, 0},
      {"playback input through the playback output", PLAYBACK, PLAYBACK, mono, 20.0f, 10, 0},
      {"file played through a sound card: adapted", WAV_FILE, SOUND_CARD, mono, 20.0f, 4, 304},
      {"24-bit: whole frames as well as multiples of 4", SOUND_CARD, SOUND_CARD, mono24, 15.0f, 5, 336},
  };
  for (const AdaptCase& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice(t.Layout);
    DeviceState& d = Device();
    d.DeviceType = t.DeviceType;
    gConfig.OutType[0] = t.OutType;
    d.StepTimeMs = t.StepTimeMs;
    PlaceBlock(10 * d.StepBytes, 10 * d.StepBytes);
    StepPlan plan = PlanBlockSteps(d, t.Layout.FftLength, t.OutType);
    EXPECT_EQ(plan.BlockSteps, 10);
    EXPECT_EQ(plan.Steps, t.Steps);
    EXPECT_EQ(plan.StepBytes, t.StepBytes ? t.StepBytes : d.StepBytes);
    int32_t ownStepBytes = d.StepBytes;
    Process();
    EXPECT_EQ(TakeSteps(0), t.Steps);
    EXPECT_EQ(d.StepBytes, ownStepBytes) << "the device keeps its step size";
  }
}

// The decimated device behind a file input without output gets its blocks as fast as the file
// is read, so its steps must not thin out with the time a step took (the start value alone is
// eight times too slow): what its channels' triggers see would follow the machine's speed.
// Behind a device that runs in real time it is adapted as before.
TEST_F(BlockFixture, DecimatedDeviceFollowsItsSourcesAdaptation) {
  const RingLayout mono{64, 1, 1, 2, 4096};
  struct SourceCase {
    const char* Name;
    uint8_t DeviceType;
    uint8_t OutType;
    int SlowSteps;   // a step took twice its time
    int StartSteps;  // the start value of the step time
  } cases[] = {
      {"behind a file input without output", WAV_FILE, PLAYBACK, 10, 10},
      {"behind a file folder input without output", WAV_FILE_FOLDER, PLAYBACK, 10, 10},
      {"behind a file played through a sound card", WAV_FILE, SOUND_CARD, 4, 1},
      {"behind a sound card", SOUND_CARD, SOUND_CARD, 4, 1},
  };
  for (const SourceCase& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice(mono);
    Device().DeviceType = t.DeviceType;
    Device().Decimated = 1;
    gConfig.OutType[0] = t.OutType;
    DeviceState& v = gDeviceStates[1];
    v = Device();
    v.DeviceType = DECIMATED;
    v.Decimated = 0;
    v.ConfigSlot = 1;
    gConfig.OutType[1] = SOUND_CARD;
    const std::pair<float, int> runs[] = {{20.0f, t.SlowSteps}, {8.0f * v.AvailableTimeMs, t.StartSteps}};
    for (const auto& [stepTime, steps] : runs) {
      v.StepTimeMs = stepTime;
      v.BlockData = At(10 * v.StepBytes);
      v.ProcessedPos = At(v.StepBytes - 2 * mono.FftLength);
      StepPlan plan = PlanBlockSteps(v, mono.FftLength, gConfig.OutType[1]);
      EXPECT_EQ(plan.BlockSteps, 10);
      EXPECT_EQ(plan.Steps, steps) << "step time " << stepTime;
      if (steps == 10) EXPECT_EQ(plan.StepBytes, v.StepBytes) << "step time " << stepTime;
    }
  }
}

// Sample value of frame f, input ch, as its top 16 bits.
int16_t TopValue(int f, int ch) { return static_cast<int16_t>((f * 3 + ch) * 100 - 12000); }

TEST_F(BlockFixture, FrameExtractionAcrossTheRingEnd) {
  const int frames = 80, channels = 3, length = 64, firstFrame = 50, input = 2;
  for (int bytes = 1; bytes <= 4; ++bytes) {
    SCOPED_TRACE(bytes);
    SetUp();
    MakeDevice({length, 1, channels, bytes, frames * channels * bytes});
    for (int f = 0; f < frames; ++f)
      for (int ch = 0; ch < channels; ++ch) {
        uint8_t* s = At((f * channels + ch) * bytes);
        uint16_t top = static_cast<uint16_t>(TopValue(f, ch));
        std::memset(s, 0xab, static_cast<size_t>(bytes));  // low bytes of 24/32-bit samples: noise
        if (bytes == 1) {
          s[0] = static_cast<uint8_t>(f * 3 + ch);
        } else {
          s[bytes - 2] = static_cast<uint8_t>(top & 0xff);
          s[bytes - 1] = static_cast<uint8_t>(top >> 8);
        }
      }
    int16_t frame16[FRAME_MAX_SAMPLES] = {};
    uint8_t frame8[FRAME_MAX_SAMPLES] = {};
    ExtractChannelFrame(Device(), (firstFrame * channels + input) * bytes, length, frame16, frame8);
    for (int i = 0; i < length; ++i) {
      int f = (firstFrame + i) % frames;
      if (bytes == 1)
        ASSERT_EQ(frame8[i], f * 3 + input) << "sample " << i;
      else
        ASSERT_EQ(frame16[i], TopValue(f, input)) << "sample " << i;
    }
  }
}

// With meter mode on every scan moves its channel's level envelope over the scanned samples in
// order: env += (x^2 - env) x smoothing for wide samples (their top 16 bits), env += (|x - 128|
// - env) x smoothing for 8-bit ones. The channels' envelopes are followed side by side; each
// must come out bit for bit as its own recursion gives it.
TEST_F(BlockFixture, LevelEnvelopesFollowEachChannelsScannedSamplesInOrder) {
  struct Case {
    int Bytes, Channels, Overlap, Steps;
    int64_t BlockFrame;  // the block's first frame; late ones make the scans wrap at RingEnd
    double Smoothing;
  };
  const Case cases[] = {
      {2, 1, 1, 3, 0, 0.37},     {2, 3, 4, 6, 250, 0.37},      {3, 5, 2, 4, 200, 10.0 / 500000.0},
      {4, 2, 8, 9, 240, 0.125},  {2, 8, 4, 5, 230, 0.37},      {3, 7, 4, 3, 255, 0.01},
      {1, 3, 2, 4, 230, 0.37},   {4, 1, 1, 2, 100, 0.0},  // smoothing off: the envelopes stay
  };
  const double savedSmoothing = gEnvelopeSmoothing;
  uint32_t seed = 99;
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.Bytes) + " bytes x " + std::to_string(c.Channels) + ", overlap " +
                              std::to_string(c.Overlap);
    SetUp();
    const int length = 64, ringFrames = 256;
    const int frameBytes = c.Bytes * c.Channels;
    MakeDevice({length, c.Overlap, c.Channels, c.Bytes, ringFrames * frameBytes});
    for (uint8_t& b : ring) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    gEnvelopeSmoothing = c.Smoothing;
    for (int ch = 0; ch < c.Channels; ++ch) gChannelStates[ch].LevelEnvelope = 1000.0 * (ch + 1) + 0.3;
    const int64_t stepBytes = Device().StepBytes;
    PlaceBlock(c.BlockFrame * frameBytes, c.Steps * stepBytes);
    Process();

    const int scanCount = length / c.Overlap;
    const int scanStart = length / 2 - (length / 2) / c.Overlap;
    const int64_t size = static_cast<int64_t>(ring.size());
    for (int ch = 0; ch < c.Channels; ++ch) {
      double env = 1000.0 * (ch + 1) + 0.3;
      int64_t read = ((c.BlockFrame * frameBytes + stepBytes - int64_t{frameBytes} * length) % size + size) % size;
      for (int step = 0; step < c.Steps; ++step, read = (read + stepBytes) % size)
        for (int j = 0; j < scanCount && c.Smoothing != 0.0; ++j) {
          const uint8_t* sample = At((read + int64_t{frameBytes} * (scanStart + j)) % size + ch * c.Bytes);
          if (c.Bytes == 1) {
            env += (std::abs(static_cast<int32_t>(sample[0]) - 128) - env) * c.Smoothing;
          } else {
            const int32_t x = ReadSample16(sample, c.Bytes);
            env += (static_cast<double>(x) * x - env) * c.Smoothing;
          }
        }
      const double got = gChannelStates[ch].LevelEnvelope;
      EXPECT_EQ(std::memcmp(&got, &env, sizeof env), 0) << where << ", channel " << ch << ": " << got << " vs " << env;
    }
  }
  gEnvelopeSmoothing = savedSmoothing;
}

struct OverloadCase {
  const char* Name;
  int Bytes;
  uint8_t Fill[4];  // every sample's bytes, low byte first
  uint32_t OverloadMask;
  int Overloaded;
  int32_t Peak;  // the block's frame peak, 16-bit units
};

// The level scan sees 8-bit samples around 128 and the top 16 bits of wide samples.
TEST_F(BlockFixture, LevelScanOfEachSampleSize) {
  const OverloadCase cases[] = {
      {"8-bit at 128 is silence", 1, {128}, 0, 0, 0},
      {"8-bit at 255 is overloaded", 1, {255}, 0, 1, 127 * 256},
      {"8-bit at 0 is overloaded", 1, {0}, 0, 1, 128 * 256},
      {"16-bit small", 2, {0x00, 0x10}, 0, 0, 0x1000},
      {"16-bit near full scale", 2, {0x00, 0x7f}, 0, 1, 0x7f00},
      {"24-bit: full low byte, small top", 3, {0xff, 0x00, 0x10}, 0, 0, 0x1000},
      {"24-bit: large top", 3, {0x00, 0x00, 0x7f}, 0, 1, 0x7f00},
      {"32-bit: full low word, small top", 4, {0xff, 0xff, 0x00, 0x10}, 0, 0, 0x1000},
      {"32-bit: most negative top", 4, {0x00, 0x00, 0x00, 0x80}, 0, 1, 32768},
      {"silence with the caller's overload bit", 2, {0, 0}, 0x1, 1, 0},
  };
  for (const OverloadCase& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice({64, 1, 1, t.Bytes, 1024 * t.Bytes});
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = t.Fill[i % static_cast<size_t>(t.Bytes)];
    PlaceBlock(256 * t.Bytes, Device().StepBytes);
    Process(t.OverloadMask);
    EXPECT_EQ(TakeSteps(0), 1);
    EXPECT_EQ(gOverloadSoundPending, t.Overloaded);
    EXPECT_EQ(gBlockPeaks[0], t.Peak);
  }
}

TEST_F(BlockFixture, FrozenDisplayStillAnalysesButKeepsTheColumn) {
  MakeDevice({});
  gDisplayFrozen = 1;
  Device().DisplayX = 17;
  PlaceBlock(1024, 512);
  Process();
  EXPECT_EQ(TakeSteps(0), 4);
  EXPECT_EQ(Device().DisplayX, 17);
}

int gFlushes;
bool gStripTouchedAtFirstFlush;
std::vector<uint32_t>* gFlushedSurface;

// Changed pixels of the strip itself (x 28 .. 177, y 30 .. 62 of a 200 x 100 bottom-up
// surface); the meter and the caption line above it are drawn per block, frozen or not.
int CountChangedStripPixels(const std::vector<uint32_t>& pixels) {
  int changed = 0;
  for (int y = 30; y <= 62; ++y)
    for (int x = 28; x < 178; ++x) changed += pixels[static_cast<size_t>(99 - y) * 200 + x] != 0x11111111u;
  return changed;
}

// The same tone block with the display running and frozen: the analysis and the trigger see
// the same, only the frozen one leaves the surface and the column as they were. Pending GDI
// drawing is flushed before the block's first column.
TEST_F(BlockFixture, FrozenDisplayLeavesTheSurfaceAndNotTheAnalysis) {
  std::vector<uint32_t> pixels(200 * 100, 0x11111111u);
  uint32_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = 0x02000004u | (static_cast<uint32_t>(i) << 8);
  std::vector<uint8_t> contrast(65536, 15);
  contrast[0] = 0;
  int steps[2], trigger[2], changed[2], column[2], flushes[2];
  gFlushedSurface = &pixels;
  for (int frozen : {0, 1}) {
    SCOPED_TRACE(frozen);
    SetUp();
    MakeDevice({});
    auto* samples = reinterpret_cast<int16_t*>(ring.data());
    for (size_t i = 0; i < ring.size() / 2; ++i)
      samples[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * 8 * static_cast<double>(i) / 64));
    std::fill(pixels.begin(), pixels.end(), 0x11111111u);
    gDisplayBits = reinterpret_cast<uint8_t*>(pixels.data() + pixels.size());
    gDisplayWidth = 200;
    gDisplayHeight = 100;
    gPaletteTable = palette;
    gContrastTable = contrast.data();
    gConfig.Display = DISPLAY_SPECTROGRAM;
    gStripLeft = 28;
    gStripGap = 150;
    gStripTitleHeight = 16;
    gChannelStripHeight = 32;
    gStripRows = 0;
    gChannelStates[0].StripY = 30;
    gChannelStates[0].TriggerThreshold = 100;
    Device().DisplayX = 29;
    gDisplayFrozen = frozen;
    gFlushes = 0;
    gStripTouchedAtFirstFlush = false;
    gPlatformHooks.FlushDisplayDrawing = [] {
      if (++gFlushes == 1) gStripTouchedAtFirstFlush = CountChangedStripPixels(*gFlushedSurface) > 0;
    };
    PlaceBlock(1024, 512);
    Process();
    flushes[frozen] = gFlushes;
    // Text drawn before the columns is finished before their pixels are written.
    EXPECT_FALSE(gStripTouchedAtFirstFlush);
    steps[frozen] = TakeSteps(0);
    trigger[frozen] = TriggerSourceEntry(0) & 0xff;
    changed[frozen] = CountChangedStripPixels(pixels);
    column[frozen] = Device().DisplayX;
    gDisplayBits = nullptr;
    gPaletteTable = nullptr;
    gContrastTable = nullptr;
    gConfig.Display = 0;
  }
  EXPECT_EQ(steps[1], steps[0]);
  EXPECT_EQ(trigger[1], trigger[0]);
  EXPECT_EQ(changed[0], 4 * 31) << "four columns inside the strip's frame";
  EXPECT_EQ(changed[1], 0);
  EXPECT_EQ(column[0], 29 + 4);
  EXPECT_EQ(column[1], 29);
  EXPECT_GE(flushes[0], 1);
}

}  // namespace

namespace {

// A tone of 8 cycles per 64 samples, as a fraction of full scale, in every sample size: the
// spectrum of the step peaks at bin 8 with the same height whatever the size (8-bit samples
// are analysed around 128 with full scale 128, wide ones on their top 16 bits).
TEST_F(BlockFixture, SpectrumOfEachSampleSize) {
  const int length = 64, bin = 8;
  int16_t heights[5] = {};
  for (int bytes = 1; bytes <= 4; ++bytes) {
    SCOPED_TRACE(bytes);
    SetUp();
    MakeDevice({length, 2, 1, bytes, 1024 * bytes});
    gConfig.Display = 2;
    gConfig.FloatFft = 1;
    BuildFftWindowTable(length, 1, 0);
    BuildSineTable(gFftTwiddles, length);
    for (int f = 0; f < 1024; ++f) {
      double x = 0.78125 * std::sin(2.0 * 3.14159265358979 * bin * f / length);
      uint8_t* s = At(int64_t{f} * bytes);
      std::memset(s, 0x5a, static_cast<size_t>(bytes));
      if (bytes == 1) {
        s[0] = static_cast<uint8_t>(std::lround(128 + 128 * x));
      } else {
        auto top = static_cast<uint16_t>(static_cast<int16_t>(std::lround(32768 * x)));
        s[bytes - 2] = static_cast<uint8_t>(top & 0xff);
        s[bytes - 1] = static_cast<uint8_t>(top >> 8);
      }
    }
    PlaceBlock(512 * bytes, 3 * Device().StepBytes);
    Process();
    ASSERT_EQ(TakeSteps(0), 3);
    int peak = 1;
    for (int b = 1; b < length / 2; ++b)
      if (gSpectrum[b] > gSpectrum[peak]) peak = b;
    EXPECT_EQ(peak, bin);
    EXPECT_GT(gSpectrum[bin], 1000);
    heights[bytes] = gSpectrum[bin];
  }
  for (int bytes = 2; bytes <= 4; ++bytes) EXPECT_NEAR(heights[bytes], heights[1], heights[1] * 0.02) << bytes;
}

}  // namespace

namespace {

// What the spectrum held each time the clock was asked, with the nesting depth: the spectrum
// average asks once per channel and step, right after the transform, and block processing
// once before its steps.
struct SpectrumSeen {
  int Depth;
  uint64_t Hash;
};
std::vector<SpectrumSeen> gSpectraSeen;
int gDepth;
int gNestAtCall;  // > 0: at this call of the outer device, device 0's block is processed inside

uint64_t HashSpectrum() {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int b = 0; b <= gConfig.FftLength / 2; ++b) h = (h ^ static_cast<uint16_t>(gSpectrum[b])) * 0x100000001b3ull;
  return h;
}

uint64_t SeenTick() {
  gSpectraSeen.push_back({gDepth, HashSpectrum()});
  if (gDepth == 0 && gNestAtCall > 0 && --gNestAtCall == 0) {
    ++gDepth;
    ProcessInputBlock(nullptr, 0, 0);
    --gDepth;
  }
  return 1000;
}

// The step spectra of one device in one block: the calls at depth, less the one before the steps.
std::vector<uint64_t> StepSpectra(int depth, int steps) {
  std::vector<uint64_t> out;
  int call = 0;
  for (const SpectrumSeen& s : gSpectraSeen)
    if (s.Depth == depth && call++ > 0 && static_cast<int>(out.size()) < steps) out.push_back(s.Hash);
  return out;
}

struct FrameRoadCase {
  const char* Name;
  RingLayout Layout;
  std::vector<int> BlockSteps;    // steps of each block, in order
  float SlowStepMs = 0;           // > 0: every third block is planned after a step this slow
  bool SkipSecondInput = false;   // the second position has no channel
};

// Each block's frames are read from runs de-interleaved once per block; every step must see
// the frame the step-by-step copy from the ring gives, whatever the block lengths (more steps
// than one run holds, a single step, steps made longer by the adaptation), the ring's end
// inside a block, the sample size and positions without a channel. The copy is what a block
// processed inside another device's step takes: the same blocks processed that way are the
// reference. The outer device's own steps, read from its runs around the nested block, must
// see what they see when it runs alone.
TEST_F(BlockFixture, FramesFromTheRunsAreThoseOfTheStepByStepCopy) {
  const FrameRoadCase cases[] = {
      {"16-bit stereo, blocks of unequal length", {64, 4, 2, 2, 2 * 2 * 12000}, {4, 1, 7, 3, 250, 2, 1, 600}},
      {"24-bit, three inputs, more steps than a run holds", {256, 4, 3, 3, 3 * 3 * 40000}, {300, 129, 1, 5, 200}},
      {"32-bit, steps made longer by the adaptation", {64, 2, 2, 4, 2 * 4 * 9000}, {40, 40, 40, 40, 40, 40}, 25.0f},
      {"16-bit, four inputs, a position without a channel", {128, 8, 4, 2, 4 * 2 * 20000}, {9, 600, 3, 1, 77}, 0,
       true},
  };
  constexpr int kHostSteps = 5;
  for (const FrameRoadCase& t : cases) {
    SCOPED_TRACE(t.Name);
    const int positions = t.Layout.ChannelCount - (t.SkipSecondInput ? 1 : 0);
    // mode 0: device 0 alone; 1: device 0 inside device 1's first step; 2: device 1 alone.
    auto run = [&](int mode, std::vector<uint64_t>* hostSeen) {
      SetUp();
      MakeDevice(t.Layout);
      gConfig.Display = 2;
      gConfig.SpectrumDisplay = 1;
      gConfig.FloatFft = 1;
      BuildFftWindowTable(t.Layout.FftLength, 1, 0);
      BuildSineTable(gFftTwiddles, t.Layout.FftLength);
      uint32_t noise = 12345;
      for (uint8_t& byte : ring) {
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(noise >> 24);
      }
      DeviceState& d = Device();
      if (t.SkipSecondInput) d.ChannelList[1] = CHANNEL_COUNT;
      // The outer device reads the same ring with a channel of its own on input 1.
      const int hostChannel = t.Layout.ChannelCount;
      DeviceState& h = gDeviceStates[1];
      h = d;
      h.AssignedCount = 1;
      h.ChannelList[0] = static_cast<uint8_t>(hostChannel);
      gConfig.Active[hostChannel] = 1;
      gConfig.DeviceChannel[hostChannel] = 1;
      gChannelStates[hostChannel] = gChannelStates[0];
      gChannelStates[hostChannel].DeviceIndex = 1;
      gPlatformHooks.TickCountMs = SeenTick;
      std::vector<uint64_t> seen;
      int64_t block = 0;
      PlaceBlock(0, int64_t{t.BlockSteps[0]} * d.StepBytes);
      for (size_t b = 0; b < t.BlockSteps.size(); ++b) {
        SCOPED_TRACE(b);
        if (b > 0) {
          block = WrapRingOffset(d, block + int64_t{t.BlockSteps[b]} * d.StepBytes);
          d.BlockData = At(block);
        }
        d.StepTimeMs = t.SlowStepMs > 0 && b % 3 == 2 ? t.SlowStepMs : 1.0f;
        h.BlockData = d.BlockData;
        h.ProcessedPos = At(WrapRingOffset(
            h, (d.BlockData - d.RingStart) + h.StepBytes - int64_t{h.BytesPerSample} * t.Layout.FftLength -
                   kHostSteps * int64_t{h.StepBytes}));
        h.StepTimeMs = 1.0f;
        gSpectraSeen.clear();
        gDepth = 0;
        gNestAtCall = mode == 1 ? 2 : 0;
        ProcessInputBlock(nullptr, mode == 0 ? 0 : 1, 0);
        EXPECT_EQ(gNestAtCall, 0) << "device 0's block was not processed inside the other's step";
        const int steps = mode == 2 ? 0 : TakeSteps(0);
        if (mode != 2) EXPECT_GE(steps, 1);
        const std::vector<uint64_t> own = StepSpectra(mode == 1 ? 1 : 0, steps * positions);
        EXPECT_EQ(static_cast<int>(own.size()), steps * positions);
        seen.insert(seen.end(), own.begin(), own.end());
        if (mode != 0) {
          EXPECT_EQ(TakeSteps(hostChannel), kHostSteps);
          const std::vector<uint64_t> host = StepSpectra(0, kHostSteps);
          hostSeen->insert(hostSeen->end(), host.begin(), host.end());
        }
      }
      return seen;
    };
    std::vector<uint64_t> hostAround, hostAlone;
    const std::vector<uint64_t> fromRuns = run(0, nullptr);
    const std::vector<uint64_t> stepByStep = run(1, &hostAround);
    run(2, &hostAlone);
    ASSERT_EQ(fromRuns.size(), stepByStep.size());
    for (size_t i = 0; i < fromRuns.size(); ++i)
      ASSERT_EQ(fromRuns[i], stepByStep[i]) << "spectrum " << i << " of " << fromRuns.size();
    ASSERT_EQ(hostAround.size(), hostAlone.size());
    EXPECT_EQ(hostAround, hostAlone) << "the outer device's frames changed around the nested block";
  }
}

// A device of eight 16-bit inputs (all the channels there are, so no outer device can be
// nested) has its runs made eight frames at a time: every step's spectrum is the one of its
// frame copied sample by sample from the ring, also where a block wraps round the ring's end
// and a stretch leaves frames over.
TEST_F(BlockFixture, EightInputsSeeTheFramesOfTheRing) {
  const RingLayout layout{256, 4, 8, 2, 8 * 2 * 12001};
  MakeDevice(layout);
  gConfig.Display = 2;
  gConfig.SpectrumDisplay = 1;
  gConfig.FloatFft = 1;
  BuildFftWindowTable(layout.FftLength, 1, 0);
  BuildSineTable(gFftTwiddles, layout.FftLength);
  uint32_t noise = 777;
  for (uint8_t& byte : ring) {
    noise = noise * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(noise >> 24);
  }
  gPlatformHooks.TickCountMs = SeenTick;
  DeviceState& d = Device();
  const float gain = 1.26f / GetWindowGain(gConfig.WindowType);
  int64_t block = 0;
  int checked = 0;
  PlaceBlock(0, 0);
  for (int steps : {5, 70, 1, 131, 9, 150, 77}) {
    SCOPED_TRACE(steps);
    block = WrapRingOffset(d, block + int64_t{steps} * d.StepBytes);
    d.BlockData = At(block);
    d.StepTimeMs = 1.0f;
    gSpectraSeen.clear();
    gDepth = 0;
    gNestAtCall = 0;
    const int64_t first = (d.BlockData - d.RingStart) + d.StepBytes - int64_t{16} * layout.FftLength;
    Process();
    ASSERT_EQ(TakeSteps(0), steps);
    const std::vector<uint64_t> seen = StepSpectra(0, steps * 8);
    ASSERT_EQ(static_cast<int>(seen.size()), steps * 8);
    int16_t frame[FRAME_MAX_SAMPLES];
    uint8_t frame8[FRAME_MAX_SAMPLES];
    for (int s = 0; s < steps; ++s)
      for (int k = 0; k < 8; ++k) {
        ExtractChannelFrame(d, WrapRingOffset(d, first + int64_t{s} * d.StepBytes + 2 * k), layout.FftLength, frame,
                            frame8);
        RealFftMagnitudes(layout.FftLength, frame, gSpectrum, gFftWindowTable, gFftTwiddles, 32767, gain);
        ASSERT_EQ(seen[static_cast<size_t>(s) * 8 + k], HashSpectrum()) << "step " << s << ", input " << k;
        ++checked;
      }
  }
  EXPECT_EQ(checked, 8 * (5 + 70 + 1 + 131 + 9 + 150 + 77));
}

}  // namespace

namespace {

// Detection settings of one kind on channel c, in the record and the channel's run values.
void SetDetectionKind(int c, int kind) {
  ChannelState& s = gChannelStates[c];
  gConfig.TriggerSource[c] = TRIGGER_OWN_LEVEL;
  gConfig.FreqRange[c] = 1;
  s.TriggerThreshold = 1200;
  s.WtMinDurSteps = 2;
  s.WtMinDur2Steps = 3;
  s.WtMaxDurSteps = 40;
  s.WtMaxDur2Steps = 100;
  s.WtHoldSteps = 2;
  switch (kind) {
    case 0:  // level trigger on the band's maximum
      s.LowerBin = 10;
      s.UpperBin = 90;
      break;
    case 1:  // the bat call filter: the peak over the whole spectrum, the high/low ratio
      gConfig.WtBcf[c] = 1;
      gConfig.WtLevel[c] = 1;
      gConfig.WtOutside[c] = 1;
      gConfig.WtMonotonic[c] = 1;
      gConfig.HiLowRatioEnable[c] = 1;
      gConfig.HiLowRatio[c] = 2.0f;
      gConfig.WtMinChange[c] = -20;
      gConfig.WtMaxChange[c] = -1;
      gConfig.WtMinChange2[c] = -3;
      gConfig.WtMaxChange2[c] = 2;
      s.RatioCornerBin = 20;
      s.LowerBin = 8;
      s.UpperBin = 128;
      break;
    case 2:  // whistle tracking in the band
      gConfig.WhistleTracking[c] = 1;
      gConfig.WtMaxChange[c] = 3;
      gConfig.WtMinChange[c] = -10;
      s.LowerBin = 30;
      s.UpperBin = 110;
      break;
    default:  // the band's energy with the entropy gate
      gConfig.Energy[c] = 1;
      gConfig.EntropyEnable[c] = 1;
      gConfig.EntropyLimit[c] = 0.5f;
      s.LowerBin = 5;
      s.UpperBin = 60;
      break;
  }
}

}  // namespace

// Block processing works out each channel's detection settings once per block: on a device
// whose channels detect in four different ways, every channel ends each block as it does on
// a device where all channels detect its way.
TEST_F(BlockFixture, EachChannelDetectsByItsOwnSettings) {
  constexpr int KINDS = 4, INPUTS = 8;
  const RingLayout layout{256, 4, INPUTS, 2, INPUTS * 2 * 12001};
  const int blockSteps[] = {5, 70, 1, 131, 9, 150, 77};
  // States of every channel after every block.
  auto run = [&](int uniformKind) {
    SetUp();
    MakeDevice(layout);
    gConfig.FloatFft = 1;
    BuildFftWindowTable(layout.FftLength, 1, 0);
    BuildSineTable(gFftTwiddles, layout.FftLength);
    // Noise, and on each input sweeps down from 20 kHz with pauses, each input its own.
    uint32_t noise = 4242;
    std::vector<double> phase(INPUTS, 0.0);
    auto* samples = reinterpret_cast<int16_t*>(ring.data());
    const int frames = layout.RingBytes / (2 * INPUTS);
    for (int i = 0; i < frames; ++i)
      for (int k = 0; k < INPUTS; ++k) {
        noise = noise * 1664525u + 1013904223u;
        const int at = (i + 700 * k) % 3000;
        const double hz = 20000.0 - 6.0 * at;
        phase[k] += 2.0 * 3.14159265358979 * hz / 48000.0;
        const double call = at < 1800 ? 9000.0 * std::sin(phase[k]) : 0.0;
        samples[i * INPUTS + k] = static_cast<int16_t>(call + static_cast<int>(noise >> 23) - 256);
      }
    for (int c = 0; c < INPUTS; ++c) SetDetectionKind(c, uniformKind >= 0 ? uniformKind : c % KINDS);
    std::vector<std::vector<uint8_t>> states;
    DeviceState& d = Device();
    int64_t block = 0;
    for (int steps : blockSteps) {
      block = WrapRingOffset(d, block + int64_t{steps} * d.StepBytes);
      d.BlockData = At(block);
      d.StepTimeMs = 1.0f;
      Process();
      for (int c = 0; c < INPUTS; ++c) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&gChannelStates[c]);
        std::vector<uint8_t> state(bytes, bytes + sizeof(ChannelState));
        const int32_t entry = gTriggerFlags[TRIGGER_SOURCE_BASE + c];
        state.insert(state.end(), reinterpret_cast<const uint8_t*>(&entry),
                     reinterpret_cast<const uint8_t*>(&entry) + sizeof entry);
        states.push_back(state);
      }
    }
    return states;
  };
  const std::vector<std::vector<uint8_t>> mixed = run(-1);
  for (int kind = 0; kind < KINDS; ++kind) {
    SCOPED_TRACE(kind);
    const std::vector<std::vector<uint8_t>> uniform = run(kind);
    ASSERT_EQ(uniform.size(), mixed.size());
    for (size_t i = 0; i < mixed.size(); ++i)
      if (static_cast<int>(i % INPUTS) % KINDS == kind) {
        EXPECT_EQ(mixed[i], uniform[i]) << "block " << i / INPUTS << ", channel " << i % INPUTS;
      }
  }
}
