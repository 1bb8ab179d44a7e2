/*
 * Turns a frame of samples into level figures handed back through the caller's pointers, and
 * digital-input edges into labels on open recordings. The 16-bit scan gathers extremes, marks and
 * squares in one helper, with SSE2 where it is available, while the envelopes run in loops of
 * their own because each step depends on the one before. The label half compares the current and
 * previous tables in gTriggerFlags, so it has to run while the two still differ for a change.
 * Between the two edges of an interval, gDiLabelStarts keeps the sample counts at which it began.
 */
#include "engine/levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdio>

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/labels.h"
#include "settings/trigger_flags.h"
#include "settings/field_records.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"

double gEnvelopeSmoothing = 0.0;
int32_t gDiLabelStarts[8][CHANNEL_COUNT];

namespace {

constexpr int TRIGGER_SOURCE_TABLE = 152;   // current states in gTriggerFlags
constexpr int TRIGGER_PREVIOUS_TABLE = 80;  // previous states
constexpr int ANY_CHANNEL_ENTRY = 8;
constexpr int DIGITAL_INPUT_ENTRY = 34;  // digital input n is entry 34 + n

// Only the upper end needs a limit, as the callers pass roots, which cannot be negative. A frame
// of nothing but -32768 has an RMS of 32768, which becomes 32767 here.
int16_t ClampToInt16(double v) { return static_cast<int16_t>(v > 32767.0 ? 32767.0 : v); }

bool IsOverloaded(int32_t min, int32_t max) { return min < -OVERLOAD_LIMIT || max > OVERLOAD_LIMIT; }

// Seconds of a channel's SamplesWritten-style count in its recording; < 0 when the channel's
// device has no known rate.
double RecordingSeconds(int channel, int32_t samples) {
  const ChannelState& state = gChannelStates[channel];
  double count = samples;
  // A multichannel file counts the samples of its interleaved channels together, so the count is
  // divided by the device's channels first: 96000 samples of 2 channels at 48000 per second are 1
  // second, not 2.
  if (gMultichannelFile && state.DeviceIndex < DEVICE_STATE_COUNT) {
    int16_t assigned = gDeviceStates[state.DeviceIndex].AssignedCount;
    if (assigned > 0) count /= assigned;
  }
  uint8_t slot = gConfig.DeviceSlot[channel];
  if (slot >= SLOT_COUNT) return -1.0;
  // ActualSampleRate is preferred; SampleRate stands in while it is zero or negative. With neither
  // positive the caller gets -1 instead of a division by zero.
  int32_t rate = gConfig.ActualSampleRate[slot] > 0 ? gConfig.ActualSampleRate[slot] : gConfig.SampleRate[slot];
  if (rate <= 0) return -1.0;
  return count / rate;
}

// Stores the position for every channel, recording or not; which of them get a label is decided at
// the closing edge in AddInputLabel.
void NoteIntervalStart(int input) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) gDiLabelStarts[input][c] = gChannelStates[c].SamplesWritten;
}

void AddInputLabel(int input, bool interval) {
  char text[8];
  // The number appears only when all eight inputs are watched. "DI7" and its NUL fit well within
  // the 8 bytes.
  if (gDiLabels.di >= 8)
    std::snprintf(text, sizeof text, "DI%d", input);
  else
    std::snprintf(text, sizeof text, "DI");
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] || !gChannelStates[c].RecordingOpen) continue;
    double t = RecordingSeconds(c, gChannelStates[c].SamplesWritten);
    if (t < 0.0) continue;
    if (interval) {
      // The start goes through the same slot, rate and divisor as t, so once t has passed the
      // check above, the start has a known rate too.
      double start = RecordingSeconds(c, gDiLabelStarts[input][c]);
      AddChannelLabel(c, start, t, text, 12);
    } else {
      AddChannelLabel(c, t, -1.0, text, 5);
    }
  }
  // After this a closing edge that comes without a noted opening gives a section from second 0.
  if (interval)
    for (int c = 0; c < CHANNEL_COUNT; ++c) gDiLabelStarts[input][c] = 0;
}

