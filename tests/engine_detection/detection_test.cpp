// A channel's own detection, driven by spectra of generated signals (our FFT and level scan)
// and, where a test needs exact peaks, by spectra built bin by bin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "analysis/call_hooks_install.h"
#include "analysis/call_services.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/device_grouping.h"

namespace {

// These constants fix the literal numbers in the tests: 256000 / 512 gives bins of 500 Hz, so 40
// kHz is bin 80, and 512 / 4 gives steps of 128 samples or 0.5 ms. Changing one of them moves
// expected bins, levels and step counts throughout.
constexpr int RATE = 256000;
constexpr int N = 512;
constexpr int OV = 4;
constexpr int STEP = N / OV;       // samples per display step
constexpr double BIN_HZ = 500.0;   // RATE / N
constexpr int BINS = N / 2;
constexpr double PI = 3.14159265358979323846;

using Signal = std::vector<int16_t>;
using Spectrum = std::vector<int16_t>;

// What the three recording hooks saw since the last SetUp. The AtStep fields hold the step of the
// latest call and stay at -1 when the hook was not called.
struct CallLog {
  int finished = 0;
  int evaluated = 0;
  int usvUpdates = 0;
  int finishedAtStep = -1;
  int evaluatedAtStep = -1;
};
CallLog gLog;
// Index of the step being processed. It advances after DetectChannelStep returns, so a hook called
// from inside detection records the step that caused the call.
int gCurrentStep = 0;

void RecordFinish(int) {
  ++gLog.finished;
  gLog.finishedAtStep = gCurrentStep;
}
void RecordEvaluate(int) {
  ++gLog.evaluated;
  gLog.evaluatedAtStep = gCurrentStep;
}
void RecordUsv(int) { ++gLog.usvUpdates; }

// The limits are applied before the conversion because a double outside the int16 range cannot be
// converted meaningfully. Smoothed noise needs this: Noise(0.3, samples, 12) can in theory reach
// 0.3 x sqrt(12) = 1.04 of full scale.
int16_t Clip(double v) {
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<int16_t>(std::lround(v));
}

Signal Silence(int samples) { return Signal(samples, 0); }

// The amplitude is a fraction of full scale. The frequencies the tests use are multiples of 500
// Hz, so a whole number of cycles fits into 512 samples and the energy is centred on one bin: 40
// kHz makes 80 cycles and peaks at bin 80.
Signal Tone(double hz, double amplitude, int samples) {
  Signal s(samples);
  for (int i = 0; i < samples; ++i) s[i] = Clip(amplitude * 32767.0 * std::sin(2.0 * PI * hz * i / RATE));
  return s;
}

// Linear frequency sweep, phase-continuous.
Signal Sweep(double startHz, double hzPerSecond, double amplitude, int samples) {
  Signal s(samples);
  // The phase is summed up from the momentary frequency. Putting the changing frequency straight
  // into sin(2 pi f t) would make the sweep run at twice the wanted rate.
  double phase = 0.0;
  for (int i = 0; i < samples; ++i) {
    double hz = startHz + hzPerSecond * i / RATE;
    s[i] = Clip(amplitude * 32767.0 * std::sin(phase));
    phase += 2.0 * PI * hz / RATE;
  }
  return s;
}

// White noise, or low-passed by a moving average of `smooth` samples (a gust of wind).
Signal Noise(double amplitude, int samples, int smooth = 1, unsigned seed = 7) {
  // A fixed seed gives the same noise in every run, so the hit and no-hit expectations do not vary
  // by chance.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // The moving average of the last output sample reads up to index samples + smooth - 2, hence the
  // extra input behind the end.
  std::vector<double> white(samples + smooth);
  for (double& w : white) w = u(random);
  Signal s(samples);
  for (int i = 0; i < samples; ++i) {
    double sum = 0.0;
    for (int j = 0; j < smooth; ++j) sum += white[i + j];
    // Dividing by the square root of the window length, not by the length, keeps the power equal
    // to that of unsmoothed noise. Smoothing then moves the energy to low frequencies without
    // making the signal quieter.
    s[i] = Clip(amplitude * 32767.0 * sum / std::sqrt(static_cast<double>(smooth)));
  }
  return s;
}

// Short broadband clicks (rain drops) every `period` samples.
Signal Clicks(int period, int clickSamples, double amplitude, int samples) {
  Signal s(samples, 0);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // The first click comes half a period in, and a click that would run past the end is left out
  // whole. With a period of 512 and 96 samples per click, the clicks start at 256, 768 and so on,
  // so a 512-sample frame holds 96 click samples wherever it lies among them.
  for (int start = period / 2; start + clickSamples <= samples; start += period)
    for (int i = 0; i < clickSamples; ++i) s[start + i] = Clip(amplitude * 32767.0 * u(random));
  return s;
}

// The list holds copies of the parts, which is why a signal can be extended by assigning
// Join({signal, ...}) back to itself.
Signal Join(std::initializer_list<Signal> parts) {
  Signal out;
  for (const Signal& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

int Steps(int stepCount) { return stepCount * STEP; }

Spectrum EmptySpectrum() { return Spectrum(BINS, 0); }
// Bin 0 means no peak and gives an empty spectrum whatever the magnitude; the waveform rows of the
// level test rely on this.
Spectrum PeakSpectrum(int bin, int16_t magnitude) {
  Spectrum s = EmptySpectrum();
  if (bin > 0) s[bin] = magnitude;
  return s;
}

// The globals the tests change, kept for the tests that run after these.
struct SavedGlobals {
  Configuration config;
  ChannelState channel;
  DeviceState device;
  int32_t triggerFlags[TRIGGER_FLAG_COUNT];
  int32_t usvMonitoring, usvReportFlags, callFlags, callFlags2, trackFrequency;
  CallMeasurement measurement;
  double envelopeSmoothing;
};
// Owned by the running test suite: allocated in SetUpTestSuite, deleted and cleared in
// TearDownTestSuite. Whistle inherits both functions, so the pair runs once for each of the two
// suites and must leave the pointer ready for another allocation.
SavedGlobals* gSaved = nullptr;

class Detection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gSaved = new SavedGlobals;
    gSaved->config = gConfig;
    gSaved->channel = gChannelStates[0];
    gSaved->device = gDeviceStates[0];
    std::memcpy(gSaved->triggerFlags, gTriggerFlags, sizeof gTriggerFlags);
    gSaved->usvMonitoring = gUsvMonitoring;
    gSaved->usvReportFlags = gUsvReportFlags;
    gSaved->callFlags = gCallSettingsFlags;
    gSaved->callFlags2 = gCallSettings.Flags2;
    gSaved->trackFrequency = gTrackFrequency;
    gSaved->measurement = gCallMeasurements[0];
    gSaved->envelopeSmoothing = gEnvelopeSmoothing;
  }
  static void TearDownTestSuite() {
    gConfig = gSaved->config;
    gChannelStates[0] = gSaved->channel;
    gDeviceStates[0] = gSaved->device;
    std::memcpy(gTriggerFlags, gSaved->triggerFlags, sizeof gTriggerFlags);
    gUsvMonitoring = gSaved->usvMonitoring;
    gUsvReportFlags = gSaved->usvReportFlags;
    gCallSettingsFlags = gSaved->callFlags;
    gCallSettings.Flags2 = gSaved->callFlags2;
    gTrackFrequency = gSaved->trackFrequency;
    gCallMeasurements[0] = gSaved->measurement;
    gEnvelopeSmoothing = gSaved->envelopeSmoothing;
    delete gSaved;
    gSaved = nullptr;
  }

  // Tests with a case table also call this at the start of a row to begin from a clean channel.
  // Whatever a row needs must therefore be set after the call, since settings made before it are
  // wiped. In Whistle tests the call reaches the override, which adds the tracking settings.
  void SetUp() override {
    std::memset(&gConfig, 0, sizeof gConfig);
    gConfig.FftLength = N;
    gConfig.Overlap = OV;
    gConfig.Enlarge = 1;
    gConfig.WindowType = WINDOW_HANN;
    gConfig.SampleRate[0] = RATE;
    // Takes the level from the spectrum between LowerBin and UpperBin. With 0 it comes from the
    // waveform values of the level scan instead, as the level formula and hit length tests use it.
    gConfig.FreqRange[0] = 1;

    std::memset(&gChannelStates[0], 0, sizeof gChannelStates[0]);
    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    DeviceState& d = gDeviceStates[0];
    d.ConfigSlot = 0;
    d.DeviceType = SOUND_CARD;
    d.BytesPerSample = 2;
    d.ChannelCount = 1;
    d.AssignedCount = 1;
    d.StepBytes = STEP * 2;
    // A block of 16 steps: 16 x 128 samples x 2 bytes = 4096 bytes. The padding and label span
    // tests calculate with this size.
    d.BufferBytes = 16 * STEP * 2;

    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gSyncDeviceTriggers = 0;
    std::memset(gPendingChannelHits, 0, sizeof gPendingChannelHits);
    gUsvMonitoring = 0;
    gUsvReportFlags = 0;
    gCallSettingsFlags = 0;
    gCallSettings.Flags2 = 0;
    gTrackFrequency = 0;
    std::memset(&gCallMeasurements[0], 0, sizeof gCallMeasurements[0]);
    for (int c = 0; c < 8; ++c) {
      gCurrentPeakBin[c] = gTrackedPeakLevel[c] = gTrackedPeakBin[c] = gPeakTrackingFlag[c] = 0;
      gTrackedPeakTime[c] = 0;
    }
    gEnvelopeSmoothing = 0.0;

    // The order matters: first the defaults, then the call hooks, and the recorders last so that
    // neither of the earlier calls can replace them.
    ResetPlatformHooks();
    InstallCallHooks();
    gPlatformHooks.FinishCallMeasurement = RecordFinish;
    gPlatformHooks.EvaluateCall = RecordEvaluate;
    gPlatformHooks.UpdateUsvList = RecordUsv;
    gLog = CallLog{};
    gCurrentStep = 0;

    // The tables fit an FFT length of N. A test that changes FftLength and then transforms a real
    // signal must rebuild them, as the bat-call preset test does; tests that feed finished spectra
    // need no tables.
    BuildSineTable(gFftTwiddles, N);
    BuildFftWindowTable(N, 1, WINDOW_HANN);

    ChannelState& s = State();
    SetBand(20000, 60000);
    s.TriggerThreshold = 500;  // 5 % of full scale
    s.WtMinDurSteps = s.WtMinDur2Steps = 3;
    s.WtMaxDurSteps = s.WtMaxDur2Steps = 40;
    s.WtHoldSteps = 4;
    // Starts far above the lengths of the test events, so the first counted event becomes the
    // minimum; the maximum duration test expects 9 after one event.
    s.CallMinSteps = 10000000;
  }
  // Takes the recorders out again so that tests of other suites do not call into this one's log.
  void TearDown() override { ResetPlatformHooks(); }

  static ChannelState& State() { return gChannelStates[0]; }
  static void SetBand(double lowHz, double highHz) {
    // The conversion truncates, and the band is half open: 20 to 60 kHz gives bins 40 to 119,
    // which are 80 bins, with UpperBin = 120 just outside. BIN_HZ holds for an FFT length of 512,
    // not for other lengths.
    State().LowerBin = static_cast<int32_t>(lowHz / BIN_HZ);
    State().UpperBin = static_cast<int32_t>(highHz / BIN_HZ);
  }
  static int32_t Entry() { return gTriggerFlags[TRIGGER_SOURCE_BASE + 0]; }

  // One step from a given spectrum and level-scan values.
  DetectionResult StepSpectrum(const Spectrum& spectrum, int16_t min = 0, int16_t max = 0, int16_t rms = 0,
                               int lastStep = 0) {
    // The fields not set here, Frame among them, keep the zero of the initialisation. The spectrum
    // is borrowed for the duration of the call.
    DetectionStep step{};
    step.Spectrum = spectrum.data();
    step.FrameMin = min;
    step.FrameMax = max;
    step.FrameRms = rms;
    step.StartSample = static_cast<uint64_t>(gCurrentStep) * STEP;
    step.StepBytes = gDeviceStates[0].StepBytes;
    step.LastStep = lastStep;
    // Time is 1000 plus the step index, so an expected time names its step: 1001 is the second
    // step after SetUp.
    step.TimeNow = 1000 + gCurrentStep;
    DetectionResult r = DetectChannelStep(0, step);
    ++gCurrentStep;
    return r;
  }

  // Every display step of a signal, as block processing cuts it: FFT frame, level scan of the
  // frame's centre samples, detection.
  std::vector<DetectionResult> Run(const Signal& signal, int lastStepEvery = 0) {
    std::vector<DetectionResult> results;
    // Length and overlap come from the configuration, not from N and OV, so the same loop serves
    // the preset with its 256-point FFT.
    const int n = gConfig.FftLength;
    const int step = n / gConfig.Overlap;
    float gain = 1.26f / GetWindowGain(gConfig.WindowType) * 0.1f;
    int16_t spectrum[FFT_MAX_LENGTH / 2];
    // Whole frames are needed, so a signal yields (size - n) / step + 1 results: N samples give
    // exactly one, and a shorter signal gives none. This is why tests append silence after the
    // part they want examined.
    for (size_t start = 0; start + n <= signal.size(); start += step) {
      const int16_t* frame = signal.data() + start;
      RealFftMagnitudes(n, frame, spectrum, gFftWindowTable, gFftTwiddles, 32767, gain);
      int16_t min = 0, max = 0, rms = 0;
      int32_t peak = 0, marked = 0;
      uint8_t anyMark = 0;
      double envelope = 0.0;
      // The scan covers one step around the middle of the frame. For 512 samples and overlap 4 it
      // starts at 256 - 64 = 192 and reads 128 samples, up to 319, so scans of successive frames
      // join without gap or overlap.
      ScanLevels16(frame + n / 2 - (n / 2) / gConfig.Overlap, step, &min, &max, &peak, &marked, &anyMark, nullptr,
                   nullptr, 0, &envelope, &rms);
      DetectionStep step{};
      step.Spectrum = spectrum;
      step.FrameMin = min;
      step.FrameMax = max;
      step.FrameRms = rms;
      step.Frame = frame;
      step.StartSample = start;
      step.StepBytes = gDeviceStates[0].StepBytes;
      // Marks every lastStepEvery-th step as the end of a block; with 0 no step is marked. The
      // size is still that before this step's result is stored, hence the + 1.
      step.LastStep = lastStepEvery > 0 && (results.size() + 1) % lastStepEvery == 0;
      step.TimeNow = 1000 + gCurrentStep;
      results.push_back(DetectChannelStep(0, step));
      ++gCurrentStep;
    }
    return results;
  }

  // Compares for equality, so level hits and whistle hits are counted apart.
  static int CountHits(const std::vector<DetectionResult>& results, int32_t kind) {
    int n = 0;
    for (const DetectionResult& r : results) n += r.Hit == kind;
    return n;
  }
};

// The elapsed steps of a file's run count its input only: the steps of the last block that
// start in the padding behind the file's end add nothing (a 4.5 s file showed 4.6 s).
TEST_F(Detection, StepsInThePaddingBehindAFilesEndAreNotElapsed) {
  // Lends its address to SourceFile. As it is a local, the device must not keep that pointer
  // beyond the test, which is why each row clears it at the end.
  int file = 0;
  struct Case {
    const char* What;
    int32_t PadBytes;
    // A step counts when it starts before the padding does. In a block of 16 steps, padding of 19
    // x 128 = 2432 bytes is 9.5 steps, so the input ends at 6.5 steps: step 6 starts inside the
    // input and still counts, which makes 7.
    int32_t Counted;
  } cases[] = {
      {"a whole block of input", 0, 16},
      {"ten steps of padding", 10 * STEP * 2, 6},
      {"half a step more input", 19 * STEP, 7},  // 9.5 steps of padding
      {"nothing but padding", 16 * STEP * 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    DeviceState& d = gDeviceStates[0];
    d.DeviceType = WAV_FILE;
    d.SourceFile = &file;
    d.SampleCount = 3 * 16 * STEP;  // three blocks before this one
    d.BlockPadBytes = c.PadBytes;
    const Spectrum quiet(N / 2, 0);
    for (int s = 0; s < 16; ++s) {
      DetectionStep step{};
      step.Spectrum = quiet.data();
      // Start samples are positions in the whole run, not in the block. This block begins at 3 x
      // 16 x 128 = 6144, and detection must relate them to SampleCount to find where the padding
      // begins.
      step.StartSample = d.SampleCount + static_cast<uint64_t>(s) * STEP;
      step.StepBytes = d.StepBytes;
      step.LastStep = s == 15;
      DetectChannelStep(0, step);
    }
    EXPECT_EQ(State().RecordingSteps, c.Counted);
    d.SourceFile = nullptr;
  }
}

// --- level trigger -----------------------------------------------------------------------

TEST_F(Detection, ToneLevelInsideAndOutsideTheBand) {
  struct Case {
    double hz;
    double amplitude;
    bool hit;
  } cases[] = {
      {40000, 0.06, true},   // 6 % in a 20..60 kHz band against 5 %
      {40000, 0.04, false},  // 4 %: below
      {25000, 0.5, true},
      {80000, 0.5, false},   // loud but above the band
      {10000, 0.5, false},   // loud but below the band
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.hz << " Hz, " << k.amplitude);
    SetUp();
    // N samples make one frame and so one step, which leaves a single result to judge.
    std::vector<DetectionResult> r = Run(Tone(k.hz, k.amplitude, N));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Hit, k.hit ? LEVEL_HIT : 0);
    EXPECT_EQ(Entry(), k.hit ? LEVEL_HIT : 0);
    // A level near the amplitude is expected just for tones inside the band: 0.06 should read 600
    // within 30. Tones outside leave the band little but leakage.
    if (k.hz > 20000 && k.hz < 60000) {
      // Level units: hundredths of a percent of full scale.
      EXPECT_NEAR(r[0].Level, k.amplitude * 10000.0, k.amplitude * 10000.0 * 0.05);
    }
  }
}

