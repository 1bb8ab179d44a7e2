/*
 * Turns one channel's input blocks, read from a ring, into 16-bit sound at a rate that a wave
 * output can play. PlanAcousticMonitor works out a MonitorRun, LoadResamplingTable readies the
 * table the channels share, and ProduceMonitorSamples then takes one block per call, reduces it by
 * the decimation factor and interpolates it to the output rate. The run carries phase, envelope,
 * oscillator position and surplus bytes from one block to the next, so blocks have to come in
 * order. Between blocks TrackMonitorRatio nudges the interpolation step to keep the output queue
 * level.
 */
#include "legacy/engine/acoustic_monitor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

MonitorRun gMonitorRuns[CHANNEL_COUNT];

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t MAX_LOW_PASS_TAPS = 1024;
constexpr int32_t MAX_OUTPUT_RATE = 44100;

int16_t gResamplingTable[RESAMPLING_PHASES][RESAMPLING_TAPS];
bool gResamplingTableReady;

int32_t Wrap(int64_t offset, int32_t size) {
  if (size <= 0) return 0;
  offset %= size;
  if (offset < 0) offset += size;
  return static_cast<int32_t>(offset);
}

int16_t Clamp16(int64_t value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}

// 8-bit data lies around 128, so 0 becomes -32768 and 255 becomes 32512. For 24- and 32-bit data
// the caller passes the address of the top two bytes.
int16_t ReadMonitorSample(const uint8_t* at, int bytesPerSample) {
  if (bytesPerSample == 1) return static_cast<int16_t>((at[0] - 128) * 256);
  return static_cast<int16_t>(at[0] | (at[1] << 8));
}

// The rate ends strictly under the limit, so callers pass one more than the highest rate they
// accept: 400000 with limit 100001 gives 4, as 100000 still passes.
int32_t SmallestPowerOfTwoBelow(double rate, double limit) {
  int32_t d = 1;
  while (rate / d >= limit && d < (1 << 30)) d *= 2;
  return d;
}

// The low-pass and fractional-delay designs end alike: scaled, back through the FFT, the
// halves swapped, windowed and rounded.
void FinishDesign(std::vector<float>& re, std::vector<float>& im, int n, int windowType, int16_t* out) {
  const float scale = 32768.0f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    re[i] *= scale;
    im[i] *= scale;
  }
  ComputeFloatFft(re.data(), im.data(), 1, n);
  std::vector<float> swapped(n);
  // The inverse FFT puts time zero at index 0. The swap moves it to n / 2, where the Hamming
  // window is 1; at index 0 the window would cut the main tap to 0.08.
  for (int i = 0; i < n; ++i) swapped[i] = re[(i + n / 2) % n];
  ApplyFloatWindow(swapped.data(), n, windowType);
  for (int i = 0; i < n; ++i) out[i] = Clamp16(static_cast<int64_t>(swapped[i] + 0.5f));
}

void ComputeResamplingTable() {
  for (int p = 0; p < RESAMPLING_PHASES; ++p)
    DesignFractionalDelayFilter(static_cast<float>(p) / RESAMPLING_PHASES, RESAMPLING_TAPS, HAMMING_WINDOW,
                                gResamplingTable[p]);
}

void PutLittleEndian(const int16_t* values, int count, uint8_t* out) {
  for (int i = 0; i < count; ++i) {
    const uint16_t v = static_cast<uint16_t>(values[i]);
    out[2 * i] = static_cast<uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
}

}  // namespace

// Bit-reversal reordering, then log2(n) butterfly stages. n has to be a power of two; below 2
// nothing is touched. A forward and an inverse run together multiply the data by n.
void ComputeFloatFft(float* real, float* imaginary, int inverse, int n) {
  if (n < 2) return;
  if (!inverse)
    for (int i = 0; i < n; ++i) imaginary[i] = 0;
  const double sign = inverse ? 1.0 : -1.0;
  // The quotient of logarithms can land just under a whole number, and the cast would then lose a
  // stage.
  const int stages = static_cast<int>(std::log(static_cast<double>(n)) / std::log(2.0) + 0.01);
  // j is i with its bits reversed. Swapping only where i < j exchanges a pair once; a second swap
  // would undo it. For n = 8, index 1 trades with 4.
  for (int i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(real[i], real[j]);
      std::swap(imaginary[i], imaginary[j]);
    }
    int bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  for (int stage = 0, c = 1; stage < stages; ++stage, c *= 2) {
    for (int j = 0; j < c; ++j) {
      const float wr = static_cast<float>(std::cos(PI * j / c));
      const float wi = static_cast<float>(sign * std::sin(PI * j / c));
      for (int k = j; k + c < n; k += 2 * c) {
        const float tr = wr * real[k + c] - wi * imaginary[k + c];
        const float ti = wr * imaginary[k + c] + wi * real[k + c];
        real[k + c] = real[k] - tr;
        imaginary[k + c] = imaginary[k] - ti;
        real[k] += tr;
        imaginary[k] += ti;
      }
    }
  }
}