// An input that holds its level matches neither edge and adds nothing. Input 3 reads entry 152 +
// 34 + 3 = 189 for now and 80 + 34 + 3 = 117 for before. Event types 0 and 1 give point labels at
// the falling or rising edge, types 2 and 3 sections over the high or low phase.
void HandleDigitalInputChange(int input) {
  int32_t cur = gTriggerFlags[TRIGGER_SOURCE_TABLE + DIGITAL_INPUT_ENTRY + input];
  int32_t prev = gTriggerFlags[TRIGGER_PREVIOUS_TABLE + DIGITAL_INPUT_ENTRY + input];
  bool fell = cur == 0 && prev != 0;
  bool rose = cur != 0 && prev == 0;
  switch (gDiLabels.eventtype) {
    case 0:
      if (fell) AddInputLabel(input, false);
      break;
    case 1:
      if (rose) AddInputLabel(input, false);
      break;
    case 2:
      // At most one of the two edges is true in a call, so the opening and the closing edge come
      // from different calls and gDiLabelStarts carries the position across.
      if (rose) NoteIntervalStart(input);
      if (fell) AddInputLabel(input, true);
      break;
    case 3:
      if (fell) NoteIntervalStart(input);
      if (rose) AddInputLabel(input, true);
      break;
    default:
      break;
  }
}

}  // namespace

namespace {

// The frames a scan covers are at most FFT_MAX_LENGTH samples; up to 2^23 samples every
// partial sum of squares (at most 2^30 each) is a whole number below 2^53, so an integer sum
// in any order, converted at the end, equals the double sum taken sample by sample.
constexpr int EXACT_SUM_SAMPLES = 1 << 23;

// The envelope recursion, in the same arithmetic and order whatever the loop around it.
double FollowPowerEnvelope(const int16_t* samples, int count, double smoothing, double env) {
  for (int j = 0; j < count; ++j) {
    double x2 = static_cast<double>(samples[j]) * samples[j];
    // Moves env towards the new square by the fraction smoothing: from 0 with smoothing 0.001, a
    // sample of 100 gives 10 and a second one 10 + 9990 x 0.001 = 19.99.
    env += (x2 - env) * smoothing;
  }
  return env;
}

double FollowMagnitudeEnvelope(const uint8_t* samples, int count, double smoothing, double env) {
  for (int j = 0; j < count; ++j) {
    int32_t x = static_cast<int32_t>(samples[j]) - 128;
    env += (std::abs(x) - env) * smoothing;
  }
  return env;
}

// Serves counts above EXACT_SUM_SAMPLES, where a double sum may round and the result then depends
// on the order of the additions.
double SumOfSquaresInOrder(const int16_t* samples, int count) {
  double sum = 0.0;
  for (int j = 0; j < count; ++j) sum += static_cast<double>(samples[j]) * samples[j];
  return sum;
}

struct Stats16 {
  int32_t Lo, Hi;
  int32_t Marks;  // samples whose lowest bit is not unmarkedBit
  double Sum;     // of the squares
};

// With count 0 the extremes stay at 32767 and -32768, which cannot beat a real sample; ScanStats16
// relies on this when its tail is empty.
Stats16 ScanStats16Plain(const int16_t* samples, int count, int16_t unmarkedBit) {
  int16_t lo = 32767, hi = -32768;
  for (int j = 0; j < count; ++j) {
    lo = std::min(lo, samples[j]);
    hi = std::max(hi, samples[j]);
  }
  int32_t marks = 0;
  for (int j = 0; j < count; ++j) marks += (samples[j] ^ unmarkedBit) & 1;
  uint64_t sum = 0;
  for (int j = 0; j < count; ++j) sum += static_cast<uint32_t>(static_cast<int32_t>(samples[j]) * samples[j]);
  return {lo, hi, marks, static_cast<double>(sum)};
}

#if defined(__SSE2__)
// Eight samples a step: 16-bit minimum and maximum, 16-bit mark counts per lane (at most
// count / 8 each), and pairs of squares summed by madd (at most 2^31: exact as unsigned).
Stats16 ScanStats16(const int16_t* samples, int count, int16_t unmarkedBit) {
  // A mark lane is 16 bits wide and gains at most 1 per step, so 65535 steps of 8 samples are the
  // most that cannot wrap. Longer input takes the plain path.
  if (count > 8 * 65535) return ScanStats16Plain(samples, count, unmarkedBit);
  const __m128i flip = _mm_set1_epi16(unmarkedBit), one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
  __m128i lo = _mm_set1_epi16(32767), hi = _mm_set1_epi16(-32768), marks = zero, sum = zero;
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + j));
    lo = _mm_min_epi16(lo, v);
    hi = _mm_max_epi16(hi, v);
    marks = _mm_add_epi16(marks, _mm_and_si128(_mm_xor_si128(v, flip), one));
    const __m128i squares = _mm_madd_epi16(v, v);
    // Two squares of -32768 add up to 2^31, which a signed 32-bit lane would show as negative.
    // Unpacking with zero widens the pairs to 64 bits as unsigned values.
    sum = _mm_add_epi64(sum, _mm_add_epi64(_mm_unpacklo_epi32(squares, zero), _mm_unpackhi_epi32(squares, zero)));
  }
  alignas(16) int16_t los[8], his[8];
  alignas(16) uint16_t counts[8];
  alignas(16) uint64_t sums[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(his), hi);
  _mm_store_si128(reinterpret_cast<__m128i*>(counts), marks);
  _mm_store_si128(reinterpret_cast<__m128i*>(sums), sum);
  // Takes the 0 to 7 samples after the last full step; the eight lanes are then folded into its
  // result.
  Stats16 tail = ScanStats16Plain(samples + j, count - j, unmarkedBit);
  int32_t lowest = tail.Lo, highest = tail.Hi, marked = tail.Marks;
  for (int k = 0; k < 8; ++k) {
    lowest = std::min<int32_t>(lowest, los[k]);
    highest = std::max<int32_t>(highest, his[k]);
    marked += counts[k];
  }
  return {lowest, highest, marked, static_cast<double>(sums[0] + sums[1]) + tail.Sum};
}
#else
Stats16 ScanStats16(const int16_t* samples, int count, int16_t unmarkedBit) {
  return ScanStats16Plain(samples, count, unmarkedBit);
}
#endif

