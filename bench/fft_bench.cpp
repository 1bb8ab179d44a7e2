// Native benchmark of the analysis path: the real FFT against FFTW, and the real per-block path
// (ProcessInputBlock on a native 16-bit device of eight channels at 500 kHz) as a real-time
// factor on one core, with the share of its largest stages, on a busy and a quiet-night signal,
// with and without the spectrogram drawn, and once recording. Not a test; prints the build it
// was made by, tables, a check per row that its steps ran and its calls were detected, and one
// PASS/FAIL line per target (only from an optimised build without sanitizers).
#include <fftw3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/call_hooks_install.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/strip_columns.h"
#include "engine/wav_recording.h"
#include "field/field_engine_hooks.h"
#include "settings/configuration.h"
#include "settings/presets.h"
#include "settings/settings_blocks.h"
#include "ui/device_grouping.h"
#include "engine/display_layout.h"

namespace {

constexpr int CHANNELS = 8;
constexpr int RATE = 500000;
constexpr int PATH_RUNS = 9;
constexpr double PATH_SECONDS = 1.0;  // input per run

// Targets.
constexpr double BAT_RTF_TARGET = 50.0;
constexpr double BAT_METER_RTF_TARGET = 15.0;
constexpr double FFT_RATIO_TARGET = 1.15;
constexpr double DRAWING_RTF_TARGET = 30.0;
constexpr int DRAWING_STRIP_HEIGHT = 128;

// The build, as CMake configured it.
#ifndef TOLVANE_BENCH_BUILD_TYPE
#define TOLVANE_BENCH_BUILD_TYPE "unknown"
#endif
#ifndef TOLVANE_BENCH_FLAGS
#define TOLVANE_BENCH_FLAGS "unknown"
#endif
#ifndef TOLVANE_BENCH_SANITIZE
#define TOLVANE_BENCH_SANITIZE 0
#endif

// Prints the build; returns whether its figures may be judged: optimised, no sanitizers.
bool PrintBuild() {
  const std::string flags = TOLVANE_BENCH_FLAGS;
#if defined(__OPTIMIZE__)
  const bool optimised = flags.find("-O0") == std::string::npos;
#else
  const bool optimised = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const bool sanitized = true;
#else
  const bool sanitized = TOLVANE_BENCH_SANITIZE || flags.find("-fsanitize") != std::string::npos;
#endif
  std::printf("Build: %s, compiler %s, flags: %s\n", TOLVANE_BENCH_BUILD_TYPE, __VERSION__, flags.c_str());
  std::printf("Optimised: %s; sanitizers: %s\n\n", optimised ? "yes" : "no", sanitized ? "on" : "off");
  return optimised && !sanitized;
}

// Row checks that failed; any makes the exit status 1.
int gFailedChecks = 0;

void Check(bool ok, const char* row, const char* what) {
  if (ok) return;
  ++gFailedChecks;
  std::printf("CHECK FAILED: %s: %s\n", row, what);
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Tones, a sweep and noise, so that every bin and the detection see something: every block of
// every channel triggers.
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

// A quiet night: low noise, and on each channel a call (a 5 ms sweep down from 90 to 35 kHz)
// in every other block of the ring, the channels' calls spread inside the block; a ring of an
// odd number of blocks has none in its last, so that no two blocks with calls follow each other.
bool QuietBlockHasCall(int block, int ringBlocks) { return block % 2 == 0 && !(ringBlocks % 2 && block == ringBlocks - 1); }
int QuietCallOffset(int c, int blockFrames) { return blockFrames / 4 + c * (blockFrames / 20); }

std::vector<int16_t> MakeQuietSignal(int samples, int channels, int blockFrames) {
  std::vector<int16_t> s(static_cast<size_t>(samples) * channels);
  uint32_t seed = 777;
  const int callFrames = RATE / 200;
  const int ringBlocks = samples / blockFrames;
  for (int i = 0; i < samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      double v = 60.0 * (static_cast<int>(seed >> 16) - 32768) / 32768.0;
      const int at = i % blockFrames - QuietCallOffset(c, blockFrames);
      if (QuietBlockHasCall(i / blockFrames, ringBlocks) && at >= 0 && at < callFrames) {
        const double t = static_cast<double>(at) / RATE, length = static_cast<double>(callFrames) / RATE;
        const double phase = 2 * std::numbers::pi * (90000.0 * t - 55000.0 * t * t / (2 * length));
        v += 14000.0 * std::sin(std::numbers::pi * at / callFrames) * std::sin(phase);
      }
      s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(v);
    }
  }
  return s;
}

enum SignalKind { BUSY_SIGNAL, QUIET_SIGNAL };
const char* const SIGNAL_NAMES[] = {"busy", "quiet night"};

// Nanoseconds per call of each function: the best of 15 runs of `reps` calls, the functions
// taking turns run by run so that a busy machine slows them alike.
std::vector<double> TimeInTurns(int reps, const std::vector<std::function<void()>>& functions) {
  std::vector<double> best(functions.size(), 1e30);
  for (int run = 0; run < 15; ++run)
    for (size_t f = 0; f < functions.size(); ++f) {
      double t0 = ThreadSeconds();
      for (int r = 0; r < reps; ++r) functions[f]();
      best[f] = std::min(best[f], (ThreadSeconds() - t0) / reps * 1e9);
    }
  return best;
}

volatile float gSink;

// FFTW plans FFTW_MEASURE by timing candidates, and on a busy machine it picks a different plan
// from one process to the next. Each N plans afresh this many times (its wisdom forgotten in
// between), and FFTW's figure is its fastest plan's.
constexpr int FFTW_PLANS = 3;

// Four-lane additions and subtractions one real transform of n points takes in the SSE2
// kernels: 22 for four twiddled radix-4 butterflies, 16 for four of the last radix-4 stage
// (even log2 of n / 2), 52 for four of the last eight-point stage (odd), 10 for four bin pairs
// of the unpacking.
double Sse2AddsPerTransform(int n) {
  const int m = n / 2;
  int bits = 0;
  while ((1 << bits) < m) ++bits;
  const int twiddled = bits % 2 == 0 ? bits / 2 - 1 : (bits - 3) / 2;
  const double last = bits % 2 == 0 ? m / 16 * 16.0 : m / 32 * 52.0;
  return twiddled * (m / 16) * 22.0 + last + m / 8 * 10.0;
}

// Four-lane additions per nanosecond that this processor retires at most: independent addps
// on fourteen registers, best of five runs.
double Sse2AddsPerNanosecond() {
#if defined(__x86_64__)
  double best = 0.0;
  for (int run = 0; run < 5; ++run) {
    typedef float F4 __attribute__((vector_size(16)));
    F4 a0{1, 1, 1, 1}, a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0, a8 = a0, a9 = a0, a10 = a0,
       a11 = a0, a12 = a0, a13 = a0, b{1e-9f, 1e-9f, 1e-9f, 1e-9f};
    constexpr long LOOPS = 10000000;
    const double t0 = ThreadSeconds();
    for (long i = 0; i < LOOPS; ++i)
      asm volatile(
          "addps %14, %0\n addps %14, %1\n addps %14, %2\n addps %14, %3\n addps %14, %4\n addps %14, %5\n"
          "addps %14, %6\n addps %14, %7\n addps %14, %8\n addps %14, %9\n addps %14, %10\n addps %14, %11\n"
          "addps %14, %12\n addps %14, %13"
          : "+x"(a0), "+x"(a1), "+x"(a2), "+x"(a3), "+x"(a4), "+x"(a5), "+x"(a6), "+x"(a7), "+x"(a8), "+x"(a9),
            "+x"(a10), "+x"(a11), "+x"(a12), "+x"(a13)
          : "x"(b));
    const double ns = (ThreadSeconds() - t0) * 1e9;
    gSink = (a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13)[0];
    best = std::max(best, 14.0 * LOOPS / ns);
  }
  return best;
#else
  return 0.0;
#endif
}

// Prints the transform table; returns the worst ours / FFTW ratio for N 256..4096. The SSE2
// table adds the time the kernels' additions alone take at the processor's limit, and that
// time as a share of what the target allows (1.15 times FFTW's).
double BenchTransforms(int lanes) {
  std::printf("Real FFT, single precision, %s kernels, ns per transform\n", lanes == 8 ? "AVX2" : "SSE2");
  std::printf("(best of 15 runs; FFTW r2c with its own SIMD choice: the fastest of %d FFTW_MEASURE plans)\n",
              FFTW_PLANS);
  const double addRate = lanes == 4 ? Sse2AddsPerNanosecond() : 0.0;
  if (addRate > 0.0)
    std::printf("%6s %12s %12s %8s %22s %10s %8s\n", "N", "ours", "FFTW", "ratio", "window+FFT+magnitudes",
                "add floor", "/ target");
  else
    std::printf("%6s %12s %12s %8s %22s\n", "N", "ours", "FFTW", "ratio", "window+FFT+magnitudes");
  std::vector<int16_t> signal = MakeSignal(FFT_MAX_LENGTH, 1);
  double worst = 0.0;
  for (int n = FFT_MIN_LENGTH; n <= FFT_MAX_LENGTH; n *= 2) {
    std::vector<float> input(n), re(n / 2 + 1), im(n / 2 + 1);
    for (int i = 0; i < n; ++i) input[i] = signal[i];
    BuildSineTable(gFftTwiddles, n);
    BuildFftWindowTable(n, 1, WINDOW_HANN);
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    std::vector<fftwf_plan> plans;
    for (int k = 0; k < FFTW_PLANS; ++k) {
      fftwf_forget_wisdom();
      plans.push_back(fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE));
    }
    std::memcpy(in, input.data(), sizeof(float) * n);
    int reps = 20000000 / (n * 8);
    std::vector<int16_t> magnitudes(n / 2);
    std::vector<std::function<void()>> functions = {
        [&] { ComputeRealFft(n, input.data(), re.data(), im.data(), gFftTwiddles); },
        [&] { RealFftMagnitudes(n, signal.data(), magnitudes.data(), gFftWindowTable, gFftTwiddles, 32767, 2.52f); }};
    for (fftwf_plan plan : plans) functions.push_back([plan] { fftwf_execute(plan); });
    const std::vector<double> ns = TimeInTurns(reps, functions);
    const double ours = ns[0], step = ns[1], fftw = *std::min_element(ns.begin() + 2, ns.end());
    gSink = re[1] + out[1][0] + magnitudes[1];
    if (addRate > 0.0) {
      const double floor = Sse2AddsPerTransform(n) / addRate;
      std::printf("%6d %12.1f %12.1f %8.2f %22.1f %10.1f %8.2f\n", n, ours, fftw, ours / fftw, step, floor,
                  floor / (FFT_RATIO_TARGET * fftw));
    } else {
      std::printf("%6d %12.1f %12.1f %8.2f %22.1f\n", n, ours, fftw, ours / fftw, step);
    }
    if (n >= 256) worst = std::max(worst, ours / fftw);
    for (fftwf_plan plan : plans) fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
  }
  return worst;
}

