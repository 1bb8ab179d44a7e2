/*
 * Answers questions about a WAV file given by path, each call opening and closing the file itself,
 * so no state is kept between calls. Format queries go through ReadWavLayout, which hands the open
 * file to WalkPlaybackFile as a set of callbacks. ReadWavTimeChunk does not use that walk; it
 * steps through the chunks itself.
 */
#include "engine/wav_reading.h"

#include <cstdio>
#include <cstring>

#include "engine/recording_io.h"
#include "engine/wav_chunks.h"

namespace {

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

// The return value does not signal a short read; only bytesRead shows it.
int ReadFromRecordingFile(void* context, void* data, uint32_t bytes, uint32_t* bytesRead) {
  *bytesRead = static_cast<uint32_t>(ReadRecordingBytes(context, data, bytes));
  return 1;
}
int SeekRecordingFileTo(void* context, int64_t offset) {
  return SeekRecordingFile(context, offset, 0);
}
int64_t SizeOfRecordingFile(void* context) { return RecordingFileSize(context); }

}  // namespace

WavWalkResult ReadWavLayout(const char* path, WavFileLayout* layout) {
  *layout = WavFileLayout{};
  void* file = OpenRecordingFileForReading(path);
  if (!file) return WAV_WALK_NOT_FOUND;
  // The reader only borrows the handle, so the file has to stay open until the walk returns.
  const PlaybackFileReader reader{file, ReadFromRecordingFile, SeekRecordingFileTo,
                                  SizeOfRecordingFile};
  const WavWalkResult result = WalkPlaybackFile(reader, layout);
  CloseRecordingFile(file);
  return result;
}

int CheckWavInputFile(const char* path, char* text, size_t size) {
  void* file = OpenRecordingFileForReading(path);
  if (!file) {
    std::snprintf(text, size, "%s cannot be opended!", path);
    return 0;
  }
  // This first open only separates the "cannot be opened" message from a refusal by the walk,
  // which opens the file again.
  CloseRecordingFile(file);
  WavFileLayout layout;
  const WavWalkResult result = ReadWavLayout(path, &layout);
  if (result == WAV_WALK_OK) return 1;
  std::snprintf(text, size, "%s%s", path, DescribeWavWalkRefusal(result));
  return 0;
}

int ReadWavFormatInfo(const char* path, int32_t* rate, int32_t* bytesPerSample, int32_t* channels,
                      int64_t* dataSize) {
  WavFileLayout layout;
  if (ReadWavLayout(path, &layout) != WAV_WALK_OK) return 0;
  if (rate) *rate = static_cast<int32_t>(layout.SampleRate);
  if (channels) *channels = layout.Channels;
  // A 4-byte block with 2 channels gives 2 bytes per sample; the division relies on an OK walk
  // leaving Channels nonzero.
  if (bytesPerSample) *bytesPerSample = layout.BlockAlign / layout.Channels;
  if (dataSize) *dataSize = layout.DataBytes;
  return 1;
}

int ReadWavTimeChunk(const char* path, char* buffer) {
  void* file = OpenRecordingFileForReading(path);
  if (!file) return 0;
  uint8_t riff[12];
  int found = 0;
  if (ReadRecordingBytes(file, riff, sizeof riff) == sizeof riff && std::memcmp(riff, "RIFF", 4) == 0) {
    // The RIFF size counts from byte 8, so a chunk starting at or behind this bound would have no
    // room for a payload.
    const int64_t end = static_cast<int64_t>(GetLe32(riff + 4));
    int64_t offset = 12;
    ChunkHeader header;
    // With a 16-byte "fmt " payload and 1001 data bytes, the offsets are 12, 36 and 1045. A later
    // "TIME" chunk overwrites an earlier one.
    while (offset < end && ReadChunkHeader(file, offset, &header)) {
      if (std::memcmp(header.Id, "TIME", 4) == 0) {
        const size_t payload = header.Size < TIME_PAYLOAD_COPIED ? header.Size : TIME_PAYLOAD_COPIED;
        std::memcpy(buffer, header.Id, 4);
        // The stored size is the declared one, even when fewer payload bytes are copied.
        PutLe32(header.Size, reinterpret_cast<uint8_t*>(buffer) + 4);
        // ReadChunkHeader left the position at the payload. The terminator follows the bytes
        // really read, at most at index 68.
        const size_t got = ReadRecordingBytes(file, buffer + 8, payload);
        buffer[8 + got] = 0;
        found = 1;
      }
      // Our own recordings put "TIME" right behind odd-sized data, without a pad byte.
      offset += 8 + static_cast<int64_t>(header.Size);
    }
  }
  CloseRecordingFile(file);
  return found;
}