// N is fixed at compile time so that the inner loop has a constant length, and the envelopes live
// in local copies until the end. The frame pointer only moves forward and does not wrap, so the
// frames must lie in one contiguous stretch.
template <int N>
void FollowPowerEnvelopesOf(const uint8_t* frame, int64_t frameBytes, const int* topOffsets, int count,
                            double smoothing, double* const* envelopes) {
  double env[N];
  int top[N];
  for (int k = 0; k < N; ++k) {
    env[k] = *envelopes[k];
    top[k] = topOffsets[k];
  }
  for (int j = 0; j < count; ++j, frame += frameBytes)
    for (int k = 0; k < N; ++k) {
      const int16_t x = static_cast<int16_t>(static_cast<uint16_t>(frame[top[k]] | (frame[top[k] + 1] << 8)));
      const double x2 = static_cast<double>(x) * x;
      env[k] += (x2 - env[k]) * smoothing;
    }
  for (int k = 0; k < N; ++k) *envelopes[k] = env[k];
}

// In a ring of 1000 bytes with the scan starting at offset 960 and frames of 8 bytes, j = 10 gives
// 960 + 80 = 1040, which wraps to offset 40.
uint8_t* FrameAddress(const ScanRingPosition& ring, int j) {
  const int64_t size = ring.RingEnd - ring.RingStart;
  int64_t offset = (ring.Frame - ring.RingStart) + ring.FrameBytes * j;
  if (size > 0 && offset >= size) offset %= size;
  return ring.RingStart + offset;
}

}  // namespace

int ScanLevels16(const int16_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, int32_t* marked,
                 uint8_t* anyMark, const ScanRingPosition* ring, uint8_t** firstMark, int invert,
                 double* envelope, int16_t* rms) {
  // A sample is marked when its lowest bit equals markBit: (x ^ unmarkedBit) & 1 counts it.
  const int32_t markBit = invert ? 1 : 0;
  // Without invert the unmarked bit is 1, so a sample of 6 gives (6 ^ 1) & 1 = 1 and counts as
  // marked, while 7 gives 0.
  Stats16 stats = ScanStats16(samples, count, static_cast<int16_t>(markBit ^ 1));
  if (count > EXACT_SUM_SAMPLES) stats.Sum = SumOfSquaresInOrder(samples, count);
  const int32_t lo = stats.Lo, hi = stats.Hi, marks = stats.Marks;
  const double sum = stats.Sum;
  if (envelope && gEnvelopeSmoothing != 0.0)
    *envelope = FollowPowerEnvelope(samples, count, gEnvelopeSmoothing, *envelope);
  // An address found by an earlier call is kept, so the caller must null *firstMark to search
  // anew. The search loop needs no bound because marks > 0 proves that a marked sample exists.
  if (marks > 0 && ring && firstMark && !*firstMark) {
    int j = 0;
    while ((samples[j] & 1) != markBit) ++j;
    *firstMark = FrameAddress(*ring, j);
  }
  *min = static_cast<int16_t>(lo);
  *max = static_cast<int16_t>(hi);
  *marked = marks > 5 || marks > count / 8 ? 1 : 0;
  *anyMark = marks > 0 ? 1 : 0;
  // The comparison is done in 32 bits because the negation of -32768 is 32768, which an int16_t
  // cannot hold. The peak only rises here; resetting it is up to the caller.
  if (hi > *peak) *peak = hi;
  if (-lo > *peak) *peak = -lo;
  if (rms) *rms = count > 0 ? ClampToInt16(std::sqrt(sum / count)) : int16_t{0};
  return IsOverloaded(lo, hi) ? 1 : 0;
}

