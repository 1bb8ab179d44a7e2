// Reading back what tolvane_ines writes: little-endian fields, whole files, and a recording's
// header, samples on the 16-bit scale and the chunks behind its data. Platform-free.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ines_run {

inline std::string Le32(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>(v >> 24)};
}
inline uint32_t U32At(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
inline uint16_t U16At(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A recording as read back: its header fields, samples on the 16-bit scale (all channels,
// interleaved), the "offs" values and the chunks behind the data.
struct Recording {
  std::string Path;
  std::string Bytes;
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  int BytesPerSample = 0;
  std::vector<int32_t> Samples;
  uint64_t Offset = 0;
  uint32_t TimeFrames = 0;
  std::vector<std::string> ChunksAfterData;  // ids in file order
  std::vector<size_t> ChunkOffsets;           // where each of them starts
};

inline int32_t DecodeSample(const std::string& b, size_t at, int bytes) {
  switch (bytes) {
    case 1:
      return (static_cast<uint8_t>(b[at]) - 128) * 256;
    case 3:
      return static_cast<int16_t>(U16At(b, at + 1));
    case 4:
      return static_cast<int16_t>(U16At(b, at + 2));
    default:
      return static_cast<int16_t>(U16At(b, at));
  }
}

inline ::testing::AssertionResult ReadRecording(const std::string& path, Recording* r) {
  r->Path = path;
  r->Bytes = ReadAll(path);
  const std::string& b = r->Bytes;
  if (b.size() < 44) return ::testing::AssertionFailure() << path << ": " << b.size() << " bytes";
  if (b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data"))
    return ::testing::AssertionFailure() << path << ": no 44-byte PCM header";
  if (U32At(b, 4) != b.size() - 8)
    return ::testing::AssertionFailure() << path << ": RIFF size " << U32At(b, 4) << ", file " << b.size();
  r->Channels = U16At(b, 22);
  r->Rate = U32At(b, 24);
  r->BytesPerSample = U16At(b, 34) / 8;
  const uint32_t data = U32At(b, 40);
  if (44ull + data > b.size()) return ::testing::AssertionFailure() << path << ": data runs past the file";
  for (uint32_t at = 44; at + r->BytesPerSample <= 44 + data; at += r->BytesPerSample)
    r->Samples.push_back(DecodeSample(b, at, r->BytesPerSample));
  for (size_t at = 44 + data; at + 8 <= b.size(); at += 8 + U32At(b, at + 4)) {
    r->ChunksAfterData.push_back(b.substr(at, 4));
    r->ChunkOffsets.push_back(at);
    if (b.compare(at, 4, "TIME") == 0 && at + 84 <= b.size()) {
      r->Offset = U32At(b, at + 72) | static_cast<uint64_t>(U32At(b, at + 76)) << 32;
      r->TimeFrames = U32At(b, at + 80);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ines_run