void ApplyFloatWindow(float* values, int n, int windowType) {
  if (windowType != HAMMING_WINDOW || n <= 0) return;
  for (int i = 0; i < n; ++i) values[i] *= static_cast<float>(0.54 - 0.46 * std::cos(2 * PI * i / n));
}

// Builds a spectrum whose phase grows linearly with frequency, mirrored with the imaginary sign
// turned so that the taps come out real. The peak lands near tap n / 2 - fraction; the delay line
// is newest first, so a larger fraction reaches toward newer samples.
void DesignFractionalDelayFilter(float fraction, int taps, int windowType, int16_t* out) {
  const int n = taps;
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  re[0] = 0.5f;
  for (int i = 1; i <= n / 2; ++i) {
    const double angle = 2 * PI * i * fraction / n;
    re[i] = re[n - i] = static_cast<float>(std::cos(angle));
    im[i] = static_cast<float>(std::sin(angle));
    im[n - i] = static_cast<float>(-std::sin(angle));
  }
  re[n / 2 - 1] *= 0.5f;
  FinishDesign(re, im, n, windowType, out);
}

void DesignMonitorLowPass(int taps, int cornerBin, int windowType, int16_t* out) {
  const int n = taps;
  std::vector<float> re(n, 1.0f), im(n, 0.0f);
  // A corner of 0 would clear the zero-frequency bin too and leave a filter that passes nothing.
  const int corner = cornerBin == 0 ? 1 : cornerBin;
  for (int i = corner < n / 2 ? corner : n / 2; i <= n / 2; ++i) {
    re[i] = 0;
    re[(n - i) % n] = 0;
  }
  FinishDesign(re, im, n, windowType, out);
}

int32_t MakeSineTone(int32_t frequency, int32_t sampleRate, int16_t* table, int32_t length) {
  if (length <= 0) return frequency;
  // The table is played in a loop, so the tone should fit it in whole periods. At 250000 Hz with
  // 2500 values the step is 100 Hz: 45678 is cut to 45600, exactly 456 periods.
  const int32_t step = sampleRate / length;
  const int32_t cut = step > 0 ? step * (frequency / step) : frequency;
  if (!table || sampleRate <= 0) return cut;
  const double increment = 2 * PI * cut / sampleRate;
  double phase = 0;
  for (int32_t i = 0; i < length; ++i) {
    table[i] = static_cast<int16_t>(std::sin(phase) * 32767);
    phase += increment;
    if (phase > 2 * PI) phase -= 2 * PI;
  }
  return cut;
}

