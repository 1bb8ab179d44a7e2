// Native benchmark of the analysis path: the real FFT against FFTW, and the real per-block path
// (ProcessInputBlock on a native 16-bit device of eight channels at 500 kHz) as a real-time
// factor on one core, with the share of its largest stages. Not a test; prints tables and one
// PASS/FAIL line per target.
#include <fftw3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "analysis/call_hooks_install.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "engine/platform_hooks.h"
#include "engine/strip_columns.h"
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
constexpr double BAT_RTF_TARGET = 30.0;
constexpr double BAT_METER_RTF_TARGET = 15.0;
constexpr double FFT_RATIO_TARGET = 1.15;
constexpr double DRAWING_RTF_TARGET = 10.0;
constexpr int DRAWING_STRIP_HEIGHT = 128;

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

// Prints the transform table; returns the worst ours / FFTW ratio for N 256..4096.
double BenchTransforms(int lanes) {
  std::printf("Real FFT, single precision, %s kernels, ns per transform\n", lanes == 8 ? "AVX2" : "SSE2");
  std::printf("(best of 15 runs; FFTW r2c with FFTW_MEASURE and its own SIMD choice)\n");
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
    if (n >= 256) worst = std::max(worst, ours / fftw);
    fftwf_destroy_plan(plan);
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
};

