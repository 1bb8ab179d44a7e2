/*
 * Synthesizes tone bursts into a silent sample buffer and serializes samples as WAV bytes in
 * memory, which the file writer then stores in one binary write.
 */
#include "tests/e2e_recording/test_signal.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeSeconds = 0.002;

}  // namespace

std::vector<int16_t> MakeToneBurstSignal(int sampleRate, double totalSeconds,
                                         const std::vector<ToneBurst>& bursts) {
  std::vector<int16_t> samples(static_cast<size_t>(totalSeconds * sampleRate), 0);
  const double edge = kEdgeSeconds * sampleRate;
  for (const ToneBurst& b : bursts) {
    const size_t first = static_cast<size_t>(b.StartSeconds * sampleRate);
    const size_t count = static_cast<size_t>(b.LengthSeconds * sampleRate);
    // A burst running past the buffer is cut there, without its closing fade, which is placed by
    // the full count.
    for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
      double gain = 1.0;
      const double fromEnd = static_cast<double>(count - 1 - i);
      // At 48000 Hz the edge is 96 samples: gain is 0 at i = 0, 0.5 at 48 and 1 from 96.
      if (i < edge) gain = 0.5 - 0.5 * std::cos(kPi * i / edge);
      if (fromEnd < edge) gain = 0.5 - 0.5 * std::cos(kPi * fromEnd / edge);
      const double v = b.Amplitude * gain * std::sin(2.0 * kPi * b.Frequency * i / sampleRate);
      // Assigned, not added: where bursts overlap, the later one in the list wins.
      samples[first + i] = static_cast<int16_t>(std::lround(v));
    }
  }
  return samples;
}

bool WriteMonoWavFile(const std::string& path, int sampleRate, const std::vector<int16_t>& samples) {
  const std::string bytes = MultiChannelWavBytes(sampleRate, {samples});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first so that it happens even after a short write; it can also report a failed
  // flush.
  return std::fclose(file) == 0 && written;
}

std::string MultiChannelWavBytes(int rate, const std::vector<std::vector<int16_t>>& channels, uint32_t extraDataBytes) {
  const uint16_t count = static_cast<uint16_t>(channels.size());
  // Needs at least one channel; the first sets the length, so none may be shorter.
  const uint32_t frames = static_cast<uint32_t>(channels[0].size());
  const uint32_t data = frames * count * 2;
  std::string h = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { h += static_cast<char>(v); h += static_cast<char>(v >> 8); };
  // The RIFF size leaves out its own first 8 bytes: two channels of 100 frames give 36 + 400 =
  // 436.
  u32(36 + data + extraDataBytes);
  h += "WAVEfmt ";
  u32(16), u16(1), u16(count), u32(rate), u32(rate * count * 2), u16(count * 2), u16(16);
  h += "data";
  u32(data + extraDataBytes);
  for (uint32_t f = 0; f < frames; ++f)
    for (const std::vector<int16_t>& c : channels) u16(static_cast<uint16_t>(c[f]));
  return h;
}