TEST_F(Detection, LevelMustExceedTheThreshold) {
  // The first run is there to read the exact level of this tone, so the threshold is put out of
  // its reach. The rows then set it one below, equal to and one above that level, which shows that
  // equality does not hit.
  State().TriggerThreshold = LEVEL_FULL_SCALE * 2;
  Signal tone = Tone(40000, 0.05, N);
  int32_t level = Run(tone)[0].Level;
  // Guards the rows below: with a level near zero, a threshold of level - 1 would prove nothing.
  ASSERT_GT(level, 100);
  struct Case {
    int32_t threshold;
    bool hit;
  } cases[] = {{level - 1, true}, {level, false}, {level + 1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.threshold);
    // Clears the entry published by the previous row without a full SetUp, since the band and the
    // other settings stay the same.
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    State().TriggerThreshold = k.threshold;
    EXPECT_EQ(Run(tone)[0].Hit, k.hit ? LEVEL_HIT : 0);
  }
}

TEST_F(Detection, LevelFormulasGiveFullScaleNearTenThousand) {
  struct Case {
    const char* what;
    int freqRange, energy, rms;
    int bin;
    int16_t magnitude;
    int16_t min, max, frameRms;
    // The waveform rows take the larger magnitude of minimum and maximum: for -12000 and 8000 the
    // result is 3664, where 8000 alone would give about 2443. In the energy row the single peak is
    // spread over bins 40 to 119, so it reads far lower than as a band maximum.
    int32_t level;
  } cases[] = {
      {"band maximum", 1, 0, 0, 50, 1000, 0, 0, 0, 2443},
      {"band energy over 80 bins", 1, 1, 0, 50, 800, 0, 0, 0, 1260},  // sqrt(800^2/80)*10 = 894
      {"waveform peak, negative side", 0, 0, 0, 0, 0, -12000, 8000, 0, 3664},
      {"waveform full scale", 0, 0, 0, 0, 0, -32768, 100, 0, 10006},
      {"waveform rms", 0, 0, 1, 0, 0, -12000, 8000, 4000, 1221},
      {"division toward zero", 0, 0, 0, 0, 0, -7, 3, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each row sets all three selectors, so nothing is left over from the row before and no SetUp
    // is needed between them.
    gConfig.FreqRange[0] = k.freqRange;
    gConfig.Energy[0] = k.energy;
    gConfig.Rms[0] = k.rms;
    EXPECT_EQ(StepSpectrum(PeakSpectrum(k.bin, k.magnitude), k.min, k.max, k.frameRms).Level, k.level);
  }
}

TEST_F(Detection, EmptyBandNeverHits) {
  State().LowerBin = State().UpperBin = 80;  // both edges in one bin
  // With this threshold the smallest positive level would hit, and the loud tone sits exactly on
  // bin 80. A result of no hit therefore comes from the band being empty. Its entropy ratio of 0
  // would even pass the limit of 0.5.
  State().TriggerThreshold = 0;
  gConfig.EntropyEnable[0] = 1;
  gConfig.EntropyLimit[0] = 0.5f;
  DetectionResult r = Run(Tone(40000, 0.9, N))[0];
  EXPECT_EQ(r.Level, 0);
  EXPECT_EQ(r.EntropyRatio, 0.0f);
  EXPECT_EQ(r.Hit, 0);
}

TEST_F(Detection, EntropyTellsToneFromNoise) {
  // The ratio must stay below the limit for a hit. The third row uses the same noise with the
  // check off and does hit, which proves that entropy, not a low level, stops the second row.
  struct Case {
    const char* what;
    Signal signal;
    int entropyEnable;
    bool hit;
  } cases[] = {
      {"tone, entropy on", Tone(40000, 0.3, N), 1, true},
      {"noise, entropy on", Noise(0.9, N), 1, false},
      {"noise, entropy off", Noise(0.9, N), 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gConfig.EntropyEnable[0] = k.entropyEnable;
    gConfig.EntropyLimit[0] = 0.5f;
    DetectionResult r = Run(k.signal)[0];
    EXPECT_EQ(r.Hit, k.hit ? LEVEL_HIT : 0);
    if (k.entropyEnable && k.hit) {
      // The bounds lie well away from the limit of 0.5, so the test also demands a clear
      // separation between tone and noise.
      EXPECT_LT(r.EntropyRatio, 0.3f);
    }
    if (k.entropyEnable && !k.hit) {
      EXPECT_GT(r.EntropyRatio, 0.7f);
    }
  }
}

TEST_F(Detection, BandValuesOfFlatAndTonalSpectra) {
  Spectrum flat(BINS, 300);
  BandValues v = MeasureBand(flat.data(), 40, 120);
  EXPECT_EQ(v.Maximum, 300);
  EXPECT_FLOAT_EQ(v.Mean, 300.0f);
  EXPECT_FLOAT_EQ(v.EntropyRatio, 1.0f);
  Spectrum tonal = PeakSpectrum(80, 1000);
  v = MeasureBand(tonal.data(), 40, 120);
  // The ratio behaves as mean over root mean square. One bin of 1000 among 80 has a mean of 12.5
  // and a root mean square of 111.8, which gives 0.112 = 1 / sqrt(80); a flat band gives 1.
  EXPECT_NEAR(v.EntropyRatio, 1.0 / std::sqrt(80.0), 1e-6);
  Spectrum silent = EmptySpectrum();
  // A band of zeros would be a division of zero by zero; the rule is that it reads 0, the same
  // side of a limit as a pure tone.
  EXPECT_EQ(MeasureBand(silent.data(), 40, 120).EntropyRatio, 0.0f);
}

// The one pass over a step's spectrum gives what the separate measurements gave: the band's
// values and the first bin of its maximum, the maxima below and from the high/low corner, and
// the peak of bins 2 .. bins - 2. Magnitudes above 4096, negative ones and loud bands take the
// band sums off their exact integer path; ties keep the first bin.
TEST_F(Detection, OnePassOverTheSpectrumGivesTheSeparateMeasurements) {
  struct Case {
    const char* Name;
    int Bins, Lo, Hi, Corner;
    // A plain function pointer, so the row lambdas may not capture anything; they reach the
    // generator through the static copy sLcg.
    std::vector<int16_t> (*Make)(int bins);
  };
  // A small repeatable generator for spectra with values from 0 to top inclusive. The low 8 bits
  // of the seed are dropped because they repeat after few values in a generator of this kind. With
  // top = 32766 the result still fits an int16.
  auto lcg = [](int bins, uint32_t seed, int top) {
    std::vector<int16_t> s(bins);
    for (int16_t& v : s) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<int16_t>((seed >> 8) % static_cast<uint32_t>(top + 1));
    }
    return s;
  };
  // A lambda without captures can use a static local but not an automatic one, hence this copy.
  static decltype(lcg) sLcg = lcg;
  const Case cases[] = {
      {"silent", 128, 8, 120, 20, [](int b) { return std::vector<int16_t>(b, 0); }},
      {"flat", 128, 8, 120, 20, [](int b) { return std::vector<int16_t>(b, 100); }},
      {"two equal loud peaks", 128, 8, 120, 60,
       [](int b) {
         // Equal peaks on both sides of corner 60: the band peak must be bin 30, the first one,
         // while the low and the high maximum both read 5000.
         std::vector<int16_t> s(b, 50);
         s[30] = s[90] = 5000;
         return s;
       }},
      {"peak below the band", 128, 8, 120, 40,
       [](int b) {
         // The largest bin lies outside the band, so the two peaks must differ: the band peak is
         // bin 70 with 900, while the wide peak is bin 3 with 20000, which is also the low
         // maximum.
         std::vector<int16_t> s(b, 7);
         s[3] = 20000;
         s[70] = 900;
         return s;
       }},
      {"negative bins", 128, 4, 100, 50,
       [](int b) {
         // Here the maximum below the corner is 0, since all those bins are negative and the
         // search starts from 0. From the corner on it is the 7 in bin 60.
         std::vector<int16_t> s(b, -5);
         s[60] = 7;
         s[20] = -3000;
         return s;
       }},
      {"loud band past the exact squares", 128, 8, 120, 64, [](int b) { return std::vector<int16_t>(b, 3000); }},
      {"whole spectrum, corner at the first bin", 128, 0, 128, 1, [](int b) { return sLcg(b, 5, 6000); }},
      {"corner at the last bin", 128, 2, 127, 127, [](int b) { return sLcg(b, 6, 4096); }},
      {"empty band", 128, 50, 50, 30, [](int b) { return sLcg(b, 7, 300); }},
      {"FFT 64", 32, 2, 31, 5, [](int b) { return sLcg(b, 8, 6000); }},
      {"FFT 4096, quiet", 2048, 100, 2000, 1000, [](int b) { return sLcg(b, 9, 40); }},
      {"FFT 4096, loud", 2048, 3, 2047, 1000, [](int b) { return sLcg(b, 10, 32766); }},
      {"odd band ends", 128, 13, 101, 77, [](int b) { return sLcg(b, 11, 2000); }},
      {"wide peak at bin 2, below the corner", 128, 8, 120, 40,
       [](int b) {
         std::vector<int16_t> s = sLcg(b, 12, 500);
         // Bin 2 is the first bin of the wide peak range and lies below the band start at 8, so it
         // may change the wide peak and the low maximum but not the band values.
         s[2] = 9000;
         return s;
       }},
      {"band of seven bins", 128, 20, 27, 64, [](int b) { return sLcg(b, 13, 3000); }},
      {"band of nine bins, loudest in its last", 128, 20, 29, 64,
       [](int b) {
         std::vector<int16_t> s = sLcg(b, 14, 3000);
         // Hi = 29 is exclusive, so bin 28 is the last of the nine. The other bins reach 3000 at
         // most, so a pass that handles bins in groups and drops the odd one at the end would
         // report the wrong peak.
         s[28] = 4000;
         return s;
       }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    const std::vector<int16_t> s = t.Make(t.Bins);
    // The complete result is the reference. The partial requests that follow must give equal
    // values for whatever they still compute; floats are compared for equality too, so a different
    // order of summation could already fail.
    const SpectrumValues v = MeasureSpectrum(s.data(), t.Bins, t.Lo, t.Hi, t.Corner, SPECTRUM_ALL);
    const SpectrumValues bandOnly =
        MeasureSpectrum(s.data(), t.Bins, t.Lo, t.Hi, t.Corner, SPECTRUM_BAND_PEAK | SPECTRUM_SUMS);
    EXPECT_EQ(bandOnly.Band.Mean, v.Band.Mean);
    EXPECT_EQ(bandOnly.Band.Power, v.Band.Power);
    EXPECT_EQ(bandOnly.Band.Maximum, v.Band.Maximum);
    EXPECT_EQ(bandOnly.BandPeakBin, v.BandPeakBin);
    // Without the sums: the same maxima and peaks, the mean, power and entropy ratio 0.
    const SpectrumValues noSums =
        MeasureSpectrum(s.data(), t.Bins, t.Lo, t.Hi, t.Corner, SPECTRUM_BAND_PEAK | SPECTRUM_OUTSIDE);
    EXPECT_EQ(noSums.Band.Maximum, v.Band.Maximum);
    EXPECT_EQ(noSums.BandPeakBin, v.BandPeakBin);
    EXPECT_EQ(noSums.WidePeakBin, v.WidePeakBin);
    EXPECT_EQ(noSums.LowMaximum, v.LowMaximum);
    EXPECT_EQ(noSums.HighMaximum, v.HighMaximum);
    EXPECT_EQ(noSums.Band.Mean, 0.0f);
    EXPECT_EQ(noSums.Band.Power, 0.0f);
    EXPECT_EQ(noSums.Band.EntropyRatio, 0.0f);
    // Without the band's peak bin: that alone is 0.
    const SpectrumValues noPeak = MeasureSpectrum(s.data(), t.Bins, t.Lo, t.Hi, t.Corner, SPECTRUM_OUTSIDE | SPECTRUM_SUMS);
    EXPECT_EQ(noPeak.BandPeakBin, 0);
    EXPECT_EQ(noPeak.Band.Maximum, v.Band.Maximum);
    EXPECT_EQ(noPeak.Band.Power, v.Band.Power);
    EXPECT_EQ(noPeak.WidePeakBin, v.WidePeakBin);
    EXPECT_EQ(noPeak.LowMaximum, v.LowMaximum);
    const BandValues band = MeasureBand(s.data(), t.Lo, t.Hi);
    EXPECT_EQ(v.Band.Maximum, band.Maximum);
    EXPECT_EQ(v.Band.Mean, band.Mean);
    EXPECT_EQ(v.Band.Power, band.Power);
    EXPECT_EQ(v.Band.EntropyRatio, band.EntropyRatio);
    int32_t magnitude = 0;
    // FindPeakBin takes an inclusive last bin while the band end is exclusive, hence Hi - 1.
    EXPECT_EQ(v.BandPeakBin, FindPeakBin(s.data(), t.Lo, t.Hi - 1, &magnitude));
    EXPECT_EQ(v.WidePeakBin, FindPeakBin(s.data(), 2, t.Bins - 2, &magnitude));
    EXPECT_EQ(v.WideMaximum, magnitude);
    // The high/low ratio's two loops.
    int32_t low = 0, high = 0;
    // The loops define the ranges of the two maxima: bin 0 is left out at the bottom, the corner
    // bin belongs to the high part, and the high part ends at Bins - 2. Both start from 0, so an
    // empty or negative range reads 0.
    for (int b = 1; b < t.Corner; ++b) low = s[b] > low ? s[b] : low;
    for (int b = t.Corner; b <= t.Bins - 2; ++b) high = s[b] > high ? s[b] : high;
    EXPECT_EQ(v.LowMaximum, low);
    EXPECT_EQ(v.HighMaximum, high);
  }
}

// --- hit length and trigger-source entry ---------------------------------------------------

TEST_F(Detection, HitLengthAgainstTheMinimumSyllable) {
  // Waveform level: the level scan sees only a step's own samples, so a burst of k steps
  // hits in exactly k steps.
  struct Case {
    const char* what;
    // Two bursts of 6 steps are each below the minimum of 10 but together give 12 x 128 = 1536
    // samples, so the quiet gap of 6 steps does not restart the count.
    std::vector<int> bursts;  // burst lengths in steps, separated by 6 quiet steps
    int32_t minSyllable;
    int assigned, channels;
    int32_t hitSamples, maxHitSamples;
  } cases[] = {
      {"short burst", {4}, 10 * STEP, 1, 1, 4 * STEP, 4 * STEP},
      {"long burst", {20}, 10 * STEP, 1, 1, 20 * STEP, 20 * STEP},
      {"two short bursts add up", {6, 6}, 10 * STEP, 1, 1, 12 * STEP, 12 * STEP},
      {"no minimum: nothing counted", {20}, 0, 1, 1, 0, 0},
      {"two of four device channels", {4}, 10 * STEP, 2, 4, 8 * STEP, 8 * STEP},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gConfig.FreqRange[0] = 0;
    State().MinSyllableSamples = k.minSyllable;
    gDeviceStates[0].AssignedCount = static_cast<int16_t>(k.assigned);
    gDeviceStates[0].ChannelCount = k.channels;
    // A step's bytes cover all device channels. With four channels that is 1024 bytes or 512
    // samples, of which two assigned channels hold 256. Four hit steps then count 1024 samples,
    // the 8 x STEP of the last row.
    gDeviceStates[0].StepBytes = STEP * 2 * k.channels;
    // The burst sits in the frame's centre samples: start it where the level scan looks.
    Signal signal = Silence(N / 2 - (N / 2) / OV);
    for (int steps : k.bursts) {
      // At 1000 Hz a cycle lasts 256 samples, so each step of 128 holds half a cycle with a crest
      // near half of full scale, far above the threshold wherever the step falls.
      signal = Join({signal, Tone(1000, 0.5, Steps(steps)), Silence(Steps(6))});
    }
    signal = Join({signal, Silence(N)});
    Run(signal);
    EXPECT_EQ(State().HitSamples, k.hitSamples);
    EXPECT_EQ(State().MaxHitSamples, k.maxHitSamples);
  }
}

TEST_F(Detection, HitsArePublishedInTheTriggerSourceEntry) {
  // Level hit: 2 in the entry, or held back while device triggers are synchronised.
  Spectrum loud = PeakSpectrum(80, 1000);
  StepSpectrum(loud);
  EXPECT_EQ(Entry(), LEVEL_HIT);

  SetUp();
  gSyncDeviceTriggers = 1;
  StepSpectrum(loud);
  // The hit itself is found as usual; with synchronised devices it goes into the pending list and
  // the channel's own entry stays untouched.
  EXPECT_EQ(Entry(), 0);
  EXPECT_EQ(gPendingChannelHits[0], LEVEL_HIT);

  // Whistle hit: the low byte becomes 4, also while synchronised.
  SetUp();
  gSyncDeviceTriggers = 1;
  gConfig.WhistleTracking[0] = 1;
  gConfig.WtMaxChange[0] = 3;
  // The upper byte is filled beforehand to show that a whistle hit replaces the low byte alone:
  // 0x301 becomes 0x304.
  gTriggerFlags[TRIGGER_SOURCE_BASE] = 0x301;
  // Puts the channel in the middle of a run at the same bin, so this one step has no change of
  // frequency and already completes the minimum duration.
  State().LastPeakBin = 80;
  State().RunSteps1 = State().WtMinDurSteps;  // the next qualifying step exceeds the minimum
  State().EventAge1 = 3;
  DetectionResult r = StepSpectrum(loud);
  EXPECT_EQ(r.Hit, WHISTLE_HIT);
  EXPECT_EQ(Entry(), 0x304);
  EXPECT_EQ(gPendingChannelHits[0], 0);
}

// --- whistle tracking ----------------------------------------------------------------------

class Whistle : public Detection {
 protected:
  void SetUp() override {
    Detection::SetUp();
    gConfig.WhistleTracking[0] = 1;
    // Without WtSlope this value alone bounds the change in both directions: the sweep test shows
    // a fall of 6 bins per step failing here although -6 is above WtMinChange.
    gConfig.WtMaxChange[0] = 3;
    gConfig.WtMinChange[0] = -10;
  }
  // `on` steps of a peak at `bin`, then `off` empty steps.
  std::vector<DetectionResult> Hold(int bin, int on, int off) {
    std::vector<DetectionResult> r;
    for (int i = 0; i < on; ++i) r.push_back(StepSpectrum(PeakSpectrum(bin, 1000)));
    for (int i = 0; i < off; ++i) r.push_back(StepSpectrum(EmptySpectrum()));
    return r;
  }
  // The values are indexes into the given results. They match step numbers, as the log records
  // them, when the results start at the first step after SetUp.
  static std::vector<int> HitSteps(const std::vector<DetectionResult>& r) {
    std::vector<int> steps;
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i].Hit == WHISTLE_HIT) steps.push_back(static_cast<int>(i));
    return steps;
  }
  // Finds the first step that marks an event for labelling, or gives -1 when none does.
  static int MarkStep(const std::vector<DetectionResult>& r) {
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i].MarkedEventAge != 0) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(Whistle, ShortToneIsBelowTheMinimumDurationLongToneHits) {
  State().WtMinDurSteps = 6;
  struct Case {
    // With overlap 4, a tone of k steps touches k + 3 frames. Two steps reach 5 frames, too few to
    // exceed the minimum of 6, while 20 steps reach 23.
    int toneSteps;
    bool hit;
  } cases[] = {{2, false}, {20, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.toneSteps);
    SetUp();
    State().WtMinDurSteps = 6;
    Signal signal = Join({Silence(N), Tone(40000, 0.3, Steps(k.toneSteps)), Silence(2 * N)});
    std::vector<DetectionResult> r = Run(signal);
    int hits = CountHits(r, WHISTLE_HIT);
    EXPECT_EQ(hits > 0, k.hit);
    EXPECT_EQ(CountHits(r, LEVEL_HIT), 0);  // the level trigger does not run
    if (k.hit) {
      // Without the maximum-duration condition the hit comes while the tone still sounds.
      int firstHit = -1;
      for (size_t i = 0; i < r.size(); ++i)
        if (r[i].Hit) {
          firstHit = static_cast<int>(i);
          break;
        }
      // The frame that starts with the last step of the tone: (512 + 2560) / 128 - 1 = 23. A hit
      // before it was given while the tone was still sounding.
      int lastToneFrame = (N + Steps(k.toneSteps)) / STEP - 1;
      EXPECT_LT(firstHit, lastToneFrame);
    }
  }
}

