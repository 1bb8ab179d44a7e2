// Native benchmark of tolvane_ines's block path as far as it is built: for 8 interleaved 16-bit
// channels, each analysis step takes one channel's samples out of the block, computes its
// fixed-point spectrum column and scans the trigger band of the magnitudes. Real-time factors
// on one core for every FFT length, at the board's highest rate. Not a test.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "legacy/ines_fft.h"
#include "legacy/sample_formats.h"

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
  return 0;
}