int PlanAcousticMonitor(MonitorSettings& settings, const MonitorInput& input, MonitorRun& run) {
  // An unknown mode counts as off. If the mode ends as off, the early return leaves most of the
  // run as it was, so test Mode before using other fields.
  run.Mode = settings.Mode <= MONITOR_DIVISION ? settings.Mode : MONITOR_OFF;
  const int32_t r = input.SampleRate;
  const int32_t frameBytes = input.ChannelCount * input.BytesPerSample;
  // The heterodyne mixes 16-bit words; the other modes read any width.
  if (run.Mode == MONITOR_HETERODYNE && input.BytesPerSample != 2) run.Mode = MONITOR_OFF;
  if (r <= 0 || frameBytes <= 0 || input.BlockBytes <= 0) run.Mode = MONITOR_OFF;
  run.SampleRate = r;
  if (run.Mode == MONITOR_OFF) return 0;
  run.CarryBytes = 0;
  run.CurrentBuffer = 0;
  run.Ratio = 1;
  run.Taps = 0;
  run.LowPass.clear();
  run.Oscillator.clear();
  run.OscillatorPosition = 0;
  int32_t d = 1;
  switch (run.Mode) {
    case MONITOR_ONE_TO_ONE:
      d = SmallestPowerOfTwoBelow(r, 100001);
      break;
    case MONITOR_BROADBAND:
      d = settings.Decimation != -1 && settings.Decimation > 0 ? settings.Decimation
                                                                : SmallestPowerOfTwoBelow(r, 11026);
      break;
    case MONITOR_ENVELOPE:
      d = SmallestPowerOfTwoBelow(r, 22051);
      break;
    case MONITOR_HETERODYNE: {
      // Bandwidth counts in kHz. u stops once the rate is no more than 2.2 times the bandwidth,
      // and d is the power of two before it. With 5 at 250000 Hz, u = 32 gives 7812, under 11000,
      // so d = 16 and the decimated rate is 15625.
      const double b = static_cast<double>(settings.Bandwidth) * 2200;
      int32_t u = 1;
      while (b < r / u && u < (1 << 30)) u *= 2;
      d = u / 2 > 1 ? u / 2 : 1;
      int32_t taps = 16;
      while (taps < 16 * d && taps < MAX_LOW_PASS_TAPS) taps *= 2;
      run.Taps = taps;
      run.LowPass.assign(taps, 0);
      DesignMonitorLowPass(taps, static_cast<int>(static_cast<int64_t>(taps) * settings.Bandwidth * 1000 / r),
                           HAMMING_WINDOW, run.LowPass.data());
      // The tone is made for the centre in use: one moved to a quarter of the rate gets its own.
      if (settings.Centre > r / 2) settings.Centre = r / 4;
      const int32_t length = r / OSCILLATOR_STEPS_PER_SECOND > 0 ? r / OSCILLATOR_STEPS_PER_SECOND : 1;
      run.Oscillator.assign(length, 0);
      settings.Centre = MakeSineTone(settings.Centre, r, run.Oscillator.data(), length);
      break;
    }
    case MONITOR_DIVISION:
      // d is both the step in frames and the divisor of the pitch: the sign flips after d / 2
      // upward crossings. A half of 5 turns 40 kHz into 4 kHz.
      d = 2 * (settings.DivisionHalf > 0 ? settings.DivisionHalf : 1);
      break;
  }
  run.DecimationFactor = d;
  const float timeConstant = settings.TimeConstant > 0 ? settings.TimeConstant : 0.003f;
  run.EnvelopeCoefficient = static_cast<float>(1.0 / (static_cast<double>(r) * timeConstant));
  if (run.EnvelopeCoefficient > 1) run.EnvelopeCoefficient = 1;
  run.Envelope = 0;
  run.Crossings = 0;
  run.Negative = 0;
  run.Previous = 0;
  run.Phase = 0;
  std::memset(run.DelayLine, 0, sizeof run.DelayLine);

  const double decimated = static_cast<double>(r) / d;
  // 11025 is doubled until it carries the decimated rate: 15625 gives 22050 and a ratio of 0.709.
  // Past 44100 the decimated rate itself is used, with a ratio of about 1.
  double rate = run.Mode == MONITOR_ONE_TO_ONE ? decimated : 11025;
  while (rate < decimated) rate *= 2;
  if (rate > MAX_OUTPUT_RATE) rate = static_cast<int32_t>(decimated);
  run.OutputRate = static_cast<int32_t>(rate);
  run.TargetRatio = run.Ratio = static_cast<float>(decimated / run.OutputRate);

  // Enough room for every value one block gives at the target ratio (rounded up): the Part's
  // whole-number divisor would give no room at all for a ratio below 1.
  const int32_t frames = input.BlockBytes / frameBytes;
  run.OutputChannels = settings.OutputChannel == 0 ? 1 : 2;
  run.BlockSamples = static_cast<int32_t>(std::ceil(frames / (d * static_cast<double>(run.TargetRatio))));
  if (run.OutputChannels == 2) run.BlockSamples *= 2;
  // In bytes: 2 per value and a quarter spare, because TrackMonitorRatio may let the ratio sink
  // until a block gives about 10 percent more values than planned.
  run.BufferBytes = static_cast<int32_t>(run.BlockSamples * 2.5);

  // The delay in whole frames, less the two blocks that the output queue holds; it stays
  // inside the ring, a block short of the data being written.
  int64_t delayFrames = static_cast<int64_t>(static_cast<double>(settings.Delay) * r) - 2 * frames;
  const int64_t maxFrames = (static_cast<int64_t>(input.RingBytes) - input.BlockBytes) / frameBytes;
  if (delayFrames > maxFrames) delayFrames = maxFrames;
  if (delayFrames < 0) delayFrames = 0;
  run.DelayBytes = static_cast<int32_t>(delayFrames * frameBytes);
  return run.Mode;
}

