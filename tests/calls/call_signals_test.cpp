// Synthetic calls with known parameters through our FFT, the level scan and the channel's
// detection into the call measurement and its row.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/detection.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "tests/calls/call_fixture.h"

namespace {

using namespace CallFlags;
using Signal = std::vector<int16_t>;
// Synthesises calls, cuts them into overlapping frames and passes every frame through the FFT, the
// level scan and DetectChannelStep, as running input would be. The detection reports a finished
// call through two hooks, Evaluate and Finish, which store the record and its cells in gEvaluated.
// A test first calls UseSignalRate, then builds the signal, calls Run and compares gEvaluated with
// the known parameters. The order matters, because the signal builders turn seconds into samples
// with the current rate. The tolerances come from the frame length, the hop and the bin width.
constexpr double PI = 3.14159265358979323846;
constexpr int N = 256;
constexpr int OV = 4;
constexpr int HOP = N / OV;

struct Evaluated {
  // A copy of the record as it was at evaluation. Its trace pointers still lead to the channel's
  // buffers, which later calls overwrite.
  CallMeasurement m;
  std::vector<std::string> cells;
};
std::vector<Evaluated> gEvaluated;
CallRow gRow;

void Evaluate(int channel) {
  int newGroup = 0;
  // No row means that the call was held back or dropped, so nothing is stored and the running call
  // is not cleared here.
  if (!PrepareEvaluatedCallRow(channel, &gRow, &newGroup)) return;
  // The copy has to come before ClearRunningCall, and the texts are copied as well because gRow is
  // used again for the next call.
  Evaluated e{gCallMeasurements[channel], {}};
  for (int i = 0; i < gRow.Count; ++i) e.cells.emplace_back(gRow.Cells[i]);
  gEvaluated.push_back(e);
  ClearRunningCall(channel);
}
void Finish(int channel) {
  // The replay works out the values from the trace first, so that the row built by Evaluate
  // already shows them.
  ReplayCallMeasurement(channel);
  Evaluate(channel);
}

// The value is limited before the conversion, because a rounded result outside 16 bits would not
// survive the cast: 40000 becomes 32767.
int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v)))); }

// A piece of a call: frequency linear from f0 to f1 over seconds; phase-continuous.
struct Piece {
  double f0, f1, seconds;
};

class CallSignals : public CallTest {
 protected:
  // Can run several times in one test, once per rate. It resets the channel, the counters, the
  // phase and the stored results but leaves signal_ alone, so the tests clear that themselves.
  void UseSignalRate(int rate) {
    rate_ = rate;
    UseRate(rate, N, OV);
    gConfig.Enlarge = 1;
    gConfig.WindowType = WINDOW_HANN;
    gConfig.FreqRange[0] = 1;
    DeviceState& d = gDeviceStates[0];
    d.DeviceType = SOUND_CARD;
    d.BytesPerSample = 2;
    d.ChannelCount = 1;
    d.AssignedCount = 1;
    d.StepBytes = HOP * 2;
    d.BufferBytes = 16 * HOP * 2;
    ChannelState& s = gChannelStates[0];
    // Zeroing comes before the fields below are set, so no detection state of the previous rate is
    // carried over.
    std::memset(&s, 0, sizeof s);
    ResetCallCounters();
    CallReset(0);
    phase_ = 0.0;
    // The search band in bins: 15000 / 976.5625 gives bin 15 at 250 kHz, and 15000 / 750 gives bin
    // 20 at 192 kHz.
    s.LowerBin = static_cast<int32_t>(15000.0 / BinHz());
    // At 192 kHz half the rate is 96000 Hz, so the band ends at 94000 Hz (bin 125); at 250 kHz the
    // 110000 Hz apply (bin 112).
    s.UpperBin = static_cast<int32_t>(std::fmin(110000.0, rate / 2.0 - 2000.0) / BinHz());
    s.TriggerThreshold = 500;
    s.WtHoldSteps = 4;
    s.WtMinDurSteps = s.WtMinDur2Steps = 1;
    s.WtMaxDurSteps = s.WtMaxDur2Steps = 1000;
    s.CallMinSteps = 10000000;
    // These flags fix the cell order the tests index: 0 is the call number, 1 the group and 2 the
    // interval.
    gCallSettings.Flags = MEASUREMENTS_ON | GROUPS | INTERVAL | DURATION | MIN_FREQ | MAX_FREQ | START_FREQ |
                          END_FREQ | BEST_FREQ;
    gCallSettings.GroupTime = 0.3f;
    BuildSineTable(gFftTwiddles, N);
    BuildFftWindowTable(N, 1, WINDOW_HANN);
    gPlatformHooks.EvaluateCall = Evaluate;
    gPlatformHooks.FinishCallMeasurement = Finish;
    // The list is global and would otherwise keep the calls of the previous rate or test.
    gEvaluated.clear();
  }
  double BinHz() const { return static_cast<double>(rate_) / N; }
  double StepSeconds() const { return static_cast<double>(HOP) / rate_; }

