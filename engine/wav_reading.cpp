#include "engine/wav_reading.h"

#include <cstring>

#include "engine/recording_io.h"
#include "engine/wav_chunks.h"

namespace {

constexpr int CHUNK_SEARCH_LIMIT = 10;
constexpr int TIME_PAYLOAD_COPIED = 60;

struct ChunkHeader {
  char Id[4];
  uint32_t Size;
};

int ReadChunkHeader(void* file, int64_t offset, ChunkHeader* header) {
  uint8_t bytes[8];
  if (!SeekRecordingFile(file, offset, 0) || ReadRecordingBytes(file, bytes, 8) != 8) return 0;
  std::memcpy(header->Id, bytes, 4);
  header->Size = GetLe32(bytes + 4);
  return 1;
}

// Offset of the first chunk header behind "WAVE", found among the first words of the file;
// -1 when it is no RIFF WAVE file.
int64_t FindFirstChunk(void* file) {
  uint8_t bytes[4 * (CHUNK_SEARCH_LIMIT + 1)];
  const size_t got = ReadRecordingBytes(file, bytes, sizeof bytes);
  if (got < 12 || std::memcmp(bytes, "RIFF", 4) != 0) return -1;
  for (size_t at = 4; at + 4 <= got; at += 4)
    if (std::memcmp(bytes + at, "WAVE", 4) == 0) return static_cast<int64_t>(at + 4);
  return -1;
}

int FindFormat(void* file, int64_t first, int32_t* rate, int32_t* bytesPerSample, int32_t* channels) {
  int64_t offset = first;
  ChunkHeader header;
  for (int i = 0; i < CHUNK_SEARCH_LIMIT && ReadChunkHeader(file, offset, &header); ++i) {
    if (std::memcmp(header.Id, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (ReadRecordingBytes(file, fmt, sizeof fmt) != sizeof fmt) return 0;
      const int32_t count = GetLe16(fmt + 2);
      if (rate) *rate = static_cast<int32_t>(GetLe32(fmt + 4));
      if (channels) *channels = count;
      if (bytesPerSample) *bytesPerSample = count ? GetLe16(fmt + 12) / count : 0;
      return 1;
    }
    offset += 8 + static_cast<int64_t>(header.Size);
  }
  return 0;
}

int FindDataSize(void* file, int64_t first, int64_t* dataSize) {
  int64_t offset = first;
  ChunkHeader header;
  for (int i = 0; i < CHUNK_SEARCH_LIMIT && ReadChunkHeader(file, offset, &header); ++i) {
    if (std::memcmp(header.Id, "data", 4) == 0) {
      *dataSize = header.Size;
      return 1;
    }
    offset += 8 + static_cast<int64_t>(header.Size) + (header.Size & 1);
  }
  return 0;
}

}  // namespace

int ReadWavFormatInfo(const char* path, int32_t* rate, int32_t* bytesPerSample, int32_t* channels,
                      int64_t* dataSize) {
  void* file = OpenRecordingFileForReading(path);
  if (!file) return 0;
  const int64_t first = FindFirstChunk(file);
  int ok = first > 0 && FindFormat(file, first, rate, bytesPerSample, channels);
  if (ok && dataSize) ok = FindDataSize(file, first, dataSize);
  CloseRecordingFile(file);
  return ok;
}

int ReadWavTimeChunk(const char* path, char* buffer) {
  void* file = OpenRecordingFileForReading(path);
  if (!file) return 0;
  uint8_t riff[12];
  int found = 0;
  if (ReadRecordingBytes(file, riff, sizeof riff) == sizeof riff && std::memcmp(riff, "RIFF", 4) == 0) {
    const int64_t end = static_cast<int64_t>(GetLe32(riff + 4));
    int64_t offset = 12;
    ChunkHeader header;
    while (offset < end && ReadChunkHeader(file, offset, &header)) {
      if (std::memcmp(header.Id, "TIME", 4) == 0) {
        const size_t payload = header.Size < TIME_PAYLOAD_COPIED ? header.Size : TIME_PAYLOAD_COPIED;
        std::memcpy(buffer, header.Id, 4);
        PutLe32(header.Size, reinterpret_cast<uint8_t*>(buffer) + 4);
        const size_t got = ReadRecordingBytes(file, buffer + 8, payload);
        buffer[8 + got] = 0;
        found = 1;
      }
      offset += 8 + static_cast<int64_t>(header.Size);
    }
  }
  CloseRecordingFile(file);
  return found;
}