// Ratio is the input step per output value, so a larger one gives fewer values. Three queued
// buffers add 0.0002 and the queue slowly drains; one queued takes 0.0002 away. About a tenth off
// target, it starts again from there.
void TrackMonitorRatio(MonitorRun& run, int queued) {
  run.Ratio += static_cast<float>(queued - 2) / 5000.0f;
  const float relation = run.TargetRatio / run.Ratio;
  if (relation > 1.1f || relation < 0.9f) run.Ratio = run.TargetRatio;
}

int ProduceMonitorSamples(MonitorRun& run, const MonitorBlock& block, bool silenced, int outputChannel,
                          int16_t* out, int capacity) {
  if (run.Mode == MONITOR_OFF || !gResamplingTableReady) return 0;
  const int32_t P = block.FrameBytes;
  const int32_t ringBytes = block.RingBytes;
  const int32_t d = run.DecimationFactor;
  // Wider samples are read through their top 16 bits.
  const int32_t sampleOffset = block.ChannelOffset + (block.BytesPerSample > 2 ? block.BytesPerSample - 2 : 0);
  uint8_t* mixed = block.Ring + ringBytes;

  if (run.Mode == MONITOR_HETERODYNE && !run.Oscillator.empty()) {
    const int32_t length = static_cast<int32_t>(run.Oscillator.size());
    // The whole block is mixed before any filtering, at the same offsets as in the ring. Products
    // of earlier blocks stay there for the filter to reach back into, and the oscillator position
    // runs on across blocks to keep the tone's phase.
    for (int32_t at = 0; at + P <= block.BlockBytes; at += P) {
      const int32_t place = Wrap(static_cast<int64_t>(block.BlockOffset) + at + sampleOffset, ringBytes);
      const int32_t sample = ReadMonitorSample(block.Ring + place, 2);
      const int32_t product = sample * run.Oscillator[run.OscillatorPosition] / 32768;
      mixed[place] = static_cast<uint8_t>(product & 0xFF);
      mixed[place + 1] = static_cast<uint8_t>((product >> 8) & 0xFF);
      if (++run.OscillatorPosition >= length) run.OscillatorPosition = 0;
    }
  }

  // Starts past the frames that the previous block's last step already took. Mode 4 goes back
  // another Taps frames because its sum runs forward from read and must meet mixed data.
  int64_t position = static_cast<int64_t>(block.BlockOffset) - run.DelayBytes + sampleOffset + run.CarryBytes;
  if (run.Mode == MONITOR_HETERODYNE) position -= static_cast<int64_t>(run.Taps) * P;
  int32_t read = Wrap(position, ringBytes);
  int written = 0;
  int32_t consumed = run.CarryBytes;
  const int step = run.OutputChannels;
  while (consumed < block.BlockBytes) {
    int32_t s = 0;
    switch (run.Mode) {
      case MONITOR_ONE_TO_ONE:
      case MONITOR_BROADBAND:
        s = ReadMonitorSample(block.Ring + read, block.BytesPerSample);
        break;
      case MONITOR_ENVELOPE:
      case MONITOR_DIVISION: {
        // Every frame of the step passes the envelope and the crossing counter: a divider that
        // saw only every d-th frame would count the alias, not the call.
        int32_t at = read;
        for (int32_t f = 0; f < d; ++f) {
          const int16_t x = ReadMonitorSample(block.Ring + at, block.BytesPerSample);
          const float a = static_cast<float>(x < 0 ? -x : x);
          if (a > run.Envelope) run.Envelope = a;
          run.Envelope += (a - run.Envelope) * run.EnvelopeCoefficient;
          if (run.Mode == MONITOR_DIVISION) {
            if (run.Previous < 0 && x >= 0 && ++run.Crossings >= (d / 2)) {
              run.Negative = !run.Negative;
              run.Crossings = 0;
            }
            run.Previous = x;
          }
          at = Wrap(static_cast<int64_t>(at) + P, ringBytes);
        }
        s = static_cast<int32_t>(run.Envelope);
        if (run.Mode == MONITOR_DIVISION && run.Negative) s = -s;
        break;
      }
      case MONITOR_HETERODYNE: {
        int64_t sum = 0;
        int32_t at = read;
        bool wrapped = false;
        for (int32_t k = 0; k < run.Taps; ++k) {
          sum += static_cast<int64_t>(ReadMonitorSample(mixed + at, 2)) * run.LowPass[k];
          const int64_t next = static_cast<int64_t>(at) + P;
          if (next >= ringBytes) wrapped = true;
          at = Wrap(next, ringBytes);
        }
        // Division cuts toward zero while the shift rounds down, so a sum of -1 gives 0 or -1.
        // wrapped is also set when just the step after the last tap reaches the ring's end.
        s = static_cast<int32_t>(wrapped ? sum / 32768 : sum >> 15);
        break;
      }
    }
    // Zeroed here, not skipped earlier, so that a silenced channel keeps its state current and its
    // output as long as an audible one's.
    if (silenced) s = 0;
    std::memmove(run.DelayLine + 1, run.DelayLine, (RESAMPLING_TAPS - 1) * sizeof(int16_t));
    run.DelayLine[0] = Clamp16(s);
    // Phase places the next output value between decimated samples. With a ratio of 0.709 one
    // sample gives values at 0 and 0.709, the next a single one at 0.418. Ratio has to be
    // positive, or the loop would not end.
    while (run.Phase < 1) {
      const int16_t* row = gResamplingTable[static_cast<int>(run.Phase * RESAMPLING_PHASES) % RESAMPLING_PHASES];
      int64_t sum = 0;
      for (int k = 0; k < RESAMPLING_TAPS; ++k) sum += static_cast<int64_t>(run.DelayLine[k]) * row[k];
      const int16_t value = Clamp16(sum >> 15);
      // Values beyond capacity are dropped while the phase runs on. step comes from the plan, so
      // outputChannel has to match the setting the run was planned with.
      if (written + step <= capacity) {
        if (outputChannel == 1) {
          out[written++] = value;
          out[written++] = 0;
        } else if (outputChannel == 2) {
          out[written++] = 0;
          out[written++] = value;
        } else {
          out[written++] = value;
        }
      }
      run.Phase += run.Ratio;
    }
    run.Phase -= 1;
    read = Wrap(static_cast<int64_t>(read) + static_cast<int64_t>(d) * P, ringBytes);
    consumed += d * P;
  }
  // The last step may end beyond the block. With 4096 frames and d = 10, 410 steps take 4100
  // frames, and the next call starts 4 frames in.
  run.CarryBytes = consumed - block.BlockBytes;
  return written;
}