// One named configuration of the per-block path; 0 keeps the preset's FFT length or overlap.
struct PathConfig {
  const char* Name;
  uint16_t Preset;
  int FftLength;
  int Overlap;
  bool UsvMonitoring;  // rodent call monitoring on: the whistle analysis on every channel
};

const PathConfig PATH_CONFIGS[] = {
    {"defaults", PRESET_PLAIN, 0, 0},
    {"bat preset", PRESET_BAT_CALL_FILTER, 0, 0},
    {"rodent preset", PRESET_RODENT_USVS, 0, 0},
    {"rodent preset + USV monitoring", PRESET_RODENT_USVS, 0, 0, true},
    {"FFT 1024 / overlap 8", PRESET_PLAIN, 1024, 8},
};

// Stage times of one pass, nanoseconds.
enum Stage { STAGE_EXTRACT, STAGE_FFT, STAGE_SCAN, STAGE_AVERAGE, STAGE_DETECT, STAGE_COUNT };
const char* const STAGE_NAMES[STAGE_COUNT] = {"extract", "win+FFT", "levels", "average", "detect"};

struct PathResult {
  double Median, Min, Max;
  double Share[STAGE_COUNT + 1];  // per stage, then the rest; percent of the whole path
  bool HasShares;
};

// The configuration as the program would run it: the preset's record on eight channels of one
// 16-bit sound card at 500 kHz, the device grouping and run values of a monitoring start, and a
// ring of the device's own size filled with the signal. Recording stays paused (no channel
// armed) unless the row records; the step adaptation is off so that every step of every block
// is processed.
std::vector<uint8_t> SetUpPath(const PathConfig& p, bool spectrumAndMeter, SignalKind kind) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) FreeSpectrumAverage(c);
  std::memset(&gConfig, 0, sizeof gConfig);
  std::memset(gChannelStates, 0, sizeof gChannelStates);
  std::memset(gDeviceStates, 0, sizeof gDeviceStates);
  std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  for (int s = 0; s < SLOT_COUNT; ++s) gConfig.SampleRate[s] = RATE;
  FillConfigurationDefaults(&gConfig, p.Preset, {"C:\\data\\", "C:\\"});
  if (p.FftLength) gConfig.FftLength = static_cast<int16_t>(p.FftLength);
  if (p.Overlap) gConfig.Overlap = static_cast<int16_t>(p.Overlap);
  gUsvMonitoring = p.UsvMonitoring ? 1 : 0;
  gConfig.SampleRate[0] = RATE;
  gConfig.ActualSampleRate[0] = RATE;
  gConfig.SampleFormat[0] = 1;  // a sound card's code is its bytes per sample - 1
  for (int c = 0; c < CHANNELS; ++c) {
    gConfig.Active[c] = 1;
    gConfig.DeviceSlot[c] = 0;
    gConfig.DeviceType[c] = SOUND_CARD;
    gConfig.DeviceChannel[c] = static_cast<uint8_t>(c);
  }
  gConfig.SpectrumDisplay = spectrumAndMeter ? 1 : 0;
  gConfig.MeterMode = spectrumAndMeter ? 1 : 0;
  ResetPlatformHooks();
  InstallCallHooks();
  InstallFieldEngineHooks();
  MarkTriggerSourceChannels();
  DeviceGroupingServices services{nullptr, nullptr, nullptr};
  if (SetUpDevices(&services) != DEVICES_READY) {
    std::printf("device set-up failed for %s\n", p.Name);
    return {};
  }
  SetChannelRunValues(true);
  SetTimeProgramBits();
  BuildAnalysisTables();
  if (spectrumAndMeter)
    for (int c = 0; c < CHANNELS; ++c) AllocateSpectrumAverage(c);

  DeviceState& d = gDeviceStates[0];
  if (d.BytesPerSample != 2 || d.ChannelCount != CHANNELS) {
    std::printf("%s: the device has %d channels of %d bytes\n", p.Name, d.ChannelCount, d.BytesPerSample);
    return {};
  }
  std::vector<uint8_t> ring(static_cast<size_t>(d.RingBytes));
  const int frames = d.RingBytes / (CHANNELS * 2);
  // Made once per ring size and kind.
  static std::vector<int16_t> signals[2];
  std::vector<int16_t>& signal = signals[kind];
  if (signal.size() != static_cast<size_t>(frames) * CHANNELS)
    signal = kind == BUSY_SIGNAL ? MakeSignal(frames, CHANNELS) : MakeQuietSignal(frames, CHANNELS, d.BufferBytes / (CHANNELS * 2));
  std::memcpy(ring.data(), signal.data(), ring.size());
  d.RingStart = ring.data();
  d.RingEnd = ring.data() + ring.size();
  d.BlockData = d.RingStart;
  d.ProcessedPos = nullptr;
  d.AvailableTimeMs = 0.0f;
  return ring;
}

