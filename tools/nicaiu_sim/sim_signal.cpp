/*
 * Computes what a simulated analog input delivers, as integer codes that depend only on the
 * signal, scan index, rate, range and noise seed. Sine and burst signals go through FindPeriod,
 * which looks for an exact repeat, then FormulaVolts, and the volts are scaled to a code with the
 * noise added. SimSignalTable runs that formula for one period when it is built and afterwards
 * only looks values up; it keeps a pointer to the signal, which must outlive it. WAV samples skip
 * the volts and loop over the vector that LoadWavChannel fills.
 */
#include "tools/nicaiu_sim/sim_signal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double TWO_PI = 6.283185307179586476925286766559;

// Uniform in [-1, 1], from the scan index alone (splitmix64).
double NoiseValue(uint64_t scan, uint32_t seed) {
  // The scan and seed are the only inputs, so a scan read twice gets the same noise and no
  // generator state has to be kept between reads.
  uint64_t z = scan * 0x9E3779B97F4A7C15ull + (static_cast<uint64_t>(seed) << 32) + seed;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 53 bits fit a double exactly. Divided by 2^52 they run from 0 to just under 2, so the
  // result stays below 1.
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// Bounds the memory of a table: 2,097,152 scans are 4 MiB of codes or 16 MiB of volts per channel.
constexpr uint64_t MAX_PERIOD_SCANS = uint64_t{1} << 21;

uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b) {
  while (b) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The limit lies just below 2^53, up to which a double holds every integer, so the casts in
// FindPeriod are exact. NaN fails the comparisons.
bool IsWholeNumber(double x) { return x >= 1.0 && x < 9.0e15 && x == std::floor(x); }

// Where the signal (noise aside) repeats: from scan `first` on every `length` scans; length
// 0 when it does not within MAX_PERIOD_SCANS.
void FindPeriod(const SimSignal& signal, double rate, uint64_t* first, uint64_t* length) {
  *first = 0;
  *length = 0;
  if (!IsWholeNumber(rate)) return;
  const uint64_t scansPerSecond = static_cast<uint64_t>(rate);
  // 7000 Hz at 48,000 scans per second has a common divisor of 1000, so the signal repeats after
  // 48 scans, which hold 7 whole cycles.
  if (signal.Kind == SIM_SIGNAL_SINE && IsWholeNumber(signal.Frequency)) {
    *length = scansPerSecond / GreatestCommonDivisor(static_cast<uint64_t>(signal.Frequency), scansPerSecond);
  } else if (signal.Kind == SIM_SIGNAL_BURST && signal.BurstInterval > 0 && signal.BurstStart >= 0 &&
             IsWholeNumber(std::round(signal.BurstInterval * rate)) &&
             std::fabs(signal.BurstInterval * rate - std::round(signal.BurstInterval * rate)) < 1e-6) {
    *length = static_cast<uint64_t>(std::round(signal.BurstInterval * rate));
    // The first scan at or after the burst start.
    double at = std::ceil(signal.BurstStart * rate);
    // Rounding in the product can put this estimate off by a scan. The loops settle it with the
    // same division and comparison as FormulaVolts, so that both agree on the first scan of the
    // burst.
    uint64_t scan = at > 0 ? static_cast<uint64_t>(at) : 0;
    while (scan > 0 && static_cast<double>(scan - 1) / rate >= signal.BurstStart) --scan;
    while (static_cast<double>(scan) / rate < signal.BurstStart) ++scan;
    *first = scan;
  }
  if (*length > MAX_PERIOD_SCANS) *length = 0;
}

// The volts of scan `scan` as the signal's formula gives them.
double FormulaVolts(const SimSignal& signal, uint64_t scan, double rate) {
  double t = static_cast<double>(scan) / rate;
  switch (signal.Kind) {
    case SIM_SIGNAL_SINE:
      // The phase from the scan index modulo one period keeps precision over long runs.
      return signal.Amplitude * std::sin(TWO_PI * std::fmod(signal.Frequency * t, 1.0));
    case SIM_SIGNAL_BURST: {
      if (t < signal.BurstStart) return 0.0;
      // The tolerance keeps a burst's first sample in it despite rounding of the start.
      double since = t - signal.BurstStart;
      // With an interval of 0.1 s, 0.25 s after the start gives floor(2.5) = 2 whole intervals and
      // a position of 0.05 s in the third.
      double inBurst = since - std::floor(since / signal.BurstInterval + 1e-9) * signal.BurstInterval;
      // The tolerance can count an interval slightly too early, which leaves a tiny negative
      // position; it belongs to the burst's first sample.
      if (inBurst < 0) inBurst = 0;
      if (inBurst >= signal.BurstLength) return 0.0;
      return signal.Amplitude * std::sin(TWO_PI * std::fmod(signal.Frequency * inBurst, 1.0));
    }
    default:
      return 0.0;
  }
}

// Scans before the end of the first period pass unchanged. With first 100 and length 48, scan 250
// becomes 100 + 150 % 48 = 106, the scan whose volts the table holds for it.
uint64_t ScanInPeriod(uint64_t scan, uint64_t first, uint64_t length) {
  return length > 0 && scan >= first + length ? first + (scan - first) % length : scan;
}

double SignalVolts(const SimSignal& signal, uint64_t scan, double rate) {
  if (signal.Kind != SIM_SIGNAL_SINE && signal.Kind != SIM_SIGNAL_BURST) return 0.0;
  uint64_t first, length;
  FindPeriod(signal, rate, &first, &length);
  return FormulaVolts(signal, ScanInPeriod(scan, first, length), rate);
}

// (volts + noise) / fullScaleVolts x 32767, rounded half away from zero and clamped.
inline int16_t CodeOfVolts(double volts, double noise, double fullScaleVolts) {
  if (fullScaleVolts <= 0) return 0;
  const double code = (volts + noise) / fullScaleVolts * 32767.0;
  if (code >= 32767.0) return 32767;
  if (code <= -32768.0) return -32768;
  // The cast truncates toward zero, hence the half added away from it: 5 V on a 10 V range is
  // 16383.5 and gives 16384. The clamps above keep the result within 16 bits.
  return static_cast<int16_t>(static_cast<int>(code + (code < 0 ? -0.5 : 0.5)));
}

uint32_t ReadLittle32(const unsigned char* bytes) {
  // The top byte is widened to unsigned first, since as an int it could be shifted into the sign
  // bit.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t ReadLittle16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

}  // namespace

int16_t VoltsToSimCode(double volts, double fullScaleVolts) {
  if (fullScaleVolts <= 0) return 0;
  double code = std::round(volts / fullScaleVolts * 32767.0);
  if (code > 32767.0) return 32767;
  if (code < -32768.0) return -32768;
  return static_cast<int16_t>(code);
}

double SimCodeToVolts(int16_t code, double fullScaleVolts) {
  return code / 32767.0 * fullScaleVolts;
}

int16_t SimSignalCode(const SimSignal& signal, uint64_t scan, double rate, double fullScaleVolts,
                      uint32_t noiseSeed) {
  double noise = signal.Noise > 0 ? signal.Noise * NoiseValue(scan, noiseSeed) : 0.0;
  if (signal.Kind == SIM_SIGNAL_WAV) {
    if (signal.WavSamples.empty()) return 0;
    // The file loops, one sample per scan whatever the task's rate.
    int16_t sample = signal.WavSamples[scan % signal.WavSamples.size()];
    if (noise == 0.0) return sample;
    double code = std::round(sample + noise / fullScaleVolts * 32767.0);
    return static_cast<int16_t>(code > 32767 ? 32767 : code < -32768 ? -32768 : code);
  }
  return CodeOfVolts(SignalVolts(signal, scan, rate), noise, fullScaleVolts);
}

SimSignalTable::SimSignalTable(const SimSignal& signal, double rate, double fullScaleVolts, uint32_t noiseSeed)
    : Signal(&signal), Rate(rate), FullScale(fullScaleVolts), Seed(noiseSeed) {
  if (signal.Kind != SIM_SIGNAL_SINE && signal.Kind != SIM_SIGNAL_BURST) return;
  FindPeriod(signal, rate, &First, &Length);
  if (Length == 0) return;
  // Noise does not repeat with the period, so a noisy signal keeps unrounded volts and is rounded
  // after its noise is added; a clean one can keep finished codes.
  const bool noisy = signal.Noise > 0;
  (noisy ? Volts.resize(Length) : Codes.resize(Length));
  for (uint64_t i = 0; i < Length; ++i) {
    const double volts = FormulaVolts(signal, First + i, rate);
    if (noisy)
      Volts[i] = volts;
    else
      Codes[i] = CodeOfVolts(volts, 0.0, fullScaleVolts);
  }
}

void SimSignalTable::Fill(uint64_t first, uint64_t count, int16_t* out, size_t stride) const {
  const SimSignal& signal = *Signal;
  if (Length == 0 || signal.Kind == SIM_SIGNAL_WAV) {
    for (uint64_t i = 0; i < count; ++i) out[i * stride] = SimSignalCode(signal, first + i, Rate, FullScale, Seed);
    return;
  }
  const bool noisy = signal.Noise > 0;
  uint64_t i = 0;
  // Before First a burst has not begun, so only noise is left. A sine has First 0 and skips this
  // loop.
  for (; i < count && first + i < First; ++i)
    out[i * stride] = CodeOfVolts(0.0, noisy ? signal.Noise * NoiseValue(first + i, Seed) : 0.0, FullScale);
  if (i == count) return;
  uint64_t at = (first + i - First) % Length;
  if (!noisy) {
    for (; i < count; ++i) {
      out[i * stride] = Codes[at];
      if (++at == Length) at = 0;
    }
    return;
  }
  for (; i < count; ++i) {
    out[i * stride] = CodeOfVolts(Volts[at], signal.Noise * NoiseValue(first + i, Seed), FullScale);
    if (++at == Length) at = 0;
  }
}

int16_t SimSignalTable::Code(uint64_t scan) const {
  const SimSignal& signal = *Signal;
  if (Length == 0 || signal.Kind == SIM_SIGNAL_WAV) return SimSignalCode(signal, scan, Rate, FullScale, Seed);
  const double noise = signal.Noise > 0 ? signal.Noise * NoiseValue(scan, Seed) : 0.0;
  if (scan < First) return CodeOfVolts(0.0, noise, FullScale);
  const uint64_t at = (scan - First) % Length;
  // Volts is filled only for a noisy signal, so its being empty selects the finished codes. The
  // branches must stay in step with Fill, or single and block reads would differ.
  return Volts.empty() ? Codes[at] : CodeOfVolts(Volts[at], noise, FullScale);
}

int32_t SimSignalCodeWide(const SimSignal& signal, uint64_t scan, double rate,
                          double fullScaleVolts, uint32_t noiseSeed, int bits) {
  double top = std::ldexp(1.0, bits - 1) - 1.0;
  double noise = signal.Noise > 0 ? signal.Noise * NoiseValue(scan, noiseSeed) : 0.0;
  double code = 0;
  if (signal.Kind == SIM_SIGNAL_WAV) {
    if (signal.WavSamples.empty()) return 0;
    // At 24 bits a sample is multiplied by 256, so 32767 becomes 8388352.
    code = std::ldexp(signal.WavSamples[scan % signal.WavSamples.size()], bits - 16);
    if (fullScaleVolts > 0) code += std::round(noise / fullScaleVolts * top);
  } else {
    if (fullScaleVolts <= 0) return 0;
    code = std::round((SignalVolts(signal, scan, rate) + noise) / fullScaleVolts * top);
  }
  if (code > top) code = top;
  if (code < -top - 1) code = -top - 1;
  return static_cast<int32_t>(code);
}

bool LoadWavChannel(const char* path, int channel, std::vector<int16_t>* samples,
                    std::string* error) {
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(path, &bytes)) return *error = std::string("cannot open ") + path, false;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return *error = std::string(path) + " is not a WAV file", false;

  int channels = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataBytes = 0;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + pos;
    size_t size = ReadLittle32(chunk + 4);
    size_t available = bytes.size() - pos - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
      uint16_t tag = ReadLittle16(chunk + 8);
      channels = ReadLittle16(chunk + 10);
      bits = ReadLittle16(chunk + 22);
      if (tag != 1 && tag != 0xFFFE) channels = 0;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataBytes = size < available ? size : available;  // tolerate a truncated file
    }
    // Chunks are padded to an even size: one of 5 bytes advances by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  if (channels < 1 || bits != 16 || !data)
    return *error = std::string(path) + " is not a 16-bit PCM WAV file", false;
  if (channel >= channels)
    return *error = std::string(path) + " has no channel " + std::to_string(channel), false;

  // An incomplete last frame is dropped: 1001 bytes of stereo give 250 frames.
  size_t frames = dataBytes / (2u * channels);
  samples->resize(frames);
  for (size_t i = 0; i < frames; ++i)
    (*samples)[i] = static_cast<int16_t>(ReadLittle16(data + (i * channels + channel) * 2));
  return true;
}
