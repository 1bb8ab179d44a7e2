// Native benchmark of the input filter (64 taps, eight channels at 500 kHz) and of the
// decimator (one 500 kHz channel by 12) as real-time factors on one core. Not a test; prints
// one line and one PASS/FAIL per target.
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/decimator.h"
#include "engine/device_state.h"
#include "engine/input_filter.h"
#include "engine/monitoring_state.h"
#include "settings/configuration.h"

namespace {

constexpr int RATE = 500000;
constexpr int BLOCK_FRAMES = 32768;
constexpr int RUNS = 5;
constexpr double FILTER_RTF_TARGET = 4.0;
constexpr double DECIMATION_RTF_TARGET = 20.0;

// CPU time of this thread alone, so stretches in which other threads or processes hold the core
// stay out of the figures.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Frames are interleaved, and channel c carries a tone of 3000 + 7000c Hz. The seed restarts at
// the same value on each call, so repeated runs measure identical input.
std::vector<int16_t> MakeSignal(int frames, int channels) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  uint32_t seed = 99;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      double tone = 9000 * std::sin(2 * std::numbers::pi * (3000.0 + 7000.0 * c) * i / RATE);
      // The seed's top ten bits give 0 to 1023, shifted here to -512 to 511. Added to a tone
      // peaking at 9000, the sum stays within 9512 either way and fits 16 bits.
      s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(tone + static_cast<int>(seed >> 22) - 512);
    }
  return s;
}

// Best of the runs: seconds of thread time for one second of input.
template <typename Step>
double BestSeconds(Step step) {
  double best = 1e9;
  // Rounded up to whole blocks: 500000 frames need 16 blocks, which hold 524288. The scaling below
  // multiplies the measured time by 500000 / 524288 to return to one second of input.
  const int blocks = (RATE + BLOCK_FRAMES - 1) / BLOCK_FRAMES;
  for (int r = 0; r < RUNS; ++r) {
    double start = ThreadSeconds();
    for (int b = 0; b < blocks; ++b) step();
    double seconds = (ThreadSeconds() - start) * RATE / (double(blocks) * BLOCK_FRAMES);
    if (seconds < best) best = seconds;
  }
  return best;
}

bool Report(const char* what, double seconds, double target) {
  double rtf = 1.0 / seconds;
  // The printed figure is rounded but the verdict is not: 19.97 against a target of 20 shows as
  // 20.0 and FAIL.
  std::printf("%-44s real-time factor %7.1f (target %.0f) %s\n", what, rtf, target, rtf >= target ? "PASS" : "FAIL");
  return rtf >= target;
}

}  // namespace

int main() {
  gMonitoring = 1;
  gConfig.SampleRate[0] = RATE;
  gConfig.HighPassCutoff[0] = 10.0f;
  bool ok = true;

  {
    const int channels = 8;
    DeviceState& d = gDeviceStates[0];
    std::memset(&d, 0, sizeof d);
    d.ChannelCount = channels;
    d.BytesPerSample = 2;
    d.FirTaps = 64;
    d.FilterMask = 0xFF;
    d.FilterGain = 1.0f;
    d.HighPassOn = 1;
    SetUpHighPassFilter(0);
    std::vector<int16_t> signal = MakeSignal(BLOCK_FRAMES, channels);
    std::vector<int16_t> block(signal.size());
    d.BlockData = reinterpret_cast<uint8_t*>(block.data());
    d.BufferBytes = static_cast<int32_t>(block.size() * 2);
    double seconds = BestSeconds([&] {
      // Each step starts from the unfiltered signal, whatever the last call left in the block. The
      // copy is inside the timed step and counts towards the result.
      std::memcpy(block.data(), signal.data(), block.size() * 2);
      ApplyInputFilter(0);
    });
    ok &= Report("input filter, 64 taps, 8 channels at 500 kHz", seconds, FILTER_RTF_TARGET);
    FreeInputFilter(0);
  }

  {
    DeviceState& d = gDeviceStates[0];
    DeviceState& v = gDeviceStates[1];
    std::memset(&d, 0, sizeof d);
    std::memset(&v, 0, sizeof v);
    d.ChannelCount = v.ChannelCount = 1;
    d.BytesPerSample = 2;
    // Room for 65536 samples. At one output per 12 inputs, a block of 32768 frames yields about
    // 2731 samples, so 24 blocks amount to one ring.
    std::vector<int16_t> ring(65536);
    v.RingStart = v.BlockData = v.DecimatedWritePos = reinterpret_cast<uint8_t*>(ring.data());
    v.RingBytes = static_cast<int32_t>(ring.size() * 2);
    v.RingEnd = v.RingStart + v.RingBytes;
    SetUpDecimationFilter(0, 12);
    std::vector<int16_t> block = MakeSignal(BLOCK_FRAMES, 1);
    d.BlockData = reinterpret_cast<uint8_t*>(block.data());
    d.BufferBytes = static_cast<int32_t>(block.size() * 2);
    double seconds = BestSeconds([&] { DecimateBlock(0); });
    ok &= Report("decimation by 12 of one 500 kHz channel", seconds, DECIMATION_RTF_TARGET);
    FreeDecimationFilter(0);
  }
  return ok ? 0 : 1;
}