// The next block, as the device's buffers bring it: one buffer further, counted in frames.
void AdvanceBlock(DeviceState& d) {
  int64_t next = (d.BlockData - d.RingStart) + d.BufferBytes;
  if (next >= d.RingBytes) next = 0;
  d.BlockData = d.RingStart + next;
  AddDeviceSampleCount(0, static_cast<uint64_t>(d.BufferBytes / (d.ChannelCount * d.BytesPerSample)));
}

int BlocksFor(const DeviceState& d, double seconds) {
  double bytes = seconds * RATE * d.ChannelCount * d.BytesPerSample;
  return std::max(1, static_cast<int>(std::ceil(bytes / d.BufferBytes)));
}

// What a run did, for the row's checks: the steps walked (the display column moves once per
// step) against the steps its blocks hold, and per channel the blocks with a detection hit,
// the runs of such blocks (detected calls) and the quiet signal's calls the blocks held.
struct RunCounts {
  int64_t Steps = 0;
  int64_t ExpectedSteps = 0;
  int Blocks = 0;
  int HitBlocks[CHANNELS] = {};
  int Detected[CHANNELS] = {};
  int Calls[CHANNELS] = {};
};

// The trigger entry that a hit of this step leaves in the channel's own source entry (block
// processing counts it down by one at each block's start).
int32_t HitCode(int c) { return gConfig.WhistleTracking[c] || gConfig.WtBcf[c] ? WHISTLE_HIT : LEVEL_HIT; }

