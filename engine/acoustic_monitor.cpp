/*
 * Turns blocks of a device ring into 16-bit sound at an output rate, for one channel at a time.
 * PlanAcousticMonitor works out the numbers and PrepareMonitorRun puts them into a MonitorRun. For
 * each block TrackMonitorRatio, MixHeterodyneBlock and ProduceMonitorSamples then run in that
 * order, and the run carries phase, filter history and offsets on to the next block. The ring is
 * first thinned by the decimation, then a table of fractional-delay filters fits the result to the
 * output rate. The runs share that table, so it must be loaded before the first block.
 */
#include "engine/acoustic_monitor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/fir_design.h"

// Zero until LoadInterpolationTable has run; until then ProduceMonitorSamples gives nothing but
// zeros.
int16_t gInterpolationTable[INTERPOLATION_PHASES][INTERPOLATION_TAPS];

namespace {

constexpr int LARGEST_DECIMATION = 1 << 16;
constexpr float RATIO_STEP = 0.0002f;
constexpr int GAIN_LIMIT = 32000;
constexpr int OUTPUT_BASE_RATE = 11025;
constexpr int OUTPUT_TOP_RATE = 44100;
bool gInterpolationTableLoaded = false;

// Smallest power of two d for which rate / d is at most limit.
int SmallestDecimation(int rate, int64_t limit) {
  // The division drops the remainder: rate 250000 with limit 100000 tries 250000, 125000 and 62500
  // and gives 4. At LARGEST_DECIMATION the search ends even if the limit is not met.
  int d = 1;
  while (rate / d > limit && d < LARGEST_DECIMATION) d *= 2;
  return d;
}

int SmallestPowerOfTwoNotBelow(int value) {
  int p = 1;
  while (p < value) p *= 2;
  return p;
}

// The share of the gap to the current magnitude that the envelope closes per input frame: rate
// 250000 and time constant 0.001 give 1 / 250 = 0.004. A zero, negative or NaN time constant gives
// 1, so the envelope follows without any hold.
float ReleaseCoefficient(int rate, float timeConstant) {
  if (!(timeConstant > 0.0f)) return 1.0f;
  const double k = 1.0 / (static_cast<double>(rate) * timeConstant);
  return static_cast<float>(std::min(k, 1.0));
}

inline int64_t Wrap(int64_t at, int64_t size) {
  // The remainder keeps the sign of at, so an offset before the ring's start comes out negative
  // and needs one size added.
  at %= size;
  return at < 0 ? at + size : at;
}

inline int16_t ReadInt16(const uint8_t* ring, int64_t size, int64_t at) {
  // The high byte of a sample in the ring's last byte lies at the ring's start. The offset itself
  // must already be within the ring.
  const int64_t next = at + 1 < size ? at + 1 : 0;
  return static_cast<int16_t>(ring[at] | ring[next] << 8);
}

inline void WriteInt16(uint8_t* ring, int64_t size, int64_t at, int16_t value) {
  const int64_t next = at + 1 < size ? at + 1 : 0;
  ring[at] = static_cast<uint8_t>(value & 0xFF);
  ring[next] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The channel's sample at ring offset at, on the 16-bit scale.
inline int ReadMonitorSample(const MonitorBlock& block, int64_t at) {
  // One-byte samples are unsigned around 128: 128 gives 0 and 255 gives 32512. For 3 and 4 bytes
  // the caller has already moved the offset to the two highest bytes.
  if (block.BytesPerSample == 1) return (block.Ring[at] - 128) * 256;
  return ReadInt16(block.Ring, block.RingBytes, at);
}

// The envelope and the frequency divider follow one input sample.
inline void FollowEnvelope(MonitorRun& run, int sample) {
  const float a = static_cast<float>(std::abs(sample));
  // A rise is taken over at once, which makes the next line add nothing; a fall closes only part
  // of the gap. With coefficient 0.004, an envelope of 1000 and a sample of 0 give 996.
  if (a > run.Envelope) run.Envelope = a;
  run.Envelope += (a - run.Envelope) * run.Plan.ReleaseCoefficient;
}

inline void FollowDivider(MonitorRun& run, int sample) {
  // Counts rising zero crossings and flips the polarity after half the decimation. With decimation
  // 10 it flips every 5 crossings, so a full output cycle takes 10 input cycles and a 40 kHz tone
  // sounds at 4 kHz.
  if (run.PreviousSample < 0 && sample >= 0 && ++run.DividerCount >= std::max(1, run.Plan.Decimation / 2)) {
    run.DividerCount = 0;
    run.Polarity = !run.Polarity;
  }
  run.PreviousSample = static_cast<int16_t>(sample);
}

inline int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

}  // namespace

MonitorPlan PlanAcousticMonitor(const MonitorEntry& entry, const MonitorInput& input) {
  MonitorPlan plan{};
  int mode = entry.Mode > MONITOR_DIVISION ? static_cast<int>(MONITOR_OFF) : entry.Mode;
  const int rate = input.Rate;
  const int frameBytes = input.ChannelCount * input.BytesPerSample;
  // These limits keep the later divisions valid: a rate of at least 100 gives the oscillator one
  // value or more, and a block of at least one frame makes the frames per block nonzero.
  if (rate < 100 || input.ChannelCount <= 0 || input.BytesPerSample < 1 || input.BytesPerSample > 4 ||
      input.BufferBytes < frameBytes || input.RingBytes < input.BufferBytes)
    mode = MONITOR_OFF;
  // The heterodyne mix needs 16-bit samples and the second ring behind the device ring.
  if (mode == MONITOR_HETERODYNE &&
      (input.SampleFormat != 1 || input.BytesPerSample != 2 || !input.MixingRing))
    mode = MONITOR_OFF;
  plan.Mode = mode;
  if (mode == MONITOR_OFF) return plan;

  int d = 1;
  switch (mode) {
    case MONITOR_ONE_TO_ONE:
      d = SmallestDecimation(rate, 100000);
      break;
    case MONITOR_BROADBAND:
      d = entry.Decimation >= 1 ? std::min(entry.Decimation, LARGEST_DECIMATION)
                                : SmallestDecimation(rate, OUTPUT_BASE_RATE);
      break;
    case MONITOR_ENVELOPE:
      d = SmallestDecimation(rate, 22050);
      plan.ReleaseCoefficient = ReleaseCoefficient(rate, entry.TimeConstant);
      break;
    case MONITOR_DIVISION:
      // Kept even, so that half of it, the crossings per polarity flip in FollowDivider, is
      // exactly the ratio set.
      d = 2 * std::clamp(entry.HalfDivisionRatio, 1, LARGEST_DECIMATION / 2);
      plan.ReleaseCoefficient = ReleaseCoefficient(rate, entry.TimeConstant);
      break;
    case MONITOR_HETERODYNE: {
      const int64_t bandwidth = std::clamp(entry.Bandwidth, 1, 1000);
      const int p = SmallestDecimation(rate, 2200 * bandwidth);
      // Half the decimation that would meet the limit, so the decimated rate stays above 2.2 times
      // the bandwidth in kHz. Rate 250000 and bandwidth 5 give p = 32, d = 16 and a decimated rate
      // of 15625.
      d = std::max(1, p / 2);
      plan.LowPassTaps = 16 * d > 16 ? std::min(SmallestPowerOfTwoNotBelow(16 * d), MONITOR_MAX_LOW_PASS_TAPS) : 16;
      // The bandwidth in bins of rate / taps: 5 kHz with 256 taps at 250000 is 5.12, cut to 5.
      plan.CutoffBin = static_cast<int>(bandwidth * plan.LowPassTaps * 1000 / rate);
      plan.OscillatorLength = rate / 100;
      plan.OscillatorFrequency = MakeSineTone(entry.CenterFrequency, rate, nullptr, plan.OscillatorLength);
      break;
    }
  }
  plan.Decimation = d;

  const double decimatedRate = static_cast<double>(rate) / d;
  // Doubling from the base gives 11025, 22050 or 44100; beyond that the decimated rate itself is
  // used. At 15625 values per second r becomes 22050.
  int r = mode == MONITOR_ONE_TO_ONE ? rate / d : OUTPUT_BASE_RATE;
  while (r < decimatedRate) r *= 2;
  if (r > OUTPUT_TOP_RATE) r = static_cast<int>(decimatedRate);
  plan.OutputRate = r;
  plan.NominalRatio = static_cast<float>(static_cast<double>(rate) / (static_cast<double>(r) * d));

  plan.OutputChannels = entry.OutputChannel == 1 || entry.OutputChannel == 2 ? 2 : 1;
  const int f = input.BufferBytes / frameBytes;
  plan.FramesPerBlock = f;
  // A ratio times d below 1 (output faster than input) would divide by zero: count then.
  const int framesPerValue = static_cast<int>(plan.NominalRatio * d);
  // Whole input frames per output value: rate 250000 and r 11025 give 22, so 4096 frames make 186
  // values.
  int s = framesPerValue >= 1 ? f / framesPerValue
                              : static_cast<int>(std::ceil(f / (static_cast<double>(plan.NominalRatio) * d)));
  s *= plan.OutputChannels;
  plan.SamplesPerBlock = s;
  // Room for the most a block can give while the ratio stays within 10 % of nominal: one step
  // more than the block holds, each with its most outputs.
  const int64_t steps = (f + d - 1) / d + 1;
  // The 1.1 matches the drift TrackMonitorRatio allows. With 4096 frames, d = 32 and ratio 0.7086
  // there are 129 steps of at most 3 values, so 387 values or 774 bytes, rounded up to 776.
  const int64_t perStep = static_cast<int64_t>(1.1 / plan.NominalRatio) + 2;
  const int64_t most = steps * perStep * plan.OutputChannels;
  int64_t bytes = std::max<int64_t>(static_cast<int64_t>(2.5 * s), 2 * most);
  plan.BufferBytes = static_cast<int>(std::min<int64_t>((bytes + 3) / 4 * 4, 1 << 26));

  // The delay in whole frames, no further back than the ring still holds.
  const double delay = entry.Delay > 0.0f ? static_cast<double>(entry.Delay) : 0.0;
  int64_t delayBytes = static_cast<int64_t>(std::min(rate * delay * frameBytes, 9.0e15)) - 4 * static_cast<int64_t>(f);
  // Two blocks stay out of reach of the delay, and so does the low-pass length, because the
  // heterodyne read starts that many frames earlier. A negative result ends as no delay.
  const int64_t room = input.RingBytes - 2 * static_cast<int64_t>(input.BufferBytes) -
                       static_cast<int64_t>(plan.LowPassTaps) * frameBytes;
  delayBytes = std::min(delayBytes, room);
  if (delayBytes < 0) delayBytes = 0;
  // Cut to whole frames, or the read position would land on another channel's sample.
  plan.DelayBytes = delayBytes / frameBytes * frameBytes;
  return plan;
}

int PrepareMonitorRun(MonitorRun& run, const MonitorPlan& plan, const MonitorEntry& entry, int rate) {
  // Clears history, phase and envelope of an earlier start. The rate must be the one the plan was
  // made with, or the oscillator gets another tone than the plan records.
  run = MonitorRun{};
  run.Plan = plan;
  run.OutputChannel = entry.OutputChannel <= 2 ? entry.OutputChannel : 0;
  run.DigitalGain = entry.DigitalGain <= 7 ? entry.DigitalGain : 7;
  run.Ratio = plan.NominalRatio;
  if (plan.Mode == MONITOR_HETERODYNE) {
    run.LowPass.assign(plan.LowPassTaps, 0);
    DesignFirFilter(0, nullptr, plan.LowPassTaps, plan.CutoffBin, 1, run.LowPass.data());
    run.Oscillator.assign(std::max(1, plan.OscillatorLength), 0);
    MakeSineTone(entry.CenterFrequency, rate, run.Oscillator.data(), plan.OscillatorLength);
  }
  return plan.Mode;
}

void TrackMonitorRatio(MonitorRun& run, int queued) {
  // A longer queue raises the ratio, which yields fewer output values per block and lets the queue
  // shrink. Six queued buffers add 0.0004 per call, and the changes add up over the blocks.
  run.Ratio += static_cast<float>(queued - MONITOR_QUEUE_TARGET) * RATIO_STEP;
  const float drift = run.Plan.NominalRatio / run.Ratio;
  // Written as a negated range so that a NaN also falls back to the nominal ratio.
  if (!(drift <= 1.1f && drift >= 0.9f)) run.Ratio = run.Plan.NominalRatio;
}

void MixHeterodyneBlock(MonitorRun& run, const MonitorBlock& block) {
  if (run.Plan.Mode != MONITOR_HETERODYNE || !block.MixedRing || run.Oscillator.empty() ||
      block.BytesPerSample != 2 || block.FrameBytes <= 0 || block.RingBytes <= 0)
    return;
  const int frames = block.BufferBytes / block.FrameBytes;
  const int length = static_cast<int>(run.Oscillator.size());
  int64_t at = Wrap(block.BlockOffset + block.ChannelOffset, block.RingBytes);
  // Goes on where the last block stopped, so the oscillator's phase has no jump at the block
  // border.
  int position = run.OscillatorPosition < length ? run.OscillatorPosition : 0;
  for (int i = 0; i < frames; ++i) {
    const int32_t sample = ReadInt16(block.Ring, block.RingBytes, at);
    // The product fits 32 bits, and after the division its magnitude is at most 32767. Only this
    // channel's bytes of the second ring are written.
    WriteInt16(block.MixedRing, block.RingBytes, at, static_cast<int16_t>(sample * run.Oscillator[position] / 32768));
    if (++position >= length) position = 0;
    at += block.FrameBytes;
    if (at >= block.RingBytes) at -= block.RingBytes;
  }
  run.OscillatorPosition = position;
}

int ProduceMonitorSamples(MonitorRun& run, const MonitorBlock& block, bool silenced, int16_t* out, int capacity) {
  const MonitorPlan& plan = run.Plan;
  const int64_t size = block.RingBytes;
  if (plan.Mode == MONITOR_OFF || size <= 0 || block.FrameBytes <= 0 || block.BufferBytes <= 0 ||
      block.BytesPerSample < 1 || block.BytesPerSample > 4 || plan.Decimation < 1)
    return 0;
  if (plan.Mode == MONITOR_HETERODYNE && (!block.MixedRing || run.LowPass.empty())) return 0;
  // A step longer than the block: this block holds no step.
  if (run.ResumeOffset >= block.BufferBytes) {
    // Each call takes off one block until the next step falls inside the current one.
    run.ResumeOffset -= block.BufferBytes;
    return 0;
  }
  const int64_t frame = block.FrameBytes;
  const int64_t step = plan.Decimation * frame;
  const int top = block.BytesPerSample == 3 ? 1 : block.BytesPerSample == 4 ? 2 : 0;
  int64_t position = Wrap(block.BlockOffset + top - plan.DelayBytes + run.ResumeOffset + block.ChannelOffset, size);
  // Moves back by the filter's length, so that the taps end just before the output position and
  // read frames already mixed.
  if (plan.Mode == MONITOR_HETERODYNE) position = Wrap(position - plan.LowPassTaps * frame, size);
  const int gain = run.DigitalGain;
  const int width = plan.OutputChannels;
  int written = 0;
  int64_t offset = run.ResumeOffset;
  for (;;) {
    int v = 0;
    switch (plan.Mode) {
      case MONITOR_ONE_TO_ONE:
      case MONITOR_BROADBAND:
        v = ReadMonitorSample(block, position);
        break;
      case MONITOR_ENVELOPE:
      case MONITOR_DIVISION: {
        // The envelope and the divider see every input frame of the step, not only the one
        // that is kept: the release coefficient is per input frame, and zero crossings of a
        // tone above the decimated Nyquist rate would otherwise be counted on its alias.
        int64_t at = position;
        for (int k = 0; k < plan.Decimation; ++k) {
          const int sample = ReadMonitorSample(block, at);
          FollowEnvelope(run, sample);
          if (plan.Mode == MONITOR_DIVISION) FollowDivider(run, sample);
          at += frame;
          if (at >= size) at -= size;
        }
        const int envelope = static_cast<int>(run.Envelope);
        v = plan.Mode == MONITOR_ENVELOPE || run.Polarity ? envelope : -envelope;
        break;
      }
      case MONITOR_HETERODYNE: {
        int64_t sum = 0, at = position;
        const int taps = static_cast<int>(run.LowPass.size());
        for (int k = 0; k < taps; ++k) {
          sum += static_cast<int64_t>(run.LowPass[k]) * ReadInt16(block.MixedRing, size, at);
          at += frame;
          if (at >= size) at -= size;
        }
        v = ClampToInt16(sum / 32768);
        break;
      }
    }
    // Muting replaces the value but not the work: envelope, phase and offsets move on, and the
    // same number of values comes out.
    if (silenced) v = 0;
    std::memmove(run.History + 1, run.History, (INTERPOLATION_TAPS - 1) * sizeof(int16_t));
    if (gain != 0) v = std::clamp(v * (1 << gain), -GAIN_LIMIT, GAIN_LIMIT);
    run.History[0] = static_cast<int16_t>(v);
    // Gives the output values that fall between this input value and the next. From phase 0 with
    // ratio 0.7086 the steps give 2, 1 and 2 values; with a ratio above 1 a step can give none.
    while (run.Phase < 1.0f) {
      const int row = std::clamp(static_cast<int>(run.Phase * INTERPOLATION_PHASES), 0, INTERPOLATION_PHASES - 1);
      const int16_t* coefficients = gInterpolationTable[row];
      int64_t sum = 0;
      for (int j = 0; j < INTERPOLATION_TAPS; ++j) sum += static_cast<int32_t>(run.History[j]) * coefficients[j];
      const int16_t y = ClampToInt16(sum >> 15);
      // A full buffer drops the value, or the whole left and right pair, while the phase still
      // advances.
      if (written + width <= capacity) {
        if (width == 1) {
          out[written++] = y;
        } else {
          out[written++] = run.OutputChannel == 1 ? y : 0;
          out[written++] = run.OutputChannel == 1 ? 0 : y;
        }
      }
      run.Phase += run.Ratio;
    }
    run.Phase -= 1.0f;
    position += step;
    position = position >= size ? Wrap(position, size) : position;
    offset += step;
    if (offset >= block.BufferBytes) {
      // Where the first step of the next block begins: a block of 8192 bytes and steps of 3000 end
      // at 9000, which leaves 808.
      run.ResumeOffset = offset - block.BufferBytes;
      break;
    }
  }
  return written;
}

int MakeSineTone(int frequency, int rate, int16_t* table, int length) {
  const int spacing = length > 0 ? rate / length : 0;
  // Truncation lets the table hold whole cycles when rate is a multiple of length, so it repeats
  // without a jump. Rate 250000 and length 2500 give a spacing of 100, and 40050 becomes 40000.
  const int truncated = spacing > 0 ? frequency / spacing * spacing : frequency;
  if (table && length > 0 && rate > 0) {
    const double increment = 2.0 * std::numbers::pi * truncated / rate;
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
      table[i] = static_cast<int16_t>(32767.0 * std::sin(phase));
      phase += increment;
      while (phase > 6.283185308) phase -= 6.283185308;
    }
  }
  return truncated;
}