  void Silence(double seconds) { signal_.resize(signal_.size() + static_cast<size_t>(seconds * rate_), 0); }
  // Appends a call; returns the sample where it begins.
  size_t Call(std::initializer_list<Piece> pieces, double amplitude = 0.5) {
    const size_t begin = signal_.size();
    for (const Piece& p : pieces) {
      const int samples = static_cast<int>(p.seconds * rate_);
      for (int i = 0; i < samples; ++i) {
        // The last sample stays just short of f1, and the next piece begins there. An 80 to 30 kHz
        // sweep over 750 samples moves about 67 Hz per sample.
        const double hz = p.f0 + (p.f1 - p.f0) * i / samples;
        signal_.push_back(Clip(amplitude * 32767.0 * std::sin(phase_)));
        // Adding up the phase keeps the wave free of jumps where pieces meet; a jump would spread
        // energy over the whole band like a click.
        phase_ += 2.0 * PI * hz / rate_;
      }
    }
    return begin;
  }
  void Clicks(int count, double period) {
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int c = 0; c < count; ++c) {
      // 25 samples at 250 kHz and 19 at 192 kHz, much shorter than one frame.
      const int click = static_cast<int>(0.0001 * rate_);
      for (int i = 0; i < click; ++i) signal_.push_back(Clip(0.8 * 32767.0 * u(random)));
      Silence(period);
    }
  }
  void Tone(double hz, double seconds) { Call({{hz, hz, seconds}}, 0.8); }

  // Every step of the signal as block processing cuts it.
  void Run() {
    const float gain = 1.26f / GetWindowGain(gConfig.WindowType) * 0.1f;
    int16_t spectrum[FFT_MAX_LENGTH / 2];
    // Frames advance by 64 samples, and the last one must fit completely. The silence after a call
    // therefore supplies the steps in which the detection can see it end.
    for (size_t start = 0; start + N <= signal_.size(); start += HOP) {
      const int16_t* frame = signal_.data() + start;
      RealFftMagnitudes(N, frame, spectrum, gFftWindowTable, gFftTwiddles, 32767, gain);
      int16_t min = 0, max = 0, rms = 0;
      int32_t peak = 0, marked = 0;
      uint8_t anyMark = 0;
      // The level scan covers only the middle 64 samples of the frame, 96 to 159, so successive
      // steps cover the signal without gap or overlap.
      double envelope = 0.0;
      ScanLevels16(frame + N / 2 - HOP / 2, HOP, &min, &max, &peak, &marked, &anyMark, nullptr, nullptr, 0,
                   &envelope, &rms);
      DetectionStep step{};
      step.Spectrum = spectrum;
      step.FrameMin = min;
      step.FrameMax = max;
      step.FrameRms = rms;
      step.Frame = frame;
      // Positions name the first sample of a frame; ExpectTimes adds half a frame to get to its
      // centre.
      step.StartSample = start;
      step.StepBytes = HOP * 2;
      step.TimeNow = 1000;
      DetectChannelStep(0, step);
    }
  }

  // The frames that see a call of length L starting at sample b are those with
  // start in (b - N, b + L); their centres span the call widened by half a frame at each
  // end, and the level threshold takes some of those edge frames away.
  void ExpectTimes(const Evaluated& e, size_t begin, double seconds) {
    const double firstCentre = (static_cast<double>(e.m.StartPosition) + N / 2.0) / rate_;
    const double start = static_cast<double>(begin) / rate_;
    const double halfFrame = N / 2.0 / rate_;
    // At 250 kHz this allows 0.512 + 0.256 = 0.768 ms.
    EXPECT_LE(std::fabs(firstCentre - start), halfFrame + StepSeconds()) << "start";
    // Both ends can be widened or cut, so the allowance is 1.024 + 0.256 = 1.28 ms at 250 kHz.
    EXPECT_LE(std::fabs(e.m.StepCount * StepSeconds() - seconds), 2 * halfFrame + StepSeconds()) << "duration";
  }
  void ExpectFrequency(int bin, double hz, double slackHz, const char* what) {
    EXPECT_LE(std::fabs(bin * BinHz() - hz), BinHz() + slackHz) << what << " " << bin * BinHz();
  }

  int rate_ = 250000;
  double phase_ = 0.0;
  Signal signal_;
};