// The configuration as the program would run it: the preset's record on eight channels of one
// 16-bit sound card at 500 kHz, the device grouping and run values of a monitoring start, and a
// ring of the device's own size filled with the test signal. Recording stays paused (no channel
// armed) so that the path runs without files; the step adaptation is off so that every step of
// every block is processed.
std::vector<uint8_t> SetUpPath(const PathConfig& p, bool spectrumAndMeter) {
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
  static std::vector<int16_t> signal;  // made once per ring size
  if (signal.size() != static_cast<size_t>(frames) * CHANNELS) signal = MakeSignal(frames, CHANNELS);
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

// Seconds of input per CPU second of ProcessInputBlock, one run.
double RunPath(double seconds) {
  DeviceState& d = gDeviceStates[0];
  for (int b = 0; b < 2; ++b) {  // the first block only sets the processed position
    ProcessInputBlock(nullptr, 0, 0);
    AdvanceBlock(d);
  }
  const int blocks = BlocksFor(d, seconds);
  double t0 = ThreadSeconds();
  for (int b = 0; b < blocks; ++b) {
    ProcessInputBlock(nullptr, 0, 0);
    AdvanceBlock(d);
  }
  double cpu = ThreadSeconds() - t0;
  return static_cast<double>(blocks) * d.BufferBytes / (d.ChannelCount * d.BytesPerSample) / RATE / cpu;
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

PathResult BenchPath(const PathConfig& p, bool spectrumAndMeter) {
  PathResult r{};
  std::vector<double> rtf;
  for (int run = 0; run < PATH_RUNS; ++run) {
    std::vector<uint8_t> ring = SetUpPath(p, spectrumAndMeter);
    if (ring.empty()) return r;
    rtf.push_back(RunPath(PATH_SECONDS));
  }
  std::sort(rtf.begin(), rtf.end());
  r.Median = rtf[rtf.size() / 2];
  r.Min = rtf.front();
  r.Max = rtf.back();

  // Stage shares against the whole path's time for the same input, at the median's speed.
  std::vector<uint8_t> ring = SetUpPath(p, spectrumAndMeter);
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
  for (int c = 0; c < CHANNEL_COUNT; ++c) FreeSpectrumAverage(c);
  return r;
}

// Returns the median real-time factors of the bat preset without and with the spectrum
// display and meter mode.
void BenchBlockPath(double* bat, double* batMeter) {
  std::printf("\nPer-block path (%s kernels): ProcessInputBlock, %d channels at %d Hz, 16-bit, one core\n",
              SelectFftVectorWidth(8) == 8 ? "AVX2" : "SSE2", CHANNELS, RATE);
  std::printf("RTF = seconds of input per CPU second, median and min..max of %d runs of %.1f s;\n", PATH_RUNS,
              PATH_SECONDS);
  std::printf("stage shares in %% of the path, each stage function timed on its own over the same blocks\n");
  std::printf("%-34s %7s %15s", "configuration", "RTF", "min..max");
  for (const char* name : STAGE_NAMES) std::printf(" %8s", name);
  std::printf(" %8s\n", "rest");
  for (int meter = 0; meter < 2; ++meter) {
    for (const PathConfig& p : PATH_CONFIGS) {
      PathResult r = BenchPath(p, meter != 0);
      char name[64];
      std::snprintf(name, sizeof name, "%s%s", p.Name, meter ? " + spectrum + meter" : "");
      char spread[32];
      std::snprintf(spread, sizeof spread, "%.1f..%.1f", r.Min, r.Max);
      std::printf("%-34s %7.1f %15s", name, r.Median, spread);
      for (int s = 0; s <= STAGE_COUNT; ++s) std::printf(" %7.1f%%", r.Share[s]);
      std::printf("\n");
      if (p.Preset == PRESET_BAT_CALL_FILTER) *(meter ? batMeter : bat) = r.Median;
    }
  }
  std::printf("(bat preset: the bat call filter preset, FFT 256 / overlap 4; rodent preset: FFT 256 / overlap 1)\n");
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
  s.Pixels.assign(static_cast<size_t>(width) * height, 0);
  s.Palette.resize(16);
  for (int i = 0; i < 16; ++i) s.Palette[i] = 0x02000004u | (static_cast<uint32_t>(i * 17) * 0x010101u);
  s.Contrast.resize(65536);
  for (int m = 0; m < 65536; ++m) s.Contrast[m] = static_cast<uint8_t>(std::min(15, m / 64));
  gDisplayWidth = width;
  gDisplayHeight = height;
  gDisplayBits = reinterpret_cast<uint8_t*>(s.Pixels.data() + s.Pixels.size());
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
}

// The bat preset's path with the spectrogram drawn: its real-time factor and the drawing's
// share, from runs with and without a surface taking turns (without one, nothing is drawn).
void BenchDrawing(double* rtf, double* share) {
  std::printf("\nPer-block path with the spectrogram drawn: bat preset, %d strips of %d rows, enlarge 1\n", CHANNELS,
              DRAWING_STRIP_HEIGHT);
  std::vector<double> drawn, undrawn;
  const PathConfig bat{"bat preset", PRESET_BAT_CALL_FILTER, 0, 0};
  for (int run = 0; run < PATH_RUNS; ++run) {
    for (bool draw : {true, false}) {
      std::vector<uint8_t> ring = SetUpPath(bat, false);
      if (ring.empty()) return;
      DrawingSurface surface = SetUpDrawing();
      if (!draw) gDisplayBits = nullptr;
      (draw ? drawn : undrawn).push_back(RunPath(PATH_SECONDS));
      TearDownDrawing();
    }
  }
  std::sort(drawn.begin(), drawn.end());
  std::sort(undrawn.begin(), undrawn.end());
  *rtf = drawn[drawn.size() / 2];
  const double without = undrawn[undrawn.size() / 2];
  // CPU time per input second is 1 / RTF; the drawing is what the surface adds to it.
  *share = std::max(0.0, 100.0 * (1.0 / *rtf - 1.0 / without) * *rtf);
  std::printf("RTF %.1f (min..max %.1f..%.1f of %d runs), %.1f without a surface; drawing %.1f%% of the path\n",
              *rtf, drawn.front(), drawn.back(), PATH_RUNS, without, *share);
}

void PrintTarget(const char* what, bool pass, double value, double target, const char* relation) {
  std::printf("%s: %s (%.2f, target %s %.2f)\n", pass ? "PASS" : "FAIL", what, value, relation, target);
}

}  // namespace

int main(int argc, char** argv) {
  // "path": only the per-block path table.
  const bool pathOnly = argc > 1 && std::strcmp(argv[1], "path") == 0;
  if (pathOnly) {
    double bat = 0.0, batMeter = 0.0;
    BenchBlockPath(&bat, &batMeter);
    double drawingRtf = 0.0, drawingShare = 0.0;
    BenchDrawing(&drawingRtf, &drawingShare);
    return 0;
  }
  // The widest kernels the processor has are the default; the SSE2 ones are what every x86-64
  // processor runs.
  int wide = SelectFftVectorWidth(8);
  if (wide == 8) {
    SelectFftVectorWidth(4);
    BenchTransforms(4);
    std::printf("\n");
    SelectFftVectorWidth(8);
  }
  double worstRatio = BenchTransforms(wide);
  double bat = 0.0, batMeter = 0.0;
  BenchBlockPath(&bat, &batMeter);
  double drawingRtf = 0.0, drawingShare = 0.0;
  BenchDrawing(&drawingRtf, &drawingShare);
  std::printf("\n");
  PrintTarget("bat preset with the spectrogram drawn RTF", drawingRtf >= DRAWING_RTF_TARGET, drawingRtf,
              DRAWING_RTF_TARGET, ">=");
  PrintTarget("bat preset RTF", bat >= BAT_RTF_TARGET, bat, BAT_RTF_TARGET, ">=");
  PrintTarget("bat preset with spectrum display + meter mode RTF", batMeter >= BAT_METER_RTF_TARGET, batMeter,
              BAT_METER_RTF_TARGET, ">=");
  PrintTarget("FFT ours / FFTW, worst of N 256..4096", worstRatio <= FFT_RATIO_TARGET, worstRatio, FFT_RATIO_TARGET,
              "<=");
  return 0;
}