// Calls of the quiet signal in the block at the device's block position (one per channel or none).
int CallsInBlock(const DeviceState& d) {
  return QuietBlockHasCall(static_cast<int>((d.BlockData - d.RingStart) / d.BufferBytes), d.RingBytes / d.BufferBytes);
}

// Seconds of input per CPU second of ProcessInputBlock (and, when recording, of the writes
// the block road makes before it), one run.
double RunPath(double seconds, SignalKind kind, bool recording, RunCounts* counts) {
  DeviceState& d = gDeviceStates[0];
  for (int b = 0; b < 2; ++b) {  // the first block only sets the processed position
    ProcessInputBlock(nullptr, 0, 0);
    AdvanceBlock(d);
  }
  const int blocks = BlocksFor(d, seconds);
  const int64_t frameBytes = static_cast<int64_t>(d.ChannelCount) * d.BytesPerSample;
  bool hitBefore[CHANNELS] = {};
  double cpu = 0.0;
  for (int b = 0; b < blocks; ++b) {
    const int x0 = d.DisplayX;
    const int row0 = gStripRows > 0 ? gCurrentStripRow : 0;
    const double t0 = ThreadSeconds();
    if (recording)
      for (int c = 0; c < CHANNELS; ++c)
        if (gChannelStates[c].RecordingOpen) {
          WriteRecordingBlock(c);
          SplitRecordingIfDue(c);
        }
    ProcessInputBlock(nullptr, 0, 0);
    cpu += ThreadSeconds() - t0;

    int steps = d.DisplayX - x0;
    if (steps < 0) steps += StripRightColumn(row0) - gStripLeft;  // one wrap at most
    counts->Steps += steps;
    counts->ExpectedSteps += d.BufferBytes / d.StepBytes;
    ++counts->Blocks;
    for (int c = 0; c < CHANNELS; ++c) {
      const bool hit = (TriggerSourceEntry(c) & 0xff) == HitCode(c);
      counts->HitBlocks[c] += hit;
      counts->Detected[c] += hit && !hitBefore[c];
      hitBefore[c] = hit;
      if (kind == QUIET_SIGNAL) counts->Calls[c] += CallsInBlock(d);
    }
    AdvanceBlock(d);
  }
  return static_cast<double>(blocks) * d.BufferBytes / frameBytes / RATE / cpu;
}

bool NeedsSpectrum(int c) {
  int e = ResolveTriggerSourceIndex(c, gConfig.TriggerSource[c]);
  if (gConfig.FreqRange[c] && e >= 0 && e <= SOURCE_INDEX_ANY_CHANNEL) return true;
  if (gConfig.Display == 2 || gConfig.Display == 3) return true;
  return gConfig.WhistleTracking[c] || gConfig.WtBcf[c] || gUsvMonitoring || (gCallSettingsFlags & 0x200000);
}