struct RateCase {
  int rate;
};
// Bins are 976.5625 Hz and 750 Hz wide, steps 0.256 ms and 0.333 ms long, so a result that assumes
// one rate fails at the other.
const RateCase RATES[] = {{250000}, {192000}};

TEST_F(CallSignals, FmSweepFrom80To30KHzOver3Ms) {
  for (const RateCase& r : RATES) {
    SCOPED_TRACE(r.rate);
    signal_.clear();
    UseSignalRate(r.rate);
    Silence(0.005);
    const size_t begin = Call({{80000, 30000, 0.003}});
    Silence(0.01);
    Run();
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(gEvaluated.size(), 1u);
    const Evaluated& e = gEvaluated[0];
    ExpectTimes(e, begin, 0.003);
    // A frame spans 1 ms of the sweep (about 17 kHz): the extremes lie within one step of
    // sweep (HOP samples) plus one bin of the sweep's ends.
    const double sweepPerStep = 50000.0 / 0.003 * StepSeconds();
    ExpectFrequency(e.m.MaxFrequencyBin, 80000, sweepPerStep, "max");
    ExpectFrequency(e.m.MinFrequencyBin, 30000, sweepPerStep, "min");
    ExpectFrequency(e.m.StartFrequencyBin, 80000, sweepPerStep, "start");
    ExpectFrequency(e.m.EndFrequencyBin, 30000, sweepPerStep, "end");
    // The sweep falls throughout, so its highest bin belongs to the very first step.
    EXPECT_EQ(e.m.MaxFrequencyStep, 0);
    EXPECT_GT(e.m.MinFrequencyStep, e.m.MaxFrequencyStep);
    EXPECT_EQ(e.cells[0], "1");
    EXPECT_EQ(e.cells[1], "0");  // group
    EXPECT_EQ(e.cells[2], "");   // the first call has no interval
  }
}

TEST_F(CallSignals, ConstantFrequencyCallWithFmEnds) {
  for (const RateCase& r : RATES) {
    SCOPED_TRACE(r.rate);
    signal_.clear();
    UseSignalRate(r.rate);
    Silence(0.005);
    const size_t begin = Call({{35000, 40000, 0.001}, {40000, 40000, 0.020}, {40000, 25000, 0.002}});
    Silence(0.01);
    Run();
    ASSERT_EQ(gEvaluated.size(), 1u);
    const Evaluated& e = gEvaluated[0];
    ExpectTimes(e, begin, 0.023);
    // The loudest step lies in the constant part.
    ExpectFrequency(e.m.PeakFrequencyBin, 40000, 0.0, "best");
    ExpectFrequency(e.m.MaxFrequencyBin, 40000, 0.0, "max");
    // The closing sweep drops 15 kHz in 2 ms, which is 1920 Hz per step at 250 kHz.
    ExpectFrequency(e.m.MinFrequencyBin, 25000, 15000.0 / 0.002 * StepSeconds(), "min");
    const double peakTime = e.m.PeakStep * StepSeconds();
    // The constant part lasts from 1 ms to 21 ms after the start, with one step of slack on either
    // side.
    EXPECT_GT(peakTime, 0.001 - StepSeconds());
    EXPECT_LT(peakTime, 0.021 + StepSeconds());
  }
}

TEST_F(CallSignals, TrainsGiveIntervalsAndGroups) {
  for (const RateCase& r : RATES) {
    SCOPED_TRACE(r.rate);
    signal_.clear();
    UseSignalRate(r.rate);
    std::vector<size_t> starts;
    Silence(0.005);
    for (int train = 0; train < 2; ++train) {
      for (int i = 0; i < 4; ++i) {
        starts.push_back(signal_.size());
        Call({{80000, 30000, 0.003}});
        // 3 ms of call and 97 ms of silence put the starts 0.1 s apart, well inside the group time
        // of 0.3 s.
        Silence(0.097);
      }
      // The gap between the last start of one train and the first of the next becomes 0.6 s, which
      // opens group 1 and leaves its first interval cell empty.
      Silence(0.5);
    }
    Run();
    ASSERT_EQ(gEvaluated.size(), starts.size());
    const std::vector<std::string> groups = {"0", "0", "0", "0", "1", "1", "1", "1"};
    for (size_t i = 0; i < starts.size(); ++i) {
      SCOPED_TRACE(i);
      const Evaluated& e = gEvaluated[i];
      EXPECT_EQ(e.cells[0], std::to_string(i + 1));
      EXPECT_EQ(e.cells[1], groups[i]);
      if (i == 0 || i == 4) {
        EXPECT_EQ(e.cells[2], "") << "first call and a new group have no interval";
        continue;
      }
      // Same-shaped calls: the measured interval is the true one within one step.
      const double truth = static_cast<double>(starts[i] - starts[i - 1]) / rate_;
      EXPECT_NEAR(std::stod(e.cells[2]), truth, StepSeconds() + 0.0005);  // "%.3f" s
      EXPECT_NEAR(e.m.Interval, static_cast<double>(starts[i] - starts[i - 1]), HOP);
    }
  }
}