TEST_F(Whistle, SweepRateAgainstTheChangeLimits) {
  // The widest sweep moves 28 steps x 6 bins x 500 Hz = 84 kHz, from 110 down to 26 kHz or from 20
  // up to 104 kHz. This band holds it all, so a missing hit is due to the rate and not to the band
  // edge.
  SetBand(10000, 120000);
  struct Case {
    const char* what;
    int slope;
    int minChange, maxChange;
    // A rate turns into bins per step through the step time: -1.0e6 Hz/s x 0.5 ms = -500 Hz, which
    // is one bin down.
    double startHz, hzPerSecond;
    bool hit;
  } cases[] = {
      {"slow fall within |d| <= 3", 0, -10, 3, 110000, -1.0e6, true},   // -1 bin per step
      {"fast fall beyond |d| <= 3", 0, -10, 3, 110000, -6.0e6, false},  // -6 bins per step
      {"fast fall inside the slope limits", 1, -10, -3, 110000, -6.0e6, true},
      {"constant tone outside the slope limits", 1, -10, -3, 60000, 0.0, false},
      {"fast rise outside the slope limits", 1, -10, -3, 20000, 6.0e6, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    SetBand(10000, 120000);
    gConfig.WtSlope[0] = k.slope;
    gConfig.WtMinChange[0] = k.minChange;
    gConfig.WtMaxChange[0] = k.maxChange;
    State().WtMinDurSteps = 8;
    Signal signal = Join({Silence(N), Sweep(k.startHz, k.hzPerSecond, 0.3, Steps(28)), Silence(N)});
    EXPECT_EQ(CountHits(Run(signal), WHISTLE_HIT) > 0, k.hit);
  }
}

TEST_F(Whistle, MonotonicCourse) {
  gConfig.WtMonotonic[0] = 1;
  struct Case {
    const char* what;
    std::vector<int> bins;
    // The first peak jumps from bin 0 and qualifies for nothing, so the counts start with 0. A
    // step of one bin against the course is tolerated, while two bins against it reset the run.
    std::vector<int> runSteps;  // RunSteps1 after each step
  } cases[] = {
      {"rise by one, fall by two: reversal", {80, 81, 79}, {0, 1, 0}},
      {"rise by one, fall by one: no change", {80, 81, 80, 79}, {0, 1, 2, 3}},
      {"steady, fall by two, rise by two: reversal", {80, 80, 78, 80}, {0, 1, 2, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gConfig.WtMonotonic[0] = 1;
    State().WtMinDurSteps = 10;
    for (size_t i = 0; i < k.bins.size(); ++i) {
      StepSpectrum(PeakSpectrum(k.bins[i], 1000));
      EXPECT_EQ(State().RunSteps1, k.runSteps[i]) << "step " << i;
    }
  }
}

TEST_F(Whistle, MaximumDurationDecidesAtTheEventEnd) {
  // A peak held for 10 steps: the first step jumps from bin 0, so 9 steps qualify; the hold of
  // 4 steps ends the event in step 12 with len = 9.
  State().RecordingOpen = 1;
  struct Case {
    const char* what;
    int maxDurEnable;
    int32_t maxDurSteps;
    // The run must exceed the minimum of 3: it is 1 in step 1 and 4 in step 4, which is the first
    // hit. With the maximum duration on, the length is known at the end of the event, so the
    // single hit waits until step 12.
    std::vector<int> hitSteps;
    int markStep;
  } cases[] = {
      {"off: hits while it sounds", 0, 40, {4, 5, 6, 7, 8, 9}, 12},
      {"on: one hit at the end", 1, 20, {12}, 12},
      {"on, too long: no hit, no mark", 1, 8, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    State().RecordingOpen = 1;
    gConfig.WtMaxDurEnable[0] = k.maxDurEnable;
    State().WtMaxDurSteps = k.maxDurSteps;
    gCallSettingsFlags = 0x200000;
    std::vector<DetectionResult> r = Hold(80, 10, 6);
    EXPECT_EQ(HitSteps(r), k.hitSteps);
    EXPECT_EQ(MarkStep(r), k.markStep);
    if (k.markStep >= 0) {
      // The age counts from step 1, the first qualifying step, through the hold to step 12. It is
      // longer than the event's length of 9 because it includes the steps after the peak.
      EXPECT_EQ(r[k.markStep].MarkedEventAge, 12);
    }
    // Counted and measured whether accepted or not.
    EXPECT_EQ(State().CallCount, 1);
    EXPECT_EQ(State().CallMaxSteps, 9);
    EXPECT_EQ(State().CallMinSteps, 9);
    EXPECT_EQ(State().CallSumSteps, 9);
    EXPECT_DOUBLE_EQ(State().CallSumSquares, 81.0);
    EXPECT_EQ(gLog.finished, 1);
    EXPECT_EQ(gLog.finishedAtStep, 12);
    EXPECT_EQ(State().EventAge1, 0);
    EXPECT_EQ(State().HoldSteps1, 0);
  }
}

TEST_F(Whistle, EventsShorterThanTheMinimumAreNotCounted) {
  State().RecordingOpen = 1;
  State().WtMinDurSteps = 3;
  State().WtMinDurTotalSteps = 12;  // len 9 is below the total minimum
  Hold(80, 10, 6);
  EXPECT_EQ(State().CallCount, 0);
  // Even an event that is not counted must be closed, or its age would carry over into the next
  // one.
  EXPECT_EQ(State().EventAge1, 0);

  SetUp();  // not recording: not counted either
  Hold(80, 10, 6);
  EXPECT_EQ(State().CallCount, 0);
}

TEST_F(Whistle, BatCallFilterSecondEventForSteadyPeaks) {
  gConfig.WhistleTracking[0] = 0;
  gConfig.WtBcf[0] = 1;
  // The first pair of limits demands a fall of at least one bin per step, so a steady peak with
  // change 0 fails it. The second pair, -3 to 2, accepts it. RunSteps1 staying at 0 shows that the
  // first criterion took no part in the hit.
  gConfig.WtMinChange[0] = -20;
  gConfig.WtMaxChange[0] = -1;
  gConfig.WtMinChange2[0] = -3;
  gConfig.WtMaxChange2[0] = 2;
  std::vector<DetectionResult> r = Hold(80, 10, 6);
  EXPECT_EQ(State().RunSteps1, 0);
  EXPECT_FALSE(HitSteps(r).empty());  // steady peak: second criterion only
  // The second run follows its own minimum WtMinDur2Steps = 3: step 0 is the jump, and steps 1 to
  // 4 bring the run to 4.
  EXPECT_EQ(r[4].Hit, WHISTLE_HIT);

  SetUp();
  gConfig.WhistleTracking[0] = 0;
  gConfig.WtBcf[0] = 1;
  gConfig.WtMinChange[0] = -20;
  gConfig.WtMaxChange[0] = -1;
  gConfig.WtMinChange2[0] = -3;
  gConfig.WtMaxChange2[0] = -2;  // neither criterion takes a steady peak
  EXPECT_TRUE(HitSteps(Hold(80, 10, 6)).empty());
}

TEST_F(Whistle, QualifyingCriteria) {
  struct Case {
    const char* what;
    int wtLevel, ratio, entropy;
    std::vector<std::pair<int, int16_t>> extraBins;  // added to the whistle at bin 80
    int16_t whistle;
    bool hit;
  } cases[] = {
      {"level: 2 x 1000 above 1500", 1, 0, 0, {}, 1000, true},
      {"level: 2 x 700 below 1500", 1, 0, 0, {}, 700, false},
      {"high/low: no low energy", 0, 1, 0, {}, 1000, true},
      {"high/low: no low energy, a high band below the ratio", 0, 1, 0, {}, 1, true},
      {"high/low: low band too strong", 0, 1, 0, {{10, 800}}, 1000, false},
      {"high/low: low band weak", 0, 1, 0, {{10, 300}}, 1000, true},
      {"entropy: tonal band", 0, 0, 1, {}, 1000, true},
      {"entropy: flat band", 0, 0, 1, {{0, 900}}, 1000, false},  // bin 0 = fill the band
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gConfig.WtLevel[0] = k.wtLevel;
    State().TriggerThreshold = 1500;
    gConfig.HiLowRatioEnable[0] = k.ratio;
    gConfig.HiLowRatio[0] = 2.0f;
    // Bins below 30 form the low part and the rest the high part. A low peak of 800 gives 1000 /
    // 800 = 1.25, below the ratio of 2; one of 300 gives 3.3 and passes. Without low energy there
    // is nothing to divide by, and even a high part of 1 passes.
    State().RatioCornerBin = 30;
    gConfig.EntropyEnable[0] = k.entropy;
    gConfig.EntropyLimit[0] = 0.5f;
    Spectrum s = PeakSpectrum(80, k.whistle);
    for (auto [bin, magnitude] : k.extraBins) {
      if (bin == 0)
        for (int b = State().LowerBin; b < State().UpperBin; ++b) s[b] = magnitude;
      else
        s[bin] = magnitude;
    }
    // Filling the band has overwritten the whistle in bin 80, so it is put back. With 900 in the
    // other bins the band stays nearly flat and its entropy ratio is close to 1.
    s[80] = k.whistle;
    int hits = 0;
    // Eight steps give a run of up to 7 after the initial jump, enough to exceed the minimum of 3
    // when the criterion holds.
    for (int i = 0; i < 8; ++i) hits += StepSpectrum(s).Hit == WHISTLE_HIT;
    EXPECT_EQ(hits > 0, k.hit);
  }
}

TEST_F(Whistle, CriterionHoldRunsDownByTheStepSamples) {
  // A criterion, once met, is loaded with WtMaxDur2Steps and loses N / Ov per step: it stays
  // met for max(1, ceil(WtMaxDur2Steps / (N / Ov))) steps counting the step that met it, then
  // the run breaks although the peak goes on.
  enum Criterion { LEVEL, ENTROPY, RATIO };
  struct Case {
    const char* what;
    Criterion criterion;
    int n, ov;
    int32_t hold;
    // For a hold of 300 and steps of 128, the four met steps leave a run of 3 and a full hold. The
    // unmet steps bring it to 172, 44 and -84: the first two still count as met, giving runs of 4
    // and 5, and the third breaks the run.
    std::vector<int> runs;  // RunSteps1 after each step that does not meet the criterion
  } cases[] = {
      {"level, hold below one step", LEVEL, 512, 4, 5, {0, 0, 0, 0}},
      {"level, hold of exactly two steps", LEVEL, 512, 4, 256, {4, 0, 0, 0}},
      {"level, hold of 2.3 steps", LEVEL, 512, 4, 300, {4, 5, 0, 0}},
      {"level, 32-sample steps", LEVEL, 256, 8, 100, {4, 5, 6, 0}},
      {"entropy, 2.3 steps", ENTROPY, 512, 4, 300, {4, 5, 0, 0}},
      {"entropy, hold below one step", ENTROPY, 256, 4, 40, {0, 0, 0, 0}},
      {"high/low ratio, 32-sample steps", RATIO, 256, 8, 100, {4, 5, 6, 0}},
      {"high/low ratio, 2.3 steps", RATIO, 512, 4, 300, {4, 5, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    // The spectra keep their 256 bins, which covers n / 2 for both lengths used here, and the band
    // with its peak at bin 80 also fits the 128 bins of the shorter one.
    gConfig.FftLength = static_cast<int16_t>(k.n);
    gConfig.Overlap = static_cast<int16_t>(k.ov);
    State().TriggerThreshold = 1500;
    State().WtMaxDur2Steps = k.hold;
    // Kept above the runs in this test so that no whistle hit occurs and the run length is the
    // only thing under test.
    State().WtMinDurSteps = 30;
    gConfig.EntropyLimit[0] = 0.5f;
    gConfig.HiLowRatio[0] = 2.0f;
    State().RatioCornerBin = 30;
    Spectrum met = PeakSpectrum(80, 1000);
    Spectrum unmet = met;
    switch (k.criterion) {
      case LEVEL:
        gConfig.WtLevel[0] = 1;
        unmet[80] = 500;  // 2 x 500 is below 1500
        break;
      case ENTROPY:
        gConfig.EntropyEnable[0] = 1;
        // The peak stays the largest bin, so tracking still follows it. The mean is 210 and the
        // root mean square 228, a ratio of 0.92, which is over the limit of 0.5.
        for (int b = 40; b < 120; ++b) unmet[b] = b == 80 ? 1000 : 200;  // flat band
        break;
      case RATIO:
        gConfig.HiLowRatioEnable[0] = 1;
        unmet[10] = 800;  // the low band is too strong
        break;
    }
    for (int i = 0; i < 4; ++i) StepSpectrum(met);
    ASSERT_EQ(State().RunSteps1, 3);
    std::vector<int> runs;
    for (size_t i = 0; i < k.runs.size(); ++i) {
      StepSpectrum(unmet);  // same peak, criterion not met
      runs.push_back(State().RunSteps1);
    }
    EXPECT_EQ(runs, k.runs);
    // A hold that has run out stays where it stopped (a night of unmet steps takes it nowhere).
    int32_t& hold = k.criterion == LEVEL ? State().LevelHold : k.criterion == ENTROPY ? State().EntropyHold
                                                                                    : State().RatioHold;
    const int32_t stopped = hold;
    EXPECT_LE(stopped, 0);
    // The countdown stops at the first value that is not positive, so the remainder is less than
    // one step below zero: 300 ends at -84, above -128. Staying there also keeps a long quiet
    // period from running the counter towards overflow.
    EXPECT_GT(stopped, -k.n / k.ov);
    for (int i = 0; i < 20; ++i) StepSpectrum(unmet);
    EXPECT_EQ(hold, stopped);
  }
}

TEST_F(Whistle, HighLowRatioCornerIsLimitedToTheSpectrum) {
  gConfig.HiLowRatioEnable[0] = 1;
  gConfig.HiLowRatio[0] = 2.0f;
  State().RatioCornerBin = 5000;  // beyond the spectrum: limited to N/2 - 1
  std::vector<DetectionResult> r = Hold(80, 8, 0);
  EXPECT_TRUE(HitSteps(r).empty());  // the whistle lies below the corner: no high part
}

TEST_F(Whistle, OverflowedMeasurementEndsTracking) {
  gCallMeasurements[0].StepCount = CALL_TRACE_MAX_STEPS;
  State().LastPeakBin = 80;
  // A run of 5 is already past the minimum, so a normal step at bin 80 would hit. The full trace
  // must end the tracking before that and must not count further.
  State().RunSteps1 = 5;
  State().EventAge1 = 5;
  State().HoldSteps1 = 4;
  DetectionResult r = StepSpectrum(PeakSpectrum(80, 1000));
  EXPECT_EQ(r.PeakBin, 0);
  EXPECT_EQ(State().RunSteps1, 0);
  EXPECT_EQ(r.Hit, 0);
  EXPECT_EQ(gCallMeasurements[0].StepCount, CALL_TRACE_MAX_STEPS);
}

TEST_F(Whistle, TraceReceivesThePeakOfEveryMeasuredStep) {
  int16_t frequency[CALL_TRACE_ENTRIES] = {};
  int16_t amplitude[CALL_TRACE_ENTRIES] = {};
  gCallMeasurements[0].FrequencyTrace = frequency;
  gCallMeasurements[0].AmplitudeTrace = amplitude;
  gCallSettingsFlags = 0x200000;
  // One bin below the first peak, so the first step already qualifies and starts the event. From
  // bin 0 it would be a jump, and the event would start one step later.
  State().LastPeakBin = 79;
  // Amplitudes are ten times the bin, so each trace entry can be recognised: 830 belongs to bin
  // 83.
  for (int bin : {80, 81, 82, 83}) StepSpectrum(PeakSpectrum(bin, static_cast<int16_t>(bin * 10)));
  // The event began in the first step; the step count grows from the second on.
  EXPECT_EQ(gCallMeasurements[0].StepCount, 3);
  EXPECT_EQ(frequency[1], 81);
  EXPECT_EQ(frequency[2], 82);
  EXPECT_EQ(frequency[3], 83);
  EXPECT_EQ(amplitude[3], 830);
  // The traces are local arrays, so the measurement must let go of them before the test returns.
  gCallMeasurements[0].FrequencyTrace = nullptr;
  gCallMeasurements[0].AmplitudeTrace = nullptr;
}

TEST_F(Whistle, RodentMonitoringRunsBothFamilies) {
  gConfig.WhistleTracking[0] = 0;
  // Whistle tracking is off for the channel, yet monitoring makes its step run; hits still come
  // from the level trigger.
  gUsvMonitoring = 1;
  std::vector<DetectionResult> r = Run(Join({Tone(40000, 0.3, Steps(16)), Silence(N)}), 4);
  EXPECT_EQ(CountHits(r, WHISTLE_HIT), 0);
  EXPECT_GT(CountHits(r, LEVEL_HIT), 0);
  EXPECT_EQ(Entry(), LEVEL_HIT);
  for (const DetectionResult& x : r) EXPECT_EQ(x.WhistleRan, 1);
  // The list is updated at the end of a block. The signal of 2560 samples gives 17 steps, so with
  // blocks of 4 there are 4 updates and the incomplete fifth block adds none.
  EXPECT_EQ(gLog.usvUpdates, static_cast<int>(r.size()) / 4);
}

TEST_F(Whistle, LabelSpanOfAnAcceptedEvent) {
  // pos = RecordingSteps - WtHoldSteps + k with k = block bytes / channels / sample bytes / N
  // / Ov (integer divisions), twice that for a file read as fast as processing goes.
  struct Case {
    const char* what;
    uint8_t type;
    uint8_t outType;
    int32_t bufferBytes;
    int assigned, bytesPerSample;
    int n, ov;
    // Divided in the order given above: 4096 bytes / 1 channel / 2 bytes = 2048 samples, / 512 =
    // 4, / 4 = 1. For two channels of 24 bits, 49152 / 2 / 3 = 8192, / 256 = 32, / 4 = 8.
    int32_t k;
  } cases[] = {
      {"sound card, 2048 samples", SOUND_CARD, 0, 4096, 1, 2, 512, 4, 1},
      {"file, no loop-back: two blocks", WAV_FILE, 0, 4096, 1, 2, 512, 4, 2},
      {"folder, no loop-back", WAV_FILE_FOLDER, 0, 4096, 1, 2, 512, 4, 2},
      {"file through the loop-back", WAV_FILE, PLAYBACK, 4096, 1, 2, 512, 4, 1},
      {"two channels of 24 bits, 256-point FFT", SOUND_CARD, 0, 2 * 3 * 8192, 2, 3, 256, 4, 8},
      {"divisions truncate in order", SOUND_CARD, 0, 2 * 3000, 1, 2, 512, 4, 1},  // 3000/512=5, 5/4=1
      {"block shorter than N", SOUND_CARD, 0, 2 * 400, 1, 2, 512, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DeviceState& d = gDeviceStates[0];
    d.DeviceType = c.type;
    d.BufferBytes = c.bufferBytes;
    d.AssignedCount = static_cast<int16_t>(c.assigned);
    d.ChannelCount = c.assigned;
    d.BytesPerSample = static_cast<uint8_t>(c.bytesPerSample);
    gConfig.OutType[0] = c.outType;
    gConfig.FftLength = static_cast<int16_t>(c.n);
    gConfig.Overlap = static_cast<int16_t>(c.ov);
    State().RecordingSteps = 100;
    const double stepSamples = c.n / c.ov;
    const double pos = 100 - 4 + c.k;
    double start = 0, end = 0;
    ASSERT_EQ(WhistleLabelSpan(0, 10, &start, &end), 1);
    // Half a frame is taken off to get from steps to the time in the signal. In the first row pos
    // is 97, so the end is (97 x 128 - 256) / 256000 = 0.0475 s and the start, 10 steps earlier,
    // 0.0425 s.
    EXPECT_DOUBLE_EQ(end, (pos * stepSamples - c.n / 2) / RATE);
    EXPECT_DOUBLE_EQ(start, ((pos - 10) * stepSamples - c.n / 2) / RATE);
  }
}

TEST_F(Whistle, BatCallPresetTakesCallsAndRejectsNoise) {
  // The monitoring bat-call preset at 256 kHz, with the run values of a monitoring start.
  struct Case {
    const char* what;
    Signal signal;
    bool hit;
  } cases[] = {
      {"FM call 70 to 25 kHz in 4 ms", Sweep(70000, -11.25e6, 0.1, 1024), true},
      {"CF call at 40 kHz, 10 ms", Tone(40000, 0.1, 2560), true},
      {"white noise", Noise(0.05, 2560), false},
      {"gust of low-frequency noise", Noise(0.3, 2560, 12), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    // The order is needed: the preset fills the configuration, the run values in the channel state
    // are derived from it and replace those of SetUp, and the tables are then built for the
    // preset's FFT length.
    ApplyBatCallTriggerPreset(&gConfig, BAT_PRESET_MONITORING);
    gConfig.Active[0] = 1;
    gConfig.DeviceSlot[0] = 0;
    SetChannelRunValues(true);
    BuildAnalysisTables();
    // Checks what the preset and the derivation produced before judging any signal, so a changed
    // setting fails here and not as a puzzling missing hit.
    ASSERT_EQ(gConfig.FftLength, 256);
    ASSERT_EQ(State().WtMinDurSteps, 4);
    ASSERT_EQ(State().RatioCornerBin, 15);
    std::vector<DetectionResult> r = Run(Join({Silence(512), k.signal, Silence(512)}));
    EXPECT_EQ(CountHits(r, WHISTLE_HIT) > 0, k.hit);
  }
}

// --- peak tracking and the level trigger's call measurement ----------------------------------

TEST_F(Detection, PeakTrackingFollowsTheBandAndEndsOnNoise) {
  gTrackFrequency = 1;
  gConfig.EntropyEnable[0] = 1;
  gConfig.EntropyLimit[0] = 0.5f;
  StepSpectrum(PeakSpectrum(70, 400));
  StepSpectrum(PeakSpectrum(90, 300));  // weaker: current bin moves, tracked peak stays
  EXPECT_EQ(gCurrentPeakBin[0], 90);
  EXPECT_EQ(gTrackedPeakBin[0], 70);
  EXPECT_EQ(gTrackedPeakLevel[0], 400);
  // The time is that of the second step although bin and level still belong to the first: a weaker
  // tonal step keeps the tracked peak and renews its time.
  EXPECT_EQ(gTrackedPeakTime[0], 1001);
  EXPECT_EQ(gPeakTrackingFlag[0], TRACKING_ON);

  Spectrum flat(BINS, 200);
  StepSpectrum(flat);  // noise-like: not tonal
  EXPECT_EQ(gTrackedPeakLevel[0], 0);
  EXPECT_EQ(gPeakTrackingFlag[0], TRACKING_ENDED);
}

TEST_F(Detection, LevelCallMeasurementEndsAfterTheHold) {
  gCallSettingsFlags = 0x200000;
  gConfig.EntropyEnable[0] = 1;
  gConfig.EntropyLimit[0] = 0.5f;
  // A step count above zero means a call is under way; without one there would be nothing to
  // evaluate when the hold runs out.
  gCallMeasurements[0].StepCount = 5;  // a call is being measured
  for (int i = 0; i < 3; ++i) StepSpectrum(PeakSpectrum(80, 1000));
  EXPECT_EQ(State().HoldSteps1, 4);
  Spectrum flat(BINS, 200);
  // One flat step more than the call needs: step 7 finds no hold left and must not evaluate the
  // call a second time.
  for (int i = 0; i < 5; ++i) StepSpectrum(flat);
  // Flat steps 3..5 count on during the hold; step 6 ends the call.
  EXPECT_EQ(gLog.evaluated, 1);
  EXPECT_EQ(gLog.evaluatedAtStep, 6);
  EXPECT_EQ(State().HoldSteps1, 0);
}

TEST_F(Detection, LevelCallStepsFollowTheEntropyGate) {
  // With entropy on, a tonal band makes a call step whether or not the level hits; with it
  // off only a level hit does (a gate that is always open would never end a call).
  struct Case {
    const char* what;
    int entropy;
    int16_t peak;       // whistle at bin 80; band level = peak x 2.443
    int16_t floor;      // the rest of the band
    // Steps count from the first one here, so five call steps give 5. Against the threshold of
    // 5000, a peak of 1000 reads 2443 and one of 3000 reads about 7329.
    int32_t stepCount;  // after five steps
    int32_t hit;
  } cases[] = {
      {"entropy on, tonal, below the threshold", 1, 1000, 0, 5, 0},
      {"entropy on, tonal, above the threshold", 1, 3000, 0, 5, LEVEL_HIT},
      {"entropy on, flat band, above the threshold", 1, 3000, 2500, 0, 0},
      // A band of zeros reads an entropy ratio of 0, below any limit, so the gate alone would
      // take digital silence for a call that never ends; a band without energy is not tonal.
      {"entropy on, silent band", 1, 0, 0, 0, 0},
      {"entropy off, tonal, below the threshold", 0, 1000, 0, 0, 0},
      {"entropy off, above the threshold", 0, 3000, 2500, 5, LEVEL_HIT},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gCallSettingsFlags = 0x200000;
    gConfig.EntropyEnable[0] = k.entropy;
    gConfig.EntropyLimit[0] = 0.5f;
    State().TriggerThreshold = 5000;
    Spectrum s = EmptySpectrum();
    for (int b = State().LowerBin; b < State().UpperBin; ++b) s[b] = k.floor;
    // Written after the floor, which would otherwise cover it. In the silent row it is 0 as well,
    // so the band stays without energy.
    s[80] = k.peak;
    DetectionResult r{};
    for (int i = 0; i < 5; ++i) r = StepSpectrum(s);
    EXPECT_EQ(gCallMeasurements[0].StepCount, k.stepCount);
    EXPECT_EQ(r.Hit, k.hit);
    // No step of these rows ends a call: it either continues to the last step or never began.
    EXPECT_EQ(gLog.evaluated, 0);
  }
}

// --- wind and rain rejection ------------------------------------------------------------------

TEST_F(Detection, WindAndRainBlockTheTrigger) {
  const int32_t holdSteps = RATE * 1 * OV / N;  // 1 s of steps
  struct Case {
    const char* what;
    Signal signal;
    bool blocked;
  } cases[] = {
      {"gust of low-frequency noise", Noise(0.3, Steps(100), 12), true},
      {"rain: broadband clicks", Clicks(N, 96, 0.9, Steps(100)), true},
      {"bird whistle as loud", Tone(5000, 0.3, Steps(100)), false},
      {"quiet noise below the wind level", Noise(0.005, Steps(100), 12), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    // Bins 1 to 19 after the conversion, so the whistle at 5 kHz, bin 10, lies inside the band. It
    // is as loud as the gust and escapes the block by being tonal, not by its frequency.
    SetBand(500, 10000);
    gConfig.RejectWind[0] = 1;
    gConfig.RwEntropy[0] = 0.5f;
    gConfig.RwDutyCycle[0] = 0.2f;
    gConfig.RwHoldTime[0] = 1.0f;
    State().WindThreshold = 200;
    // The share of one step in a time of 50 ms: 512 / (256000 x 0.05 x 4) = 0.01. The duty thus
    // builds up over many steps, and a single noisy one cannot pass the limit of 0.2.
    State().WindCoefficient = static_cast<double>(N) / (RATE * 0.05 * OV);
    Run(k.signal);
    if (k.blocked) {
      // The block is loaded with 2000 steps and counted down once in the same step, so 1999 also
      // shows that the last step of the signal renewed it.
      EXPECT_EQ(State().WindRainBlock, holdSteps - 1);
      EXPECT_GT(State().WindDuty, 0.2);
    } else {
      EXPECT_EQ(State().WindRainBlock, 0);
    }
  }
}

TEST_F(Detection, WindRainBlockRunsOutStepByStep) {
  SetBand(500, 10000);
  gConfig.RejectWind[0] = 1;
  gConfig.RwEntropy[0] = 0.5f;
  gConfig.RwDutyCycle[0] = 0.2f;
  State().WindThreshold = 200;
  State().WindCoefficient = 1.0;  // duty follows each step
  State().WindRainBlock = 3;
  // Silent steps keep the duty at 0 and never renew the block, so it loses one per step and stops
  // at 0 instead of going negative.
  for (int expected : {2, 1, 0, 0}) {
    StepSpectrum(EmptySpectrum());
    EXPECT_EQ(State().WindRainBlock, expected);
  }
}

TEST_F(Detection, WindRainHoldIsTheHoldTimeInSteps) {
  EXPECT_EQ(WindRainHoldSteps(256000, 1.0f, 512, 4), 2000);  // 0.5 ms steps
  // Fractions of a step are dropped: 48000 x 10 x 2 / 1024 = 937.5 gives 937.
  EXPECT_EQ(WindRainHoldSteps(48000, 10.0f, 1024, 2), 937);
  EXPECT_EQ(WindRainHoldSteps(48000, 0.0f, 1024, 2), 1);    // at least one step
}

}  // namespace