// The stage functions of block processing, called as it calls them over the same blocks,
// each call timed on its own (less the clock's own cost). Returns nanoseconds per stage.
void TimeStages(double seconds, double* ns) {
  for (int s = 0; s < STAGE_COUNT; ++s) ns[s] = 0.0;
  int64_t clockCost = NowNs();
  for (int i = 0; i < 100000; ++i) gSink = static_cast<float>(NowNs());
  const double tick = static_cast<double>(NowNs() - clockCost) / 100000.0;

  DeviceState& d = gDeviceStates[0];
  const int n = gConfig.FftLength;
  const int overlap = gConfig.Overlap;
  const int64_t frameBytes = static_cast<int64_t>(d.ChannelCount) * d.BytesPerSample;
  const int scanCount = n / overlap;
  const int scanStart = n / 2 - (n / 2) / overlap;
  const float gain = 1.26f / GetWindowGain(gConfig.WindowType);
  int16_t frame16[FRAME_MAX_SAMPLES];
  uint8_t frame8[FRAME_MAX_SAMPLES];
  int64_t calls[STAGE_COUNT] = {};
  // With meter mode on, block processing follows the channels' envelopes side by side from the
  // ring once per step, and the scans leave them alone.
  const bool batch = gEnvelopeSmoothing != 0.0;
  int tops[CHANNEL_COUNT];
  double* envelopes[CHANNEL_COUNT];
  for (int k = 0; k < d.AssignedCount; ++k) {
    tops[k] = DeviceFrameChannel(d, k) * d.BytesPerSample + d.BytesPerSample - 2;
    envelopes[k] = &gChannelStates[d.ChannelList[k]].LevelEnvelope;
  }
  const int blocks = BlocksFor(d, seconds);
  const int64_t wall0 = NowNs();
  const double cpu0 = ThreadSeconds();
  for (int b = 0; b < blocks; ++b) {
    StepPlan plan = PlanBlockSteps(d, n, SOUND_CARD);
    int64_t readOffset = WrapRingOffset(d, (d.BlockData - d.RingStart) + d.StepBytes - frameBytes * n);
    for (int s = 0; s < plan.Steps; ++s) {
      if (batch) {
        int64_t at = WrapRingOffset(d, readOffset + frameBytes * scanStart);
        int64_t t0 = NowNs();
        for (int done = 0; done < scanCount;) {
          const int run = static_cast<int>(std::min<int64_t>((d.RingBytes - at) / frameBytes, scanCount - done));
          FollowPowerEnvelopes(d.RingStart + at, frameBytes, tops, d.AssignedCount, run, gEnvelopeSmoothing,
                               envelopes);
          done += run;
          at = WrapRingOffset(d, at + run * frameBytes);
        }
        ns[STAGE_SCAN] += NowNs() - t0;
        ++calls[STAGE_SCAN];
      }
      for (int k = 0; k < d.AssignedCount; ++k) {
        const int c = d.ChannelList[k];
        const int slot = DeviceFrameChannel(d, k);
        int64_t t0 = NowNs();
        ExtractChannelFrame(d, readOffset + static_cast<int64_t>(slot) * d.BytesPerSample, n, frame16, frame8);
        int64_t t1 = NowNs();
        ns[STAGE_EXTRACT] += t1 - t0;
        ++calls[STAGE_EXTRACT];
        if (NeedsSpectrum(c)) {
          t0 = NowNs();
          RealFftMagnitudes(n, frame16, gSpectrum, gFftWindowTable, gFftTwiddles, 32767,
                            gConfig.FloatFft ? gain : gain * 0.1f);
          t1 = NowNs();
          ns[STAGE_FFT] += t1 - t0;
          ++calls[STAGE_FFT];
          if (gConfig.SpectrumDisplay) {
            t0 = NowNs();
            UpdateSpectrumAverage(c, gSpectrum);
            t1 = NowNs();
            ns[STAGE_AVERAGE] += t1 - t0;
            ++calls[STAGE_AVERAGE];
          }
        }
        int16_t min, max, rms;
        int32_t marked, peak = 0;
        uint8_t anyMark;
        uint8_t* firstMark = nullptr;
        const ScanRingPosition scanPos{d.RingStart + WrapRingOffset(d, readOffset + frameBytes * scanStart),
                                       frameBytes, d.RingStart, d.RingEnd};
        t0 = NowNs();
        ScanLevels16(frame16 + scanStart, scanCount, &min, &max, &peak, &marked, &anyMark, &scanPos, &firstMark,
                     gConfig.Invert[c], batch ? nullptr : &gChannelStates[c].LevelEnvelope, &rms);
        t1 = NowNs();
        ns[STAGE_SCAN] += t1 - t0;
        ++calls[STAGE_SCAN];
        DetectionStep input{};
        input.Spectrum = gSpectrum;
        input.FrameMin = min;
        input.FrameMax = max;
        input.FrameRms = rms;
        input.Frame = frame16;
        input.StartSample = d.SampleCount + static_cast<uint64_t>(n) * s / overlap;
        input.StepBytes = plan.StepBytes;
        input.LastStep = s == plan.Steps - 1;
        t0 = NowNs();
        DetectionResult r = DetectChannelStep(c, input);
        t1 = NowNs();
        ns[STAGE_DETECT] += t1 - t0;
        ++calls[STAGE_DETECT];
        gSink = static_cast<float>(r.Level);
      }
      readOffset = WrapRingOffset(d, readOffset + plan.StepBytes);
    }
    d.ProcessedPos = d.RingStart + plan.EndOffset;
    AdvanceBlock(d);
  }
  // The stage clock is a wall clock; a busy machine takes the thread off the processor now and
  // then, which the whole path's CPU time does not count. Scale to CPU time.
  const double cpuPerWall = (ThreadSeconds() - cpu0) * 1e9 / static_cast<double>(NowNs() - wall0);
  for (int s = 0; s < STAGE_COUNT; ++s) ns[s] = std::max(0.0, ns[s] - tick * calls[s]) * std::min(1.0, cpuPerWall);
}