void DesignFractionalDelayFilter(float x, int n, int window, int16_t* coefficients) {
  // The transform needs a power of two; other lengths give an all-zero filter.
  if (n < 4 || (n & (n - 1)) != 0) {
    for (int k = 0; k < n; ++k) coefficients[k] = 0;
    return;
  }
  std::vector<float> re(n, 0.0f), im(n, 0.0f), values(n);
  re[0] = 0.5f;
  for (int k = 1; k <= n / 2; ++k) {
    const double angle = 2.0 * std::numbers::pi * k * x / n;
    re[k] = static_cast<float>(std::cos(angle));
    im[k] = static_cast<float>(std::sin(angle));
    // Mirrored bins with opposite imaginary parts make the transform's result real, so only re is
    // read afterwards. The angle grows evenly with k, which is a shift by x samples.
    re[n - k] = re[k];
    im[n - k] = -im[k];
  }
  re[n / 2 - 1] *= 0.5f;
  const float scale = 32768.0f / n;
  for (int k = 0; k < n; ++k) {
    re[k] *= scale;
    im[k] *= scale;
  }
  ComputeFloatFft(re.data(), im.data(), 1, n);
  // Rotates by half the length, so the peak sits in the middle: with 32 coefficients, index 0
  // moves to 16.
  for (int k = 0; k < n; ++k) values[k] = re[(k + n / 2) % n];
  ApplyFloatWindow(values.data(), n, window);
  for (int k = 0; k < n; ++k) coefficients[k] = ClampToInt16(static_cast<int64_t>(values[k] + 0.5f));
}

