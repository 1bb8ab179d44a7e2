// Native benchmark of the analysis path: the real FFT against FFTW, and the per-step work of
// block processing (frame extraction, window + FFT + magnitudes, level scan, detection) for
// eight channels at 500 kHz, as a real-time factor on one core. Not a test; prints a table.
#include <fftw3.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "settings/configuration.h"

namespace {

constexpr int CHANNELS = 8;
constexpr int RATE = 500000;

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Tones, a sweep and noise, so that every bin and the detection see something.
std::vector<int16_t> MakeSignal(int samples, int channels) {
  std::vector<int16_t> s(static_cast<size_t>(samples) * channels);
  uint32_t seed = 12345;
  for (int i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / RATE;
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      double noise = (static_cast<int>(seed >> 16) - 32768) / 32768.0;
      double sweep = std::sin(2 * std::numbers::pi * (20000 + 5000 * c) * t + 2 * std::numbers::pi * 40000 * t * t);
      double burst = (i / 25000) % 3 == 0 ? 0.6 * std::sin(2 * std::numbers::pi * (60000 + 3000 * c) * t) : 0.0;
      s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(8000 * sweep + 12000 * burst + 800 * noise);
    }
  }
  return s;
}

// Nanoseconds per call of each function: the best of 15 runs of `reps` calls, the functions
// taking turns run by run so that a busy machine slows them alike.
template <typename F, typename G, typename H>
void TimeInTurns(int reps, F&& f, G&& g, H&& h, double* tf, double* tg, double* th) {
  *tf = *tg = *th = 1e30;
  auto once = [reps](auto& fn) {
    double t0 = ThreadSeconds();
    for (int r = 0; r < reps; ++r) fn();
    return (ThreadSeconds() - t0) / reps * 1e9;
  };
  for (int run = 0; run < 15; ++run) {
    *tf = std::min(*tf, once(f));
    *tg = std::min(*tg, once(g));
    *th = std::min(*th, once(h));
  }
}

volatile float gSink;

void BenchTransforms(int lanes) {
  std::printf("Real FFT, single precision, %s kernels, ns per transform\n", lanes == 8 ? "AVX2" : "SSE2");
  std::printf("(best of 15 runs; FFTW r2c with FFTW_MEASURE and its own SIMD choice)\n");
  std::printf("%6s %12s %12s %8s %22s\n", "N", "ours", "FFTW", "ratio", "window+FFT+magnitudes");
  std::vector<int16_t> signal = MakeSignal(4096, 1);
  for (int n = 64; n <= 4096; n *= 2) {
    std::vector<float> input(n), re(n / 2 + 1), im(n / 2 + 1);
    for (int i = 0; i < n; ++i) input[i] = signal[i];
    BuildSineTable(gFftTwiddles, n);
    BuildFftWindowTable(n, 1, WINDOW_HANN);
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::memcpy(in, input.data(), sizeof(float) * n);
    int reps = 20000000 / (n * 8);
    std::vector<int16_t> magnitudes(n / 2);
    double ours, fftw, step;
    TimeInTurns(
        reps, [&] { ComputeRealFft(n, input.data(), re.data(), im.data(), gFftTwiddles); },
        [&] { fftwf_execute(plan); },
        [&] { RealFftMagnitudes(n, signal.data(), magnitudes.data(), gFftWindowTable, gFftTwiddles, 32767, 2.52f); },
        &ours, &fftw, &step);
    gSink = re[1] + out[1][0] + magnitudes[1];
    std::printf("%6d %12.1f %12.1f %8.2f %22.1f\n", n, ours, fftw, ours / fftw, step);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
  }
}

void SetUpChannels(int n, int overlap) {
  gConfig.FftLength = static_cast<int16_t>(n);
  gConfig.Overlap = static_cast<int16_t>(overlap);
  gConfig.Enlarge = 1;
  gConfig.WindowType = WINDOW_HANN;
  gConfig.SampleRate[0] = RATE;
  DeviceState& d = gDeviceStates[0];
  d.BytesPerSample = 2;
  d.ChannelCount = CHANNELS;
  d.AssignedCount = CHANNELS;
  d.ConfigSlot = 0;
  for (int c = 0; c < CHANNELS; ++c) {
    d.ChannelList[c] = static_cast<uint8_t>(c);
    gConfig.Active[c] = 1;
    gConfig.DeviceSlot[c] = 0;
    gConfig.FreqRange[c] = 1;
    gConfig.EntropyEnable[c] = 1;
    gConfig.EntropyLimit[c] = 0.5f;
    // Half the channels run whistle tracking, half the level trigger in a band.
    gConfig.WhistleTracking[c] = c >= CHANNELS / 2;
    gConfig.WtMaxChange[c] = 10;
    gConfig.WtLevel[c] = 1000;
    ChannelState& s = gChannelStates[c];
    s = ChannelState{};
    s.DeviceIndex = 0;
    s.LowerBin = n / 16;
    s.UpperBin = n / 3;
    s.TriggerThreshold = 2000;
    s.WtHoldSteps = 4;
    s.WtMinDurSteps = 2;
    s.WtMinDur2Steps = 2;
    s.WtMaxDurSteps = 1000;
    s.WtMaxDur2Steps = 1000;
    s.CallMinSteps = 10000000;
  }
  BuildFftWindowTable(n, 1, WINDOW_HANN);
  BuildSineTable(gFftTwiddles, n);
}