// The display of the bat preset in spectrogram mode as the program lays it out: eight strips of
// 128 rows in one column of a 1280-pixel window, a 16-colour palette and a contrast table,
// the grid on. The surface and the tables live as long as the returned buffers.
struct DrawingSurface {
  std::vector<uint32_t> Pixels;
  std::vector<uint32_t> Palette;
  std::vector<uint8_t> Contrast;
};

DrawingSurface SetUpDrawing() {
  DrawingSurface s;
  const int width = 1280;
  const int height = 60 + CHANNELS * (DRAWING_STRIP_HEIGHT + 20) + 40;
  // A DIB section's bits start on a page: here on a 64-byte line, as the rows do then.
  constexpr size_t LINE_PIXELS = 64 / sizeof(uint32_t);
  s.Pixels.assign(static_cast<size_t>(width) * height + LINE_PIXELS, 0);
  uint32_t* first = s.Pixels.data();
  while (reinterpret_cast<uintptr_t>(first) % 64 != 0) ++first;
  s.Palette.resize(16);
  for (int i = 0; i < 16; ++i) s.Palette[i] = 0x02000004u | (static_cast<uint32_t>(i * 17) * 0x010101u);
  s.Contrast.resize(65536);
  for (int m = 0; m < 65536; ++m) s.Contrast[m] = static_cast<uint8_t>(std::min(15, m / 64));
  gDisplayWidth = width;
  gDisplayHeight = height;
  gDisplayBits = reinterpret_cast<uint8_t*>(first + static_cast<size_t>(width) * height);
  gPaletteTable = s.Palette.data();
  gContrastTable = s.Contrast.data();
  gConfig.Display = DISPLAY_SPECTROGRAM;
  gConfig.Enlarge = 1;
  gStripTitleHeight = 16;
  gStripLeft = 28;
  gChannelStripHeight = DRAWING_STRIP_HEIGHT;
  gStripGap = width - gStripLeft - 12;
  gStripTextX = 0;
  gStripRows = 0;
  gCurrentStripRow = 0;
  gGridEnabled = 1;
  for (int c = 0; c < CHANNELS; ++c) {
    gChannelStates[c].StripX = 0;
    gChannelStates[c].StripY = 50 + c * (DRAWING_STRIP_HEIGHT + 20);
    gStripDisplayState[c].TimeGridSpacing = RATE / 10;
    gStripDisplayState[c].GridLines[0] = 0;
  }
  gDeviceStates[0].DisplayX = gStripLeft + 1;
  return s;
}

void TearDownDrawing() {
  gDisplayBits = nullptr;
  gDisplayWidth = gDisplayHeight = 0;
  gPaletteTable = nullptr;
  gContrastTable = nullptr;
  gConfig.Display = 0;
  gStripGap = 0;
}

// Recording on: every channel armed, the recordings in a fresh temporary folder.
std::filesystem::path StartRecording() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tolvane-bench-recordings";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s/", folder.string().c_str());
  SetActiveChannelsPaused(0);
  return folder;
}

// Closes what is open; true when every channel left a recording with data. Removes the folder.
bool FinishRecording(const std::filesystem::path& folder) {
  for (int c = 0; c < CHANNELS; ++c)
    if (gChannelStates[c].RecordingOpen) CloseWavFile(c, 1);
  int files = 0;
  bool allHoldData = true;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (entry.path().extension() != ".wav") continue;
    ++files;
    allHoldData = allHoldData && entry.file_size() > 44;
  }
  std::filesystem::remove_all(folder, error);
  return files >= CHANNELS && allHoldData;
}

// The busy signal triggers in most blocks of every channel; on the quiet one every channel
// detects each of its calls, in its block, and nothing in the blocks between them.
bool CallsDetected(const RunCounts& n, SignalKind kind, std::string* why) {
  bool ok = true;
  char text[160];
  for (int c = 0; c < CHANNELS; ++c) {
    const bool channelOk = kind == BUSY_SIGNAL ? 2 * n.HitBlocks[c] >= n.Blocks
                                               : n.Calls[c] >= 1 && n.Detected[c] == n.Calls[c] &&
                                                     n.HitBlocks[c] == n.Calls[c];
    if (!channelOk && ok) {
      std::snprintf(text, sizeof text, "channel %d: %d calls, %d detected, hits in %d of %d blocks", c + 1,
                    n.Calls[c], n.Detected[c], n.HitBlocks[c], n.Blocks);
      *why = text;
    }
    ok = ok && channelOk;
  }
  return ok;
}