TEST_F(CallSignals, ClicksAndALowToneGiveNoCalls) {
  for (const RateCase& r : RATES) {
    SCOPED_TRACE(r.rate);
    signal_.clear();
    UseSignalRate(r.rate);
    // At 250 kHz this limit lies between 5 steps (1.28 ms) and 6 steps (1.536 ms). A click reaches
    // at most 5 frames, the sweep about 15.
    gCallSettings.MinCallDuration = 0.0015f;  // a click lasts 0.1 ms, its frames about 1 ms
    Silence(0.005);
    Clicks(10, 0.02);
    // 5000 Hz falls into bin 5, while the band starts at bin 15 or 20 depending on the rate.
    Tone(5000, 0.1);  // below the band
    Silence(0.01);
    const size_t begin = Call({{80000, 30000, 0.003}});
    Silence(0.01);
    Run();
    ASSERT_EQ(gEvaluated.size(), 1u) << "only the bat call";
    ExpectTimes(gEvaluated[0], begin, 0.003);
    // The clicks used up no call numbers, so the sweep is still number 1.
    EXPECT_EQ(gEvaluated[0].cells[0], "1");
  }
}

TEST_F(CallSignals, TrackedCallsAreReplayedFromTheirTrace) {
  for (const RateCase& r : RATES) {
    SCOPED_TRACE(r.rate);
    signal_.clear();
    UseSignalRate(r.rate);
    // Switches the channel to tracking, whose finished calls arrive through Finish and its replay.
    // It is set after UseSignalRate, which does not touch this setting.
    gConfig.WhistleTracking[0] = 1;
    gConfig.WtMaxChange[0] = 40;
    gCallSettings.Flags |= CURVATURE;
    Silence(0.005);
    const size_t begin = Call({{40000, 40000, 0.020}});
    Silence(0.01);
    Run();
    ASSERT_EQ(gEvaluated.size(), 1u);
    const Evaluated& e = gEvaluated[0];
    ExpectTimes(e, begin, 0.020);
    ExpectFrequency(e.m.MinFrequencyBin, 40000, 0.0, "min");
    ExpectFrequency(e.m.MaxFrequencyBin, 40000, 0.0, "max");
    // A constant tone lies on its own straight line. 40000 Hz is bin 40.96, so rounding between
    // neighbouring bins can shift the mean by one bin at most.
    EXPECT_LE(std::fabs(e.m.Curvature), 1.0f);
  }
}

TEST_F(CallSignals, ACallLongerThanTheTracesIsCutAtTheirEnd) {
  UseSignalRate(250000);
  gConfig.WhistleTracking[0] = 1;
  gConfig.WtMaxChange[0] = 40;
  gCallSettings.Flags |= TRACE | CURVATURE | MIN_SLOPE | MAX_SLOPE;
  gCallSettings.TraceMaxEntries = CALL_TRACE_MAX_STEPS;
  Silence(0.005);
  // 500 steps more than the buffers hold, given in seconds because the builder counts in seconds.
  Call({{40000, 40000, (CALL_TRACE_ENTRIES + 500) * StepSeconds()}});
  Silence(0.01);
  Run();
  // The tracked path ends the structure at the trace's end; what follows is a new call.
  ASSERT_GE(gEvaluated.size(), 1u);
  const Evaluated& e = gEvaluated[0];
  EXPECT_LE(e.m.StepCount, CALL_TRACE_MAX_STEPS);
  // The hold may cost some steps at the cut: 2 x 4 = 8 below the limit are accepted.
  EXPECT_GE(e.m.StepCount, CALL_TRACE_MAX_STEPS - 2 * gChannelStates[0].WtHoldSteps);
  ExpectFrequency(e.m.MinFrequencyBin, 40000, 0.0, "min");
  ExpectFrequency(e.m.MaxFrequencyBin, 40000, 0.0, "max");
}

}  // namespace