// The per-step work of block processing on an interleaved 16-bit ring, for `seconds` of input.
double RealTimeFactor(const std::vector<int16_t>& ring, int ringFrames, int n, int overlap, double seconds) {
  SetUpChannels(n, overlap);
  const int stepFrames = n / overlap;
  const int steps = static_cast<int>(seconds * RATE / stepFrames);
  const int scanCount = n / overlap;
  const int scanStart = n / 2 - (n / 2) / overlap;
  const float gain = 1.26f / GetWindowGain(WINDOW_HANN) * 0.1f;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ring.data());
  int16_t frame[FFT_MAX_LENGTH];
  int32_t peak[CHANNELS] = {};
  int32_t hits = 0;
  double t0 = ThreadSeconds();
  int64_t start = 0;
  for (int s = 0; s < steps; ++s) {
    for (int c = 0; c < CHANNELS; ++c) {
      int64_t at = start;
      for (int i = 0; i < n; ++i) {
        frame[i] = ReadSample16(bytes + (at * CHANNELS + c) * 2, 2);
        if (++at >= ringFrames) at = 0;
      }
      RealFftMagnitudes(n, frame, gSpectrum, gFftWindowTable, gFftTwiddles, 32767, gain);
      int16_t min, max, rms;
      int32_t marked;
      uint8_t anyMark;
      uint8_t* firstMark = nullptr;
      ScanLevels16(frame + scanStart, scanCount, &min, &max, &peak[c], &marked, &anyMark, nullptr, &firstMark, CHANNELS,
                   0, &gChannelStates[c].LevelEnvelope, &rms);
      DetectionStep step{};
      step.Spectrum = gSpectrum;
      step.FrameMin = min;
      step.FrameMax = max;
      step.FrameRms = rms;
      step.Frame = frame;
      step.StartSample = static_cast<uint64_t>(s) * stepFrames;
      step.StepBytes = stepFrames * CHANNELS * 2;
      step.LastStep = c == CHANNELS - 1;
      DetectionResult r = DetectChannelStep(c, step);
      hits += r.Hit != 0;
    }
    start = (start + stepFrames) % ringFrames;
  }
  double cpu = ThreadSeconds() - t0;
  gSink = static_cast<float>(hits);
  return steps * static_cast<double>(stepFrames) / RATE / cpu;
}

void BenchStepPath() {
  const int ringFrames = RATE;  // one second of input, reused
  std::vector<int16_t> ring = MakeSignal(ringFrames, CHANNELS);
  std::printf("\nStep path (%s kernels): frame extraction", SelectFftVectorWidth(8) == 8 ? "AVX2" : "SSE2");
  std::printf(" + window + FFT + magnitudes + level scan + detection,\n");
  std::printf("%d channels at %d Hz, 16-bit; real-time factor = seconds of input per CPU second (one core)\n", CHANNELS,
              RATE);
  std::printf("%8s", "overlap");
  for (int ov = 1; ov <= 8; ++ov) std::printf(" %8d", ov);
  std::printf("\n");
  for (int n : {256, 1024}) {
    std::printf("%8s", n == 256 ? "FFT 256" : "FFT 1024");
    for (int ov = 1; ov <= 8; ++ov) {
      double best = 0;
      for (int run = 0; run < 3; ++run) best = std::max(best, RealTimeFactor(ring, ringFrames, n, ov, 2.0 / ov));
      std::printf(" %8.1f", best);
    }
    std::printf("\n");
  }
}

}  // namespace

int main() {
  // The widest kernels the processor has are the default; the SSE2 ones are what every x86-64
  // processor runs.
  int wide = SelectFftVectorWidth(8);
  if (wide == 8) {
    SelectFftVectorWidth(4);
    BenchTransforms(4);
    std::printf("\n");
    SelectFftVectorWidth(8);
  }
  BenchTransforms(wide);
  BenchStepPath();
  return 0;
}