void FollowPowerEnvelopes(const uint8_t* frame, int64_t frameBytes, const int* topOffsets, int channels, int count,
                          double smoothing, double* const* envelopes) {
  // Picks the loop compiled for this channel count; a count outside 1 to 8 leaves the envelopes
  // untouched.
  switch (channels) {
    case 1: FollowPowerEnvelopesOf<1>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 2: FollowPowerEnvelopesOf<2>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 3: FollowPowerEnvelopesOf<3>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 4: FollowPowerEnvelopesOf<4>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 5: FollowPowerEnvelopesOf<5>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 6: FollowPowerEnvelopesOf<6>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 7: FollowPowerEnvelopesOf<7>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    case 8: FollowPowerEnvelopesOf<8>(frame, frameBytes, topOffsets, count, smoothing, envelopes); break;
    default: break;
  }
}

int ScanLevels8(const uint8_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, double* envelope,
                int16_t* rms) {
  int32_t lo = 127, hi = -128;
  int64_t sum = 0;  // exact: at most 128^2 per sample
  for (int j = 0; j < count; ++j) {
    const int32_t x = static_cast<int32_t>(samples[j]) - 128;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    sum += x * x;
  }
  if (gEnvelopeSmoothing != 0.0)
    *envelope = FollowMagnitudeEnvelope(samples, count, gEnvelopeSmoothing, *envelope);
  // Scaled only after the sum and the envelope, which stay in 8-bit units. Bytes 0 and 255 become
  // -32768 and 32512; since 125 x 256 is exactly the limit of 32000, overload begins at bytes 2
  // and 254.
  lo *= 256;
  hi *= 256;
  *min = static_cast<int16_t>(lo);
  *max = static_cast<int16_t>(hi);
  if (hi > *peak) *peak = hi;
  if (-lo > *peak) *peak = -lo;
  // The root is cut to a whole 8-bit step before scaling: a mean square of 50 gives 7.07, then 7,
  // then 1792. A full-scale 128 would give 32768 and is capped.
  if (rms) *rms = count > 0 ? ClampToInt16(std::trunc(std::sqrt(static_cast<double>(sum) / count)) * 256.0) : int16_t{0};
  return IsOverloaded(lo, hi) ? 1 : 0;
}

float LevelToDbfs(int32_t level) {
  // The substitute keeps the logarithm finite: level 0 gives about -150.3 dB, level 16384 about
  // -6.02 dB.
  double v = level != 0 ? static_cast<double>(level) : 0.001;
  return static_cast<float>(20.0 * std::log10(v / 32768.0));
}

void SortFloatsAscending(float* values, int count) {
  // After round j, values[j] is the smallest of what was left. The work grows with the square of
  // count, so this suits short lists.
  for (int j = 0; j < count; ++j)
    for (int i = j + 1; i < count; ++i)
      if (values[j] > values[i]) {
        float t = values[j];
        values[j] = values[i];
        values[i] = t;
      }
}

void MergeChannelTriggerFlags() {
  // Built afresh from 0 on each call, so the merged entry falls back to 0 once no channel has a
  // flag set.
  int32_t merged = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) merged |= gTriggerFlags[TRIGGER_SOURCE_TABLE + c];
  gTriggerFlags[TRIGGER_SOURCE_TABLE + ANY_CHANNEL_ENTRY] = merged;
}

void AddDigitalInputLabels() {
  // A setting of 0 to 7 watches that one input, 8 or more watches all eight, and a negative one
  // adds no labels.
  if (gDiLabels.di >= 0 && gDiLabels.di < 8) {
    HandleDigitalInputChange(gDiLabels.di);
    return;
  }
  if (gDiLabels.di >= 8)
    for (int n = 0; n < 8; ++n) HandleDigitalInputChange(n);
}
