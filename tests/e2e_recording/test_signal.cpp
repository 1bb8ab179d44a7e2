#include "tests/e2e_recording/test_signal.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeSeconds = 0.002;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<int16_t> MakeToneBurstSignal(int sampleRate, double totalSeconds,
                                         const std::vector<ToneBurst>& bursts) {
  std::vector<int16_t> samples(static_cast<size_t>(totalSeconds * sampleRate), 0);
  const double edge = kEdgeSeconds * sampleRate;
  for (const ToneBurst& b : bursts) {
    const size_t first = static_cast<size_t>(b.StartSeconds * sampleRate);
    const size_t count = static_cast<size_t>(b.LengthSeconds * sampleRate);
    for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
      double gain = 1.0;
      const double fromEnd = static_cast<double>(count - 1 - i);
      if (i < edge) gain = 0.5 - 0.5 * std::cos(kPi * i / edge);
      if (fromEnd < edge) gain = 0.5 - 0.5 * std::cos(kPi * fromEnd / edge);
      const double v = b.Amplitude * gain * std::sin(2.0 * kPi * b.Frequency * i / sampleRate);
      samples[first + i] = static_cast<int16_t>(std::lround(v));
    }
  }
  return samples;
}

bool WriteMonoWavFile(const std::string& path, int sampleRate, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, 1);
  PutU32(out, static_cast<uint32_t>(sampleRate));
  PutU32(out, static_cast<uint32_t>(sampleRate) * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

std::string MultiChannelWavBytes(int rate, const std::vector<std::vector<int16_t>>& channels, uint32_t extraDataBytes) {
  const uint16_t count = static_cast<uint16_t>(channels.size());
  const uint32_t frames = static_cast<uint32_t>(channels[0].size());
  const uint32_t data = frames * count * 2;
  std::string h = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { h += static_cast<char>(v); h += static_cast<char>(v >> 8); };
  u32(36 + data + extraDataBytes);
  h += "WAVEfmt ";
  u32(16), u16(1), u16(count), u32(rate), u32(rate * count * 2), u16(count * 2), u16(16);
  h += "data";
  u32(data + extraDataBytes);
  for (uint32_t f = 0; f < frames; ++f)
    for (const std::vector<int16_t>& c : channels) u16(static_cast<uint16_t>(c[f]));
  return h;
}
