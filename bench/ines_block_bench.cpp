// Native benchmark of tolvane_ines's block path. First the spectrum alone: for 8 interleaved
// 16-bit channels, each analysis step takes one channel's samples out of the block, computes its
// fixed-point spectrum column and scans the trigger band of the magnitudes, for every FFT
// length. Then the program's own block road (the frame count and ProcessInputBlock with its
// steps, levels, entropy, detection and decision) for 8 channels: of one INES board at its
// highest clock, and of 8 devices each at that rate. Real-time factors on one core. Not a test.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "legacy/common/text_utils.h"
#include "legacy/drivers/sample_formats.h"
#include "legacy/engine/block_processing.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/ines_fft.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"

namespace {

constexpr int CHANNELS = 8;
// The board's 5 MHz time base divided by its smallest divisor, 8.
const int TOP_RATE = QuantizeSampleRate(5000000);
constexpr double SECONDS = 1.0;  // input per run
constexpr int RUNS = 5;

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Interleaved frames: a tone per channel and some noise, well inside 16 bits.
std::vector<uint8_t> TestBlock(int frames) {
  std::vector<uint8_t> data(static_cast<size_t>(frames) * CHANNELS * 2);
  uint32_t noise = 12345;
  for (int f = 0; f < frames; ++f)
    for (int k = 0; k < CHANNELS; ++k) {
      noise = noise * 1103515245u + 12345u;
      const double tone = 9000 * std::sin(2 * 3.141592653589793 * (20000.0 + 5000 * k) * f / TOP_RATE);
      const int v = static_cast<int>(tone) + static_cast<int>((noise >> 16) % 2001) - 1000;
      const size_t at = (static_cast<size_t>(f) * CHANNELS + k) * 2;
      data[at] = static_cast<uint8_t>(v & 0xFF);
      data[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
  return data;
}

LocalDateTime FixedNow() { return {2007, 5, 3, 21, 0, 0}; }
int64_t FixedSeconds() { return 1000; }
uint64_t FixedTick() { return 0; }

struct RoadCase {
  const char* What;
  bool OneBoard;  // one INES board scanning 8 inputs; else 8 one-channel 16-bit devices
  int Fft;
};

// One monitoring run without windows: 8 channels in the bat band at the trigger level 5 %,
// detection on, the entropy test on, a level the test tone stays below (no recording is
// written: the decision is measured, not the disk). Returns the median real-time factor of the
// whole set of channels.
double MeasureBlockRoad(const RoadCase& c, int64_t* framesPerChannel) {
  ApplyConfigurationDefaultsTo(&gConfig, "/tmp/");
  CopyText(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "/tmp/tolvane_ines_bench/");
  ResetRoadHooks();
  gRoadHooks.LocalNow = FixedNow;
  gRoadHooks.NowSeconds = FixedSeconds;
  gRoadHooks.TickMs = FixedTick;
  ResetRoadReports();
  ClearTriggerSources();
  for (ChannelState& state : gChannels) state = ChannelState{};
  for (DeviceState& device : gDevices) device = DeviceState{};
  gDeviceCount = 0;
  gConfig.FftLength = c.Fft;
  for (int ch = 0; ch < CHANNELS; ++ch) {
    const int slot = c.OneBoard ? 0 : ch;
    gConfig.Active[ch] = 1;
    gConfig.DeviceSlot[ch] = static_cast<uint8_t>(slot);
    gConfig.DeviceType[ch] = c.OneBoard ? INES_BOARD : SOUND_CARD;
    gConfig.DeviceChannel[ch] = static_cast<uint8_t>(c.OneBoard ? ch : 0);
    gConfig.SampleRate[slot] = TOP_RATE;
    gConfig.SampleFormat[slot] = c.OneBoard ? 0 : 1;  // 16 bit either way
    gConfig.BufferLength[slot] = 0.1f;
    gConfig.TriggerFreqLow[ch] = 15000;
    gConfig.TriggerFreqHigh[ch] = 120000;
    gConfig.TriggerLevel[ch] = 95;
    gConfig.EntropyEnable[ch] = 1;
  }
  gMonitoring = 1;
  gPaused = 0;
  SetActiveChannelsPaused(0);
  BuildMonitorRecords(0);
  std::vector<std::vector<uint8_t>> rings(gDeviceCount);
  for (int d = 0; d < gDeviceCount; ++d) {
    DeviceState& r = gDevices[d];
    rings[d].assign(2 * static_cast<size_t>(r.RingBytes), 0);
    r.RingStart = r.BlockData = r.NextBufferPos = r.PrevBlock = rings[d].data();
    r.RingEnd = r.RingStart + r.RingBytes;
    gConfig.ActualSampleRate[r.ConfigSlot] = GetDeviceChannelRate(r);
    // The whole ring holds the test signal: tones and noise on every interleaved channel.
    const int frames = r.RingBytes / (r.ChannelCount * 2);
    const std::vector<uint8_t> signal = TestBlock(frames);
    for (int f = 0; f < frames; ++f)
      for (int k = 0; k < r.ChannelCount; ++k)
        std::copy_n(&signal[(static_cast<size_t>(f) * CHANNELS + k) * 2], 2, &rings[d][(static_cast<size_t>(f) * r.ChannelCount + k) * 2]);
  }
  AllocateAnalysisBuffer();
  const int32_t rate = GetDeviceChannelRate(gDevices[0]);
  std::vector<double> factors;
  for (int run = 0; run < RUNS; ++run) {
    const double start = ThreadSeconds();
    int64_t frames = 0;
    while (frames < static_cast<int64_t>(SECONDS * rate)) {
      for (int d = 0; d < gDeviceCount; ++d) {
        DeviceState& r = gDevices[d];
        r.BlockData = r.NextBufferPos;
        r.NextBufferPos += r.BufferBytes;
        if (r.NextBufferPos >= r.RingEnd) r.NextBufferPos = r.RingStart;
        TakeBlockIntoRecordings(d);
        ProcessInputBlock(nullptr, d);
      }
      frames += FrameCount(gDevices[0].BufferBytes, gDevices[0].ChannelCount, gDevices[0].BytesPerSample);
    }
    factors.push_back(static_cast<double>(frames) / rate / (ThreadSeconds() - start));
    *framesPerChannel = frames;
  }
  int recordings = 0;
  for (int ch = 0; ch < CHANNELS; ++ch) recordings += gChannels[ch].RecordingOpen;
  if (recordings) std::printf("  (note: %d recordings opened)\n", recordings);
  gMonitoring = 0;
  for (int d = 0; d < gDeviceCount; ++d) gDevices[d].RingStart = nullptr;
  FreeAnalysisBuffer();
  std::sort(factors.begin(), factors.end());
  return factors[factors.size() / 2];
}

}  // namespace

int main() {
  std::printf("tolvane_ines block path: %d channels of 16-bit samples, board top rate %d Hz\n", CHANNELS, TOP_RATE);
  std::printf("per step: one channel's samples out of the block, spectrum column, band level scan\n");
  std::printf("%6s %16s %22s %22s\n", "FFT", "columns/s", "RTF 8 x 625000 Hz", "RTF 8 x 78125 Hz");
  bool allRealTime = true;
  for (int n = INES_FFT_MIN_LENGTH; n <= INES_FFT_MAX_LENGTH; n *= 2) {
    BuildFftWindowTable(n, 1, INES_HAMMING_WINDOW);
    BuildFftTwiddleTable(n);
    const int steps = static_cast<int>(SECONDS * TOP_RATE / n);
    // One block of 64 steps, walked round; every step analyses fresh bytes of it.
    const int blockSteps = 64;
    const std::vector<uint8_t> block = TestBlock(blockSteps * n);
    const int lowerBin = n / 16, upperBin = n / 2 - 2;
    std::vector<int16_t> samples(n);
    std::vector<double> factors;
    long long levelSum = 0;
    for (int r = 0; r < RUNS; ++r) {
      const double start = ThreadSeconds();
      for (int s = 0; s < steps; ++s) {
        const uint8_t* step = block.data() + static_cast<size_t>(s % blockSteps) * n * CHANNELS * 2;
        for (int k = 0; k < CHANNELS; ++k) {
          ExtractAnalysisSamples(step, 2, CHANNELS, k, n, samples.data());
          ComputeSpectrumColumn(2, n, samples.data(), gMagnitudes, gWindowTable, gTwiddleTable);
          int16_t peak = 0;
          long long energy = 0;
          for (int b = lowerBin; b < upperBin; ++b) {
            peak = std::max(peak, gMagnitudes[b]);
            energy += static_cast<long long>(gMagnitudes[b]) * gMagnitudes[b];
          }
          levelSum += 2 * peak + static_cast<long long>(std::sqrt(static_cast<double>(energy) / (upperBin - lowerBin)) * 10);
        }
      }
      factors.push_back(SECONDS / (ThreadSeconds() - start));
    }
    std::sort(factors.begin(), factors.end());
    const double median = factors[factors.size() / 2];
    allRealTime = allRealTime && median >= 1.0;
    std::printf("%6d %16.0f %22.1f %22.1f   (levels %lld)\n", n, CHANNELS * static_cast<double>(TOP_RATE) / n,
                median, median * CHANNELS, levelSum / RUNS);
  }
  std::printf("8 channels each at the board's top rate in real time at every FFT length: %s\n",
              allRealTime ? "PASS" : "FAIL");

  std::printf("\nthe block road (frame count, ProcessInputBlock), 8 channels, 0.1 s blocks\n");
  std::printf("%-44s %6s %12s %10s\n", "input", "FFT", "Hz/channel", "RTF");
  const RoadCase cases[] = {
      {"one INES board, 8 inputs at its top clock", true, 256},
      {"one INES board, 8 inputs at its top clock", true, 1024},
      {"8 devices, each at the board's top rate", false, 256},
      {"8 devices, each at the board's top rate", false, 1024},
  };
  bool roadRealTime = true;
  for (const RoadCase& c : cases) {
    int64_t frames = 0;
    const double factor = MeasureBlockRoad(c, &frames);
    roadRealTime = roadRealTime && factor >= 1.0;
    std::printf("%-44s %6d %12d %10.1f\n", c.What, c.Fft, GetDeviceChannelRate(gDevices[0]), factor);
  }
  std::printf("the block road keeps up in real time in every case: %s\n", roadRealTime ? "PASS" : "FAIL");
  return 0;
}