enum RowKind { ROW_PLAIN, ROW_METER, ROW_DRAWN, ROW_RECORDING };
const char* const ROW_SUFFIXES[] = {"", " + spectrum + meter", " + spectrogram drawn", " + recording"};

PathResult BenchPath(const PathConfig& p, RowKind row, SignalKind kind, const char* name) {
  PathResult r{};
  std::vector<double> rtf;
  bool stepsOk = true, callsOk = true, recordingOk = true;
  std::string why;
  for (int run = 0; run < PATH_RUNS; ++run) {
    std::vector<uint8_t> ring = SetUpPath(p, row == ROW_METER, kind);
    if (ring.empty()) {
      Check(false, name, "set-up failed");
      return r;
    }
    DrawingSurface surface;
    if (row == ROW_DRAWN) surface = SetUpDrawing();
    std::filesystem::path folder;
    if (row == ROW_RECORDING) folder = StartRecording();
    RunCounts counts;
    rtf.push_back(RunPath(PATH_SECONDS, kind, row == ROW_RECORDING, &counts));
    if (row == ROW_DRAWN) TearDownDrawing();
    if (row == ROW_RECORDING) recordingOk = FinishRecording(folder) && recordingOk;
    stepsOk = stepsOk && counts.Steps > 0 && counts.Steps == counts.ExpectedSteps;
    callsOk = CallsDetected(counts, kind, &why) && callsOk;
  }
  Check(stepsOk, name, "not every step of every block ran");
  Check(callsOk, name, ("the signal's calls were not all detected (" + why + ")").c_str());
  if (row == ROW_RECORDING) Check(recordingOk, name, "not every channel wrote a recording with data");
  std::sort(rtf.begin(), rtf.end());
  r.Median = rtf[rtf.size() / 2];
  r.Min = rtf.front();
  r.Max = rtf.back();
  if (row != ROW_PLAIN && row != ROW_METER) return r;

  // Stage shares against the whole path's time for the same input, at the median's speed.
  std::vector<uint8_t> ring = SetUpPath(p, row == ROW_METER, kind);
  ProcessInputBlock(nullptr, 0, 0);
  AdvanceBlock(gDeviceStates[0]);
  double ns[STAGE_COUNT];
  TimeStages(PATH_SECONDS, ns);
  // Timed one by one the stages may add up to more than the path (clock and cache costs):
  // then they share the whole path and the rest is 0.
  double stages = 0.0;
  for (int s = 0; s < STAGE_COUNT; ++s) stages += ns[s];
  const double wholeNs = std::max(PATH_SECONDS / r.Median * 1e9, stages);
  for (int s = 0; s < STAGE_COUNT; ++s) r.Share[s] = 100.0 * ns[s] / wholeNs;
  r.Share[STAGE_COUNT] = 100.0 * (wholeNs - stages) / wholeNs;
  r.HasShares = true;
  for (int c = 0; c < CHANNEL_COUNT; ++c) FreeSpectrumAverage(c);
  return r;
}

// The bat preset's median real-time factors, the worse of the two signals.
struct BatFigures {
  double Plain = 1e30, Meter = 1e30, Drawn = 1e30;
};

void PrintRow(const char* name, const PathResult& r, double plainMedian) {
  char spread[32];
  std::snprintf(spread, sizeof spread, "%.1f..%.1f", r.Min, r.Max);
  std::printf("%-48s %7.1f %15s", name, r.Median, spread);
  if (r.HasShares) {
    for (int s = 0; s <= STAGE_COUNT; ++s) std::printf(" %7.1f%%", r.Share[s]);
  } else if (plainMedian > 0.0 && r.Median > 0.0) {
    // CPU time per input second is 1 / RTF; the row adds this share to the plain path.
    std::printf("   adds %.1f%% of its time to the plain path", 100.0 * (1.0 / r.Median - 1.0 / plainMedian) * r.Median);
  }
  std::printf("\n");
}

// only: when not empty, the rows whose name holds it, or with a leading "=" the row of that
// name (for a profile of one configuration).
bool RowWanted(const char* name, const char* only) {
  if (!*only) return true;
  return *only == '=' ? std::strcmp(name, only + 1) == 0 : std::strstr(name, only) != nullptr;
}