int LoadResamplingTable(const char* folder) {
  if (gResamplingTableReady) return 0;
  const std::string path = std::string(folder ? folder : "") + RESAMPLING_FILE_NAME;
  // One byte more than the expected length, so that a longer file shows in the count and is turned
  // down.
  std::vector<uint8_t> file(RESAMPLING_FILE_BYTES + 1, 0);
  size_t got = 0;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    got = std::fread(file.data(), 1, file.size(), in);
    std::fclose(in);
  }
  gResamplingTableReady = true;
  if (got == static_cast<size_t>(RESAMPLING_FILE_BYTES)) {
    for (int p = 0; p < RESAMPLING_PHASES; ++p)
      for (int k = 0; k < RESAMPLING_TAPS; ++k) {
        const size_t at = 2 * (static_cast<size_t>(p) * RESAMPLING_TAPS + k);
        gResamplingTable[p][k] = static_cast<int16_t>(file[at] | (file[at + 1] << 8));
      }
    return 1;
  }
  ComputeResamplingTable();
  std::vector<uint8_t> block(RESAMPLING_FILE_BYTES, 0);
  PutLittleEndian(&gResamplingTable[0][0], RESAMPLING_PHASES * RESAMPLING_TAPS, block.data());
  FILE* outFile = std::fopen(path.c_str(), "wb");
  if (!outFile) return 3;
  const bool whole = std::fwrite(block.data(), 1, block.size(), outFile) == block.size();
  // fclose stands first so that the file is closed after a short write too; a failed flush also
  // counts as not written. The table in memory is ready either way.
  return std::fclose(outFile) == 0 && whole ? 2 : 3;
}

const int16_t* GetResamplingRow(int phase) { return gResamplingTable[phase % RESAMPLING_PHASES]; }

// The values stay in place, but ProduceMonitorSamples returns 0 until the next load sets the flag
// again.
void ForgetResamplingTable() { gResamplingTableReady = false; }
