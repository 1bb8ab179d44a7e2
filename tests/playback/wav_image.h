// WAV files built in memory for the playback tests: chunks in order, any of them movable,
// so that odd, extra and damaged layouts are one line each.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct WavChunk {
  std::string Id;
  std::vector<uint8_t> Payload;
};

struct WavImage {
  std::vector<WavChunk> Chunks;  // inside the RIFF/WAVE form

  // A chunk of `size` bytes (value 0x55) in front of the first chunk with id `before`.
  void InsertChunkBefore(const std::string& before, const std::string& id, uint32_t size) {
    for (size_t i = 0; i < Chunks.size(); ++i)
      if (Chunks[i].Id == before) {
        Chunks.insert(Chunks.begin() + i, WavChunk{id, std::vector<uint8_t>(size, 0x55)});
        return;
      }
  }
  void AppendChunk(const std::string& id, uint32_t size) {
    Chunks.push_back(WavChunk{id, std::vector<uint8_t>(size, 0x55)});
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const WavChunk& c : Chunks) {
      out.insert(out.end(), c.Id.begin(), c.Id.end());
      PutLe32(&out, static_cast<uint32_t>(c.Payload.size()));
      out.insert(out.end(), c.Payload.begin(), c.Payload.end());
      if (c.Payload.size() & 1) out.push_back(0);
    }
    uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riffSize, 4);
    return out;
  }
  // File offset of a chunk's payload.
  int64_t PayloadOffset(const std::string& id) const {
    int64_t offset = 12;
    for (const WavChunk& c : Chunks) {
      if (c.Id == id) return offset + 8;
      offset += 8 + static_cast<int64_t>(c.Payload.size() + (c.Payload.size() & 1));
    }
    return -1;
  }
  int64_t DataOffset() const { return PayloadOffset("data"); }
  int64_t FormatOffset() const { return PayloadOffset("fmt "); }

  static void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

enum WavImageFill { ZERO_SAMPLES, RAMP_SAMPLES };

// PCM of the given layout with `data` as the samples.
inline WavImage MakeWavImageFromData(int channels, uint32_t rate, int bytesPerSample,
                                     const std::vector<uint8_t>& data) {
  WavImage image;
  std::vector<uint8_t> format;
  auto put16 = [&](uint16_t v) {
    format.push_back(static_cast<uint8_t>(v));
    format.push_back(static_cast<uint8_t>(v >> 8));
  };
  uint16_t align = static_cast<uint16_t>(channels * bytesPerSample);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  WavImage::PutLe32(&format, rate);
  WavImage::PutLe32(&format, rate * align);
  put16(align);
  put16(static_cast<uint16_t>(8 * bytesPerSample));
  image.Chunks.push_back(WavChunk{"fmt ", format});
  image.Chunks.push_back(WavChunk{"data", data});
  return image;
}

// `frames` frames; RAMP_SAMPLES holds 16-bit samples 1, 2, 3, ... (other widths: bytes 1, 2, ...).
inline WavImage MakeWavImage(int channels, uint32_t rate, int bytesPerSample, int frames,
                             WavImageFill fill = ZERO_SAMPLES) {
  size_t bytes = static_cast<size_t>(frames) * channels * bytesPerSample;
  std::vector<uint8_t> data(bytes, 0);
  if (fill == RAMP_SAMPLES) {
    if (bytesPerSample == 2) {
      for (size_t i = 0; i < bytes / 2; ++i) {
        uint16_t v = static_cast<uint16_t>(i + 1);
        data[2 * i] = static_cast<uint8_t>(v);
        data[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
    } else {
      for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i + 1);
    }
  }
  return MakeWavImageFromData(channels, rate, bytesPerSample, data);
}
