// Native benchmark of the acoustic monitor: the heterodyne mode on one 500 kHz channel (mix,
// low-pass at every decimated step, interpolation to the output rate) as a real-time factor on
// one core. Not a test; prints the figure and a PASS/FAIL line.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <vector>

#include "engine/acoustic_monitor.h"

namespace {

constexpr int RATE = 500000;
constexpr int BLOCK_FRAMES = 50000;  // 0.1 s
constexpr int RING_BLOCKS = 8;
constexpr int RUNS = 7;
constexpr double SECONDS = 2.0;  // input per run
constexpr double RTF_TARGET = 20.0;

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

int main() {
  MonitorEntry entry{};
  entry.Mode = MONITOR_HETERODYNE;
  entry.Bandwidth = 5;
  entry.CenterFrequency = 40000;
  const int frame = 2;
  // One mono 16-bit frame is 2 bytes, so a block is 100000 bytes and the ring of eight blocks
  // 800000 bytes, or 0.8 s.
  const MonitorInput input{RATE, 1, BLOCK_FRAMES * frame, 1, 2, static_cast<int64_t>(RING_BLOCKS) * BLOCK_FRAMES * frame,
                           true};
  const MonitorPlan plan = PlanAcousticMonitor(entry, input);
  LoadInterpolationTable("/tmp/");
  // Twice the ring's size is allocated, but the loop fills just the first RingBytes; the upper
  // half stays zero.
  std::vector<uint8_t> ring(2 * input.RingBytes);
  // The ring's 0.8 s hold whole cycles of both tones (33600 and 56800), so the signal runs on
  // without a jump when the blocks wrap. The peaks add up to at most 15000, inside 16 bits.
  for (int64_t i = 0; i < input.RingBytes / 2; ++i) {
    const int16_t v = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 42000.0 * i / RATE) +
                                           3000 * std::sin(2 * std::numbers::pi * 71000.0 * i / RATE));
    ring[2 * i] = static_cast<uint8_t>(v & 0xFF);
    ring[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  std::vector<int16_t> out(plan.BufferBytes / 2);
  const int blocks = static_cast<int>(SECONDS * RATE / BLOCK_FRAMES);
  std::vector<double> factors;
  long long values = 0;
  for (int r = 0; r < RUNS; ++r) {
    // A fresh run each time keeps state from carrying over between measurements, and its
    // preparation stays outside the timed span.
    MonitorRun run{};
    PrepareMonitorRun(run, plan, entry, RATE);
    const double start = ThreadSeconds();
    for (int b = 0; b < blocks; ++b) {
      // The 20 blocks of a run walk the 8-block ring two and a half times; block 9 starts at byte
      // 100000 again.
      MonitorBlock block{ring.data(), ring.data() + input.RingBytes, input.RingBytes,
                         static_cast<int64_t>(b % RING_BLOCKS) * input.BufferBytes, input.BufferBytes, frame, 2, 0};
      TrackMonitorRatio(run, MONITOR_QUEUE_TARGET);
      MixHeterodyneBlock(run, block);
      // The output buffer is reused for each block. The sum covers all seven runs, so the printed
      // total belongs to 14 s of input.
      values += ProduceMonitorSamples(run, block, false, out.data(), static_cast<int>(out.size()));
    }
    factors.push_back(SECONDS / (ThreadSeconds() - start));
  }
  // With seven runs the median is the fourth value, so a single disturbed run cannot move it far.
  std::sort(factors.begin(), factors.end());
  const double median = factors[factors.size() / 2];
  std::printf("acoustic monitor, heterodyne, 1 channel at %d Hz: d %d, %d low-pass taps, output %d Hz, %lld values\n",
              RATE, plan.Decimation, plan.LowPassTaps, plan.OutputRate, values);
  std::printf("real-time factor (median of %d): %.1f (target >= %.0f) %s\n", RUNS, median, RTF_TARGET,
              median >= RTF_TARGET ? "PASS" : "FAIL");
  return 0;
}
