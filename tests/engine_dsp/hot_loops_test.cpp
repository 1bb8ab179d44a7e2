// The per-sample loops of block processing give exactly what their plain per-sample forms
// (kept here as reference copies) give: level scans, frame extraction from the ring and the
// spectrum average, on random input and the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/block_processing.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "settings/configuration.h"

namespace {

// ---- Reference copies: one sample at a time, a branch per test. The first marked frame's
// address steps by the frame size and wraps at the ring's end, as the scan reports it. ----

int16_t ClampRef(double v) { return static_cast<int16_t>(v > 32767.0 ? 32767.0 : v); }

// Peak and envelope carry over between calls, while min, max and the mark counts start afresh.
// With count 0 the extremes stay at their starting values, min 32767 and max -32768, so neither
// the overload test nor the peak update reacts and the RMS is 0.
int ReferenceScan16(const int16_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, int32_t* marked,
                    uint8_t* anyMark, const ScanRingPosition* ring, uint8_t** firstMark, int invert,
                    double* envelope, int16_t* rms) {
  int32_t lo = 32767, hi = -32768;
  double sum = 0.0;
  int marks = 0;
  // The mark sits in the lowest bit of the sample. Without invert an even sample is marked, with
  // invert an odd one.
  int32_t markBit = invert ? 1 : 0;
  double smoothing = gEnvelopeSmoothing;
  double env = *envelope;
  for (int j = 0; j < count; ++j) {
    int32_t x = samples[j];
    double x2 = static_cast<double>(x) * x;
    // Zero smoothing skips the step, so the envelope leaves with exactly the value it came in
    // with.
    if (smoothing != 0.0) env += (x2 - env) * smoothing;
    if (x > hi) hi = x;
    if (x < lo) lo = x;
    sum += x2;
    if ((x & 1) == markBit) {
      // The address is written only while the caller's pointer is still null, so a mark found by
      // an earlier scan is kept.
      if (marks == 0 && firstMark && !*firstMark && ring) {
        // Offsets count bytes from the ring's start. For a scan starting at 4000 with 9-byte
        // frames in a 4005-byte ring, frame 1 gives 4009 and wraps to 4. A long scan can go round
        // several times, hence the loop rather than one subtraction.
        int64_t offset = (ring->Frame - ring->RingStart) + ring->FrameBytes * j;
        int64_t size = ring->RingEnd - ring->RingStart;
        while (offset >= size) offset -= size;
        *firstMark = ring->RingStart + offset;
      }
      ++marks;
    }
  }
  *envelope = env;
  *min = static_cast<int16_t>(lo);
  *max = static_cast<int16_t>(hi);
  *marked = marks > 5 || marks > count / 8 ? 1 : 0;
  *anyMark = marks > 0 ? 1 : 0;
  if (hi > *peak) *peak = hi;
  // Negated as a 32-bit value, so -32768 gives 32768 and the peak can exceed the largest positive
  // sample by one.
  if (-lo > *peak) *peak = -lo;
  // A frame made up of -32768 has an RMS of 32768, which does not fit in int16_t; ClampRef makes
  // it 32767.
  if (rms) *rms = count > 0 ? ClampRef(std::sqrt(sum / count)) : int16_t{0};
  return lo < -OVERLOAD_LIMIT || hi > OVERLOAD_LIMIT ? 1 : 0;
}

// Unsigned samples are centred on 128. Unlike the 16-bit scan, the envelope here follows the
// magnitude and not its square, and there are no marks.
int ReferenceScan8(const uint8_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, double* envelope,
                   int16_t* rms) {
  int32_t lo = 127, hi = -128;
  double sum = 0.0;
  double smoothing = gEnvelopeSmoothing;
  double env = *envelope;
  for (int j = 0; j < count; ++j) {
    int32_t x = static_cast<int32_t>(samples[j]) - 128;
    if (smoothing != 0.0) env += (std::abs(x) - env) * smoothing;
    if (x > hi) hi = x;
    if (x < lo) lo = x;
    sum += static_cast<double>(x) * x;
  }
  *envelope = env;
  // Scaling to 16-bit units waits until after the loop, so the envelope and the sum of squares
  // stay in 8-bit units.
  lo *= 256;
  hi *= 256;
  *min = static_cast<int16_t>(lo);
  *max = static_cast<int16_t>(hi);
  if (hi > *peak) *peak = hi;
  if (-lo > *peak) *peak = -lo;
  // The root is truncated before scaling, so the RMS is a multiple of 256 unless clamped. Samples
  // 127, 129, 1, 254 are -1, 1, -127, 126: the mean square is 8001.75, the root 89.45, and the
  // result 89 * 256 = 22784.
  if (rms) *rms = count > 0 ? ClampRef(std::trunc(std::sqrt(sum / count)) * 256.0) : int16_t{0};
  return lo < -OVERLOAD_LIMIT || hi > OVERLOAD_LIMIT ? 1 : 0;
}

// Copies one channel out of interleaved frames. One-byte samples go to frame8 and wider ones to
// frame16; the other buffer is left untouched.
void ReferenceExtract(const DeviceState& d, int64_t start, int fftLength, int16_t* frame16, uint8_t* frame8) {
  const int64_t size = d.RingEnd - d.RingStart;
  const int64_t stride = static_cast<int64_t>(d.BytesPerSample) * d.ChannelCount;
  const int bytes = d.BytesPerSample;
  int64_t at = start % size;
  // The remainder keeps the sign of start, so a negative start needs one ring size added to land
  // inside the ring.
  if (at < 0) at += size;
  for (int i = 0; i < fftLength; ++i) {
    const uint8_t* sample = d.RingStart + at;
    if (bytes == 1)
      frame8[i] = sample[0];
    else
      frame16[i] = ReadSample16(sample, bytes);
    at += stride;
    // One subtraction is enough because a stride is never longer than the ring. The ring must hold
    // whole frames, otherwise the position after a wrap would fall on another channel.
    if (at >= size) at -= size;
  }
}

struct AverageState {
  std::vector<float> Average, Peak;
  std::vector<uint64_t> PeakTime;
};

// The order matters: the average moves first, then the peak is raised, then it may decay. A peak
// set in this call carries the time nowMs, so with a hold of zero or more it cannot decay in the
// same call.
void ReferenceAverage(AverageState& a, float alpha, int bins, const int16_t* magnitudes, uint64_t nowMs,
                      float peakHoldTime) {
  bool decays = peakHoldTime >= 0.0f;
  double holdMs = static_cast<double>(peakHoldTime) * 1000.0;
  double now = static_cast<double>(nowMs);
  for (int i = 0; i < bins; ++i) {
    float m = magnitudes[i];
    a.Average[i] += (m - a.Average[i]) * alpha;
    // An equal magnitude also counts, which restarts the hold time without changing the peak.
    if (m >= a.Peak[i]) {
      a.Peak[i] = m;
      a.PeakTime[i] = nowMs;
    }
    // The hold must be strictly exceeded. Each decaying call takes off 15 percent of the peak
    // times alpha, so with alpha 0.5 a peak of 1000 drops to about 925.
    if (decays && static_cast<double>(a.PeakTime[i]) + holdMs < now) a.Peak[i] -= a.Peak[i] * 0.15f * alpha;
  }
}

// ---- Inputs ----

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

enum Pattern { RANDOM, ALL_EVEN, ALL_ODD, SOME_EVEN, FULL_SCALE, LOWEST, QUIET_NOISE };
// Indexed by Pattern, so the names must stay in the order of the enum.
const char* const PATTERN_NAMES[] = {"random", "all even", "all odd", "every 7th even", "full scale", "lowest",
                                     "quiet noise"};

std::vector<int16_t> Make16(Pattern p, int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int16_t> s(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    int32_t r = static_cast<int32_t>(random() & 0xFFFF) - 32768;
    switch (p) {
      case RANDOM: s[j] = static_cast<int16_t>(r); break;
      case ALL_EVEN: s[j] = static_cast<int16_t>(r & ~1); break;
      case ALL_ODD: s[j] = static_cast<int16_t>(r | 1); break;
      // Marks fall on samples 3, 10, 17 and so on, close to the limit of an eighth. Without
      // invert, 7 samples hold one mark and 1 > 7 / 8 = 0 reports marked; 8 samples also hold one,
      // but 1 > 1 fails.
      case SOME_EVEN: s[j] = static_cast<int16_t>(j % 7 == 3 ? r & ~1 : r | 1); break;
      case FULL_SCALE: s[j] = static_cast<int16_t>(j % 2 ? 32767 : -32768); break;
      case LOWEST: s[j] = -32768; break;
      // The remainder keeps its sign, so the values run from -4 to 4.
      case QUIET_NOISE: s[j] = static_cast<int16_t>(r % 5); break;
    }
  }
  return s;
}

// Includes the empty frame and lengths just below, at and above 8 and 64, so a scan that works in
// groups also has to handle leftover samples.
const int COUNTS[] = {0, 1, 2, 5, 7, 8, 63, 64, 65, 255, 1024, 4096};
const double SMOOTHINGS[] = {0.0, 10.0 / 500000.0, 0.37};

// gEnvelopeSmoothing is a global shared with other tests; the destructor puts it back however the
// test ends.
struct SavedSmoothing {
  double Saved = gEnvelopeSmoothing;
  ~SavedSmoothing() { gEnvelopeSmoothing = Saved; }
};

TEST(HotLoops, Scan16MatchesTheReferenceBitForBit) {
  SavedSmoothing saved;
  uint8_t ring[4096];
  uint32_t seed = 1;
  for (int p = RANDOM; p <= QUIET_NOISE; ++p)
    for (int count : COUNTS)
      for (int invert = 0; invert < 2; ++invert)
        for (double smoothing : SMOOTHINGS) {
          gEnvelopeSmoothing = smoothing;
          const std::vector<int16_t> s = Make16(static_cast<Pattern>(p), count, ++seed);
          // Frames of 3 x 24 bits starting near the ring's end, so that marks late in the scan wrap.
          const ScanRingPosition at{ring + 4000, 9, ring, ring + 4005};
          // Both sides start from the same odd values, so an output that one scan fails to write
          // shows up as a difference. Peak 4000 also checks that quiet input leaves a higher
          // earlier peak alone.
          struct Out {
            int16_t Min = 1, Max = 2, Rms = 3;
            int32_t Peak = 4000, Marked = 9;
            uint8_t Any = 9;
            uint8_t* First = nullptr;
            double Env = 1234.5;
            int Result = -1;
          } a, b;
          a.Result = ScanLevels16(s.data(), count, &a.Min, &a.Max, &a.Peak, &a.Marked, &a.Any, &at, &a.First, invert,
                                  &a.Env, &a.Rms);
          b.Result = ReferenceScan16(s.data(), count, &b.Min, &b.Max, &b.Peak, &b.Marked, &b.Any, &at, &b.First,
                                     invert, &b.Env, &b.Rms);
          const std::string where = std::string(PATTERN_NAMES[p]) + " count " + std::to_string(count) + " invert " +
                                    std::to_string(invert) + " smoothing " + std::to_string(smoothing);
          EXPECT_EQ(a.Result, b.Result) << where;
          EXPECT_EQ(a.Min, b.Min) << where;
          EXPECT_EQ(a.Max, b.Max) << where;
          EXPECT_EQ(a.Peak, b.Peak) << where;
          EXPECT_EQ(a.Rms, b.Rms) << where;
          EXPECT_EQ(a.Marked, b.Marked) << where;
          EXPECT_EQ(a.Any, b.Any) << where;
          EXPECT_EQ(a.First, b.First) << where;
          // Comparing bits catches a difference in the last place, and 0.0 against -0.0, which a
          // plain compare would let pass.
          EXPECT_TRUE(SameBits(a.Env, b.Env)) << where << ": " << a.Env << " vs " << b.Env;
        }
}

TEST(HotLoops, Scan8MatchesTheReferenceBitForBit) {
  SavedSmoothing saved;
  const std::vector<uint8_t> fixed[] = {{0, 255, 0, 255, 0}, {128, 128, 128}, {0}, {255}, {127, 129, 1, 254}};
  std::vector<std::vector<uint8_t>> inputs(std::begin(fixed), std::end(fixed));
  std::mt19937 random(7);
  for (int count : COUNTS) {
    std::vector<uint8_t> s(static_cast<size_t>(count));
    for (uint8_t& v : s) v = static_cast<uint8_t>(random());
    inputs.push_back(s);
  }
  for (const std::vector<uint8_t>& s : inputs)
    for (double smoothing : SMOOTHINGS) {
      gEnvelopeSmoothing = smoothing;
      int16_t minA = 1, maxA = 2, rmsA = 3, minB = 1, maxB = 2, rmsB = 3;
      int32_t peakA = 100, peakB = 100;
      double envA = 7.25, envB = 7.25;
      const int count = static_cast<int>(s.size());
      int ra = ScanLevels8(s.data(), count, &minA, &maxA, &peakA, &envA, &rmsA);
      int rb = ReferenceScan8(s.data(), count, &minB, &maxB, &peakB, &envB, &rmsB);
      const std::string where = "count " + std::to_string(count) + " smoothing " + std::to_string(smoothing);
      EXPECT_EQ(ra, rb) << where;
      EXPECT_EQ(minA, minB) << where;
      EXPECT_EQ(maxA, maxB) << where;
      EXPECT_EQ(peakA, peakB) << where;
      EXPECT_EQ(rmsA, rmsB) << where;
      EXPECT_TRUE(SameBits(envA, envB)) << where;
    }
}

TEST(HotLoops, FrameExtractionMatchesTheReferenceForEveryWidthAndWrap) {
  struct Case {
    int Bytes, Channels, RingFrames, FftLength;
  };
  const Case cases[] = {
      {1, 1, 100, 64}, {1, 3, 70, 64},   {2, 1, 64, 64},   {2, 3, 97, 64},   {2, 8, 300, 256},
      {3, 1, 65, 64},  {3, 5, 130, 128}, {4, 2, 64, 64},   {4, 7, 200, 128}, {2, 2, 4096, 4096},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    const int frameBytes = c.Bytes * c.Channels;
    std::vector<uint8_t> ring(static_cast<size_t>(c.RingFrames) * frameBytes);
    for (uint8_t& v : ring) v = static_cast<uint8_t>(random());
    DeviceState d{};
    d.RingStart = ring.data();
    d.RingEnd = ring.data() + ring.size();
    d.RingBytes = static_cast<int32_t>(ring.size());
    d.BytesPerSample = static_cast<uint8_t>(c.Bytes);
    d.ChannelCount = c.Channels;
    // Frames from the ring's start, from its middle, and from a few frames before its end (the
    // frame wraps), for every input; starts outside 0 .. size - 1 wrap first.
    const int64_t size = static_cast<int64_t>(ring.size());
    // In frames, not bytes. The last two lie outside the ring: in a ring of 100 frames, 102 wraps
    // to 2 and -5 to 95.
    const int64_t firstFrames[] = {0, c.RingFrames / 2, c.RingFrames - 3, c.RingFrames - 1, c.RingFrames + 2, -5};
    for (int64_t first : firstFrames)
      for (int input = 0; input < c.Channels; ++input) {
        // For 2-byte samples, 3 channels and 97 frames the ring is 582 bytes. Frame 94, input 1
        // starts at 94 * 6 + 2 = 566; three strides on, 584 wraps to 2, again input 1.
        const int64_t start = first * frameBytes + input * c.Bytes;
        // Both buffers are compared whole, so writing to the one that does not belong to the
        // sample width is noticed through the fill value.
        std::vector<int16_t> a16(c.FftLength, 0x5555), b16(c.FftLength, 0x5555);
        std::vector<uint8_t> a8(c.FftLength, 0x55), b8(c.FftLength, 0x55);
        ExtractChannelFrame(d, start, c.FftLength, a16.data(), a8.data());
        ReferenceExtract(d, start, c.FftLength, b16.data(), b8.data());
        const std::string where = std::to_string(c.Bytes) + " bytes, " + std::to_string(c.Channels) +
                                  " channels, frame " + std::to_string(first) + ", input " + std::to_string(input) +
                                  ", ring " + std::to_string(size);
        EXPECT_EQ(a16, b16) << where;
        EXPECT_EQ(a8, b8) << where;
      }
  }
}

TEST(HotLoops, SpectrumAverageMatchesTheReferenceBitForBit) {
  const int16_t savedLength = gConfig.FftLength;
  const float savedHold = gConfig.PeakHoldTime;
  const uint8_t savedSlot = gConfig.DeviceSlot[5];
  const int32_t savedRate = gConfig.SampleRate[0];
  struct Case {
    int FftLength;
    float PeakHoldTime;  // negative: peaks never decay
    uint64_t StartMs, StepMs;
  };
  const Case cases[] = {
      {64, 1.0f, 1000, 250},          {256, -1.0f, 5000, 3},   {256, 0.0f, 0, 1},
      {1024, 0.3f, 1u << 31, 77},     {4096, 2.5f, 100, 1000}, {128, 1e30f, 10, 10},
      {512, 0.75f, 1ull << 55, 4096},  // ticks past 2^53: the double compare rounds
      {256, 0.5f, (1ull << 32) - 700, 97},  // ticks across 2^32: the high halves decide
  };
  std::mt19937 random(3);
  for (const Case& c : cases) {
    gConfig.FftLength = static_cast<int16_t>(c.FftLength);
    gConfig.PeakHoldTime = c.PeakHoldTime;
    gConfig.DeviceSlot[5] = 0;
    gConfig.SampleRate[0] = 384000;
    ASSERT_EQ(AllocateSpectrumAverage(5), 1);
    SpectrumAverage& a = gSpectrumAverages[5];
    const int bins = c.FftLength / 2;
    // Starts from zero in every bin, so the results agree only if the newly allocated average
    // starts at zero as well.
    AverageState ref{std::vector<float>(bins), std::vector<float>(bins), std::vector<uint64_t>(bins)};
    std::vector<int16_t> m(bins);
    uint64_t now = c.StartMs;
    int16_t previous = 0;
    for (int call = 0; call < 40; ++call) {
      // Loud calls first, then quieter ones: peaks are set, held and then decay.
      const int loudness = call < 10 ? 30000 : 3000;
      for (int16_t& v : m) v = static_cast<int16_t>(random() % loudness);
      // On call 1 this repeats the value that set the peak on call 0, so in the first case the
      // peak time moves from 1000 to 1250 while the peak stays.
      if (call % 5 == 1) m[1] = previous;  // equal to a peak it set: the peak time moves on
      previous = m[1];
      UpdateSpectrumAverageAt(5, m.data(), now);
      // Alpha comes from the allocated state, so this compares the update only and not how the
      // coefficient is derived.
      ReferenceAverage(ref, a.Coefficient, bins, m.data(), now, c.PeakHoldTime);
      ASSERT_EQ(std::memcmp(a.Average, ref.Average.data(), bins * sizeof(float)), 0) << c.FftLength << " " << call;
      ASSERT_EQ(std::memcmp(a.Peak, ref.Peak.data(), bins * sizeof(float)), 0) << c.FftLength << " " << call;
      ASSERT_EQ(std::memcmp(a.PeakTime, ref.PeakTime.data(), bins * sizeof(uint64_t)), 0)
          << c.FftLength << " " << call;
      // Steps of one, two and three times StepMs take turns. In the last case the time passes 2^32
      // at call 5.
      now += c.StepMs * static_cast<uint64_t>(1 + call % 3);
    }
    FreeSpectrumAverage(5);
  }
  gConfig.FftLength = savedLength;
  gConfig.PeakHoldTime = savedHold;
  gConfig.DeviceSlot[5] = savedSlot;
  gConfig.SampleRate[0] = savedRate;
}


// ---- Band values and the peak bin of detection: the float sums in bin order, the first
// largest bin by a compare per bin. ----

BandValues ReferenceBand(const int16_t* spectrum, int lo, int hi) {
  BandValues v{};
  // The band excludes hi. An empty or reversed band returns all zeros and avoids dividing by zero.
  if (hi <= lo) return v;
  float sum = 0.0f, squares = 0.0f;
  int32_t maximum = 0;
  for (int b = lo; b < hi; ++b) {
    float m = spectrum[b];
    if (spectrum[b] > maximum) maximum = spectrum[b];
    sum += m;
    // A float holds every whole number only up to 2^24 = 16777216. The square of 4199 is already
    // larger, so the sums round and adding in another order could change the last bits.
    squares += m * m;
  }
  float count = static_cast<float>(hi - lo);
  v.Maximum = maximum;
  v.Mean = sum / count;
  v.Power = squares / count;
  float root = std::sqrt(v.Power);
  // Mean over root mean square: 1 for a flat band, lower the more uneven it is. Bins 3 and 4 give
  // 3.5 / sqrt(12.5), about 0.99.
  v.EntropyRatio = root > 0.0f ? v.Mean / root : 0.0f;
  return v;
}

// Here last is included. The strict compare keeps the lowest of equal bins, and when no bin is
// above zero the result is bin 0 with magnitude 0, even if first is greater than 0.
int ReferencePeakBin(const int16_t* spectrum, int first, int last, int32_t* magnitude) {
  int peak = 0;
  int32_t best = 0;
  for (int b = first; b <= last; ++b)
    if (spectrum[b] > best) {
      best = spectrum[b];
      peak = b;
    }
  *magnitude = best;
  return peak;
}

TEST(HotLoops, BandValuesAndPeakBinMatchTheReferenceBitForBit) {
  // Magnitude ranges: within the exact integer range, across it part way through the band,
  // far beyond it, with negative bins (not from the transform, but accepted), silence, and
  // ties of the largest bin.
  enum Kind { QUIET, LOUD, LOUD_TAIL, FULL, NEGATIVES, SILENT, TIES, ONE_BIG_BIN };
  struct Case {
    Kind Shape;
    int Lo, Hi;
  };
  const Case cases[] = {
      {QUIET, 0, 2048},  {QUIET, 3, 19},    {QUIET, 40, 41},    {QUIET, 5, 5},     {QUIET, 7, 3},
      {LOUD, 16, 85},    {LOUD, 0, 128},    {LOUD_TAIL, 1, 1024}, {LOUD_TAIL, 2, 200}, {FULL, 0, 2048},
      {FULL, 9, 40},     {NEGATIVES, 0, 64}, {SILENT, 0, 512},  {TIES, 4, 260},    {ONE_BIG_BIN, 0, 2048},
      {ONE_BIG_BIN, 31, 48},
  };
  std::mt19937 random(17);
  std::vector<int16_t> spectrum(2048);
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      for (int b = 0; b < 2048; ++b) {
        uint32_t r = random();
        int32_t v = 0;
        switch (c.Shape) {
          case QUIET: v = static_cast<int32_t>(r % 300); break;
          case LOUD: v = static_cast<int32_t>(r % 4200); break;
          case LOUD_TAIL: v = b < c.Lo + 150 ? static_cast<int32_t>(r % 200) : static_cast<int32_t>(r % 32767); break;
          case FULL: v = static_cast<int32_t>(r % 32767); break;
          case NEGATIVES: v = static_cast<int32_t>(r % 600) - (b == 37 ? 700 : 0); break;
          case SILENT: v = 0; break;
          case TIES: v = b % 50 == 7 ? 999 : static_cast<int32_t>(r % 999); break;
          // The big bin moves from 40 to 59 over the rounds. In the band 31 to 48 it lies inside
          // for rounds 0 to 7 and beyond the end afterwards, so reading one bin too far shows at
          // round 8.
          case ONE_BIG_BIN: v = b == 40 + round ? 32766 : static_cast<int32_t>(r % 3); break;
        }
        spectrum[b] = static_cast<int16_t>(v);
      }
      BandValues got = MeasureBand(spectrum.data(), c.Lo, c.Hi);
      BandValues want = ReferenceBand(spectrum.data(), c.Lo, c.Hi);
      ASSERT_EQ(got.Maximum, want.Maximum) << c.Shape << " " << c.Lo << ".." << c.Hi;
      ASSERT_EQ(std::memcmp(&got.Mean, &want.Mean, sizeof(float)), 0) << c.Shape << " " << c.Lo << ".." << c.Hi;
      ASSERT_EQ(std::memcmp(&got.Power, &want.Power, sizeof(float)), 0) << c.Shape << " " << c.Lo << ".." << c.Hi;
      ASSERT_EQ(std::memcmp(&got.EntropyRatio, &want.EntropyRatio, sizeof(float)), 0)
          << c.Shape << " " << c.Lo << ".." << c.Hi;
      // The different starting values make an unwritten magnitude fail the comparison.
      int32_t gotMagnitude = -1, wantMagnitude = -2;
      // FindPeakBin takes an inclusive end, MeasureBand an exclusive one. The band 7 to 3 becomes
      // 7 to 2, which must yield bin 0 and magnitude 0.
      const int last = c.Hi - 1;
      ASSERT_EQ(FindPeakBin(spectrum.data(), c.Lo, last, &gotMagnitude),
                ReferencePeakBin(spectrum.data(), c.Lo, last, &wantMagnitude))
          << c.Shape << " " << c.Lo << ".." << last;
      ASSERT_EQ(gotMagnitude, wantMagnitude);
    }
  }
}

}  // namespace