BatFigures BenchBlockPath(const char* only) {
  BatFigures bat;
  std::printf("\nPer-block path (%s kernels): ProcessInputBlock, %d channels at %d Hz, 16-bit, one core\n",
              SelectFftVectorWidth(8) == 8 ? "AVX2" : "SSE2", CHANNELS, RATE);
  std::printf("RTF = seconds of input per CPU second, median and min..max of %d runs of %.1f s;\n", PATH_RUNS,
              PATH_SECONDS);
  std::printf("stage shares in %% of the path, each stage function timed on its own over the same blocks;\n");
  std::printf("extract: the per-step gather of one channel's frame, which the 16-bit path replaces by one\n");
  std::printf("de-interleave per block (so it overstates that stage; the clock's own cost is taken off);\n");
  std::printf("drawn: %d strips of %d rows, enlarge 1, grid on\n", CHANNELS, DRAWING_STRIP_HEIGHT);
  std::printf("%-48s %7s %15s", "configuration", "RTF", "min..max");
  for (const char* name : STAGE_NAMES) std::printf(" %8s", name);
  std::printf(" %8s\n", "rest");
  for (SignalKind kind : {BUSY_SIGNAL, QUIET_SIGNAL}) {
    for (const PathConfig& p : PATH_CONFIGS) {
      double plain = 0.0;
      for (RowKind row : {ROW_PLAIN, ROW_METER, ROW_DRAWN}) {
        char name[96];
        std::snprintf(name, sizeof name, "%s, %s%s", p.Name, SIGNAL_NAMES[kind], ROW_SUFFIXES[row]);
        if (!RowWanted(name, only)) continue;
        PathResult r = BenchPath(p, row, kind, name);
        PrintRow(name, r, plain);
        if (row == ROW_PLAIN) plain = r.Median;
        if (p.Preset == PRESET_BAT_CALL_FILTER && !p.FftLength) {
          double& figure = row == ROW_PLAIN ? bat.Plain : row == ROW_METER ? bat.Meter : bat.Drawn;
          figure = std::min(figure, r.Median);
        }
      }
    }
  }
  const PathConfig recording{"bat preset", PRESET_BAT_CALL_FILTER, 0, 0, false};
  char name[96];
  std::snprintf(name, sizeof name, "%s, %s%s", recording.Name, SIGNAL_NAMES[QUIET_SIGNAL], ROW_SUFFIXES[ROW_RECORDING]);
  if (RowWanted(name, only)) PrintRow(name, BenchPath(recording, ROW_RECORDING, QUIET_SIGNAL, name), 0.0);
  std::printf("(bat preset: the bat call filter preset, FFT 256 / overlap 4; rodent preset: FFT 256 / overlap 1;\n");
  std::printf(" busy: sweeps, tones and noise, every block triggers; quiet night: noise, a 5 ms call per channel\n");
  std::printf(" in every other block; recording: every channel armed, the files in a temporary folder)\n");
  return bat;
}

void PrintTarget(const char* what, bool pass, double value, double target, const char* relation) {
  std::printf("%s: %s (%.2f, target %s %.2f)\n", pass ? "PASS" : "FAIL", what, value, relation, target);
}

}  // namespace

int main(int argc, char** argv) {
  const bool judged = PrintBuild();
  // "path": only the per-block path table; "path text": only its rows whose name holds text
  // ("path =name": the row of that name).
  if (argc > 1 && std::strcmp(argv[1], "path") == 0) {
    BenchBlockPath(argc > 2 ? argv[2] : "");
    return gFailedChecks ? 1 : 0;
  }
  // "fft": only the transform tables.
  const bool fftOnly = argc > 1 && std::strcmp(argv[1], "fft") == 0;
  // Every kernel width the processor runs, the SSE2 ones (what every x86-64 processor runs)
  // first; the widest stays selected, as the program selects it.
  const int wide = SelectFftVectorWidth(8);
  std::vector<std::pair<int, double>> ratios;
  for (int lanes : {4, 8}) {
    if (lanes > wide) break;
    SelectFftVectorWidth(lanes);
    ratios.emplace_back(lanes, BenchTransforms(lanes));
    std::printf("\n");
  }
  SelectFftVectorWidth(wide);
  if (fftOnly) {
    for (const auto& [lanes, worst] : ratios)
      std::printf("FFT ours / FFTW, %s kernels, worst of N 256..4096: %.2f\n", lanes == 8 ? "AVX2" : "SSE2", worst);
    return gFailedChecks ? 1 : 0;
  }
  const BatFigures bat = BenchBlockPath("");
  std::printf("\n");
  if (!judged) {
    std::printf("No PASS/FAIL: figures of a build that is not optimised or has sanitizers are not judged.\n");
    return gFailedChecks ? 1 : 0;
  }
  PrintTarget("bat preset with the spectrogram drawn RTF", bat.Drawn >= DRAWING_RTF_TARGET, bat.Drawn,
              DRAWING_RTF_TARGET, ">=");
  PrintTarget("bat preset RTF", bat.Plain >= BAT_RTF_TARGET, bat.Plain, BAT_RTF_TARGET, ">=");
  PrintTarget("bat preset with spectrum display + meter mode RTF", bat.Meter >= BAT_METER_RTF_TARGET, bat.Meter,
              BAT_METER_RTF_TARGET, ">=");
  for (const auto& [lanes, worst] : ratios) {
    char what[96];
    std::snprintf(what, sizeof what, "FFT ours / FFTW, %s kernels, worst of N 256..4096", lanes == 8 ? "AVX2" : "SSE2");
    PrintTarget(what, worst <= FFT_RATIO_TARGET, worst, FFT_RATIO_TARGET, "<=");
  }
  return gFailedChecks ? 1 : 0;
}