int LoadInterpolationTable(const char* folder) {
  if (gInterpolationTableLoaded) return 0;
  const std::string path = std::string(folder ? folder : "") + INTERPOLATION_FILE_NAME;
  // One byte more than a valid file, so that a longer file is noticed by its count and rejected
  // like a short one.
  std::vector<uint8_t> bytes(INTERPOLATION_FILE_BYTES + 1);
  size_t got = 0;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // Set before the outcome is known: a file that can't be written is not tried again, as the
  // computed table serves anyway.
  gInterpolationTableLoaded = true;
  if (got == INTERPOLATION_FILE_BYTES) {
    for (int p = 0; p < INTERPOLATION_PHASES; ++p)
      for (int j = 0; j < INTERPOLATION_TAPS; ++j) {
        const size_t at = (static_cast<size_t>(p) * INTERPOLATION_TAPS + j) * 2;
        gInterpolationTable[p][j] = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
      }
    return 1;
  }
  // Removes what a file of the wrong size left behind. The table fills 65536 bytes, and the rest
  // of the file is written as zeros.
  std::fill(bytes.begin(), bytes.end(), 0);
  for (int p = 0; p < INTERPOLATION_PHASES; ++p) {
    DesignFractionalDelayFilter(static_cast<float>(p) / INTERPOLATION_PHASES, INTERPOLATION_TAPS, 1,
                                gInterpolationTable[p]);
    for (int j = 0; j < INTERPOLATION_TAPS; ++j) {
      const size_t at = (static_cast<size_t>(p) * INTERPOLATION_TAPS + j) * 2;
      const uint16_t value = static_cast<uint16_t>(gInterpolationTable[p][j]);
      bytes[at] = static_cast<uint8_t>(value & 0xFF);
      bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 3;
  const bool whole = std::fwrite(bytes.data(), 1, INTERPOLATION_FILE_BYTES, file) == INTERPOLATION_FILE_BYTES;
  // Buffered data may reach the disk only on closing, so a failed close counts as not written.
  const bool closed = std::fclose(file) == 0;
  return whole && closed ? 2 : 3;
}

// Clears only the flag; the coefficients stay in use until the next load overwrites them.
void ForgetInterpolationTable() { gInterpolationTableLoaded = false; }
