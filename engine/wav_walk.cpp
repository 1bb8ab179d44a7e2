#include "engine/wav_walk.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadExactly(const PlaybackFileReader& reader, void* data, uint32_t bytes) {
  uint32_t got = 0;
  return reader.Read(reader.Context, data, bytes, &got) && got == bytes;
}

bool ReadAt(const PlaybackFileReader& reader, int64_t offset, void* data, uint32_t bytes) {
  return reader.Seek(reader.Context, offset) && ReadExactly(reader, data, bytes);
}

enum SubChunkSearch { SUB_CHUNK_FOUND, SUB_CHUNK_MISSING, SUB_CHUNK_PAST_FILE };

// Sub-chunk headers from `first` on, each skipped by its size rounded up to even, until `id`.
// *size is the size as stored; the caller decides what a chunk that runs past the file means.
SubChunkSearch FindSubChunk(const PlaybackFileReader& reader, int64_t first, int64_t fileSize,
                            const char* id, int64_t* payload, uint32_t* size) {
  int64_t offset = first;
  for (int i = 0; i < WAV_WALK_MAX_CHUNKS; ++i) {
    uint8_t header[8];
    if (!ReadAt(reader, offset, header, sizeof header)) return SUB_CHUNK_MISSING;
    uint32_t chunkSize = Le32(header + 4);
    int64_t end = offset + 8 + chunkSize;
    if (std::memcmp(header, id, 4) == 0) {
      *payload = offset + 8;
      *size = chunkSize;
      return SUB_CHUNK_FOUND;
    }
    offset = end + (chunkSize & 1);
    if (end > fileSize) return SUB_CHUNK_PAST_FILE;
  }
  return SUB_CHUNK_MISSING;
}

WavWalkResult SearchResult(SubChunkSearch search) {
  return search == SUB_CHUNK_PAST_FILE ? WAV_WALK_BAD_HEADER : WAV_WALK_NOT_FOUND;
}

bool IsPlayableFormat(const WavFileLayout& l) {
  if (l.Channels == 0 || l.Channels > PLAYBACK_MAX_CHANNELS) return false;
  if (l.SampleRate == 0 || l.SampleRate > PLAYBACK_MAX_FILE_RATE) return false;
  if (l.BlockAlign == 0 || l.BlockAlign % l.Channels != 0) return false;
  int bytesPerSample = l.BlockAlign / l.Channels;
  return bytesPerSample >= 1 && bytesPerSample <= PLAYBACK_MAX_BYTES_PER_SAMPLE;
}

// The tail that every standard sub-format GUID shares behind its 16-bit format code.
constexpr uint8_t SUB_FORMAT_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr uint32_t EXTENSIBLE_FORMAT_BYTES = 40;

// Integer PCM: tag 1, or the extensible form with the PCM sub-format. Float (3), A-law (6),
// mu-law (7) and the rest would be read as integers and sound as noise.
bool IsIntegerPcm(const PlaybackFileReader& reader, int64_t payload, uint32_t size,
                  uint16_t tag) {
  if (tag == FORMAT_PCM) return true;
  if (tag != FORMAT_EXTENSIBLE || size < EXTENSIBLE_FORMAT_BYTES) return false;
  uint8_t subFormat[16];
  if (!ReadAt(reader, payload + 24, subFormat, sizeof subFormat)) return false;
  return Le16(subFormat) == FORMAT_PCM &&
         std::memcmp(subFormat + 2, SUB_FORMAT_TAIL, sizeof SUB_FORMAT_TAIL) == 0;
}

}  // namespace

WavWalkResult WalkPlaybackFile(const PlaybackFileReader& reader, WavFileLayout* layout) {
  *layout = WavFileLayout{};
  int64_t fileSize = reader.Size(reader.Context);
  uint8_t head[44];
  if (fileSize < static_cast<int64_t>(sizeof head) || !ReadAt(reader, 0, head, sizeof head) ||
      std::memcmp(head, "RIFF", 4) != 0)
    return WAV_WALK_NOT_RIFF;

  // Top-level chunks: the form is the one whose payload begins with "WAVE".
  int64_t form = -1;
  int64_t offset = 0;
  for (int i = 0; i < WAV_WALK_MAX_CHUNKS && offset + 12 <= fileSize; ++i) {
    uint8_t header[12];
    if (!ReadAt(reader, offset, header, sizeof header)) return WAV_WALK_NOT_FOUND;
    if (std::memcmp(header + 8, "WAVE", 4) == 0) {
      form = offset;
      break;
    }
    offset += static_cast<int64_t>(Le32(header + 4)) + 8;
  }
  if (form < 0) return WAV_WALK_NOT_FOUND;

  int64_t payload = 0;
  uint32_t size = 0;
  SubChunkSearch search = FindSubChunk(reader, form + 12, fileSize, "fmt ", &payload, &size);
  if (search != SUB_CHUNK_FOUND) return SearchResult(search);
  uint8_t format[16];
  if (size < sizeof format || payload + size > fileSize) return WAV_WALK_BAD_HEADER;
  if (!ReadAt(reader, payload, format, sizeof format)) return WAV_WALK_NOT_FOUND;
  layout->FormatTag = Le16(format);
  layout->Channels = Le16(format + 2);
  layout->SampleRate = Le32(format + 4);
  layout->AverageBytesPerSecond = Le32(format + 8);
  layout->BlockAlign = Le16(format + 12);
  layout->BitsPerSample = Le16(format + 14);
  const bool pcm = IsIntegerPcm(reader, payload, size, layout->FormatTag);

  search = FindSubChunk(reader, form + 12, fileSize, "data", &payload, &size);
  if (search != SUB_CHUNK_FOUND) return SearchResult(search);
  if (!IsPlayableFormat(*layout)) return WAV_WALK_BAD_HEADER;
  if (!pcm) return WAV_WALK_NOT_PCM;
  layout->DataStart = payload;
  // A recording cut short (or one whose writer never came back to fill in the size) holds
  // what reached the disk: the whole frames up to the end of the file.
  const int64_t present = std::max<int64_t>(0, fileSize - payload);
  layout->DataBytes = std::min<int64_t>(size, present / layout->BlockAlign * layout->BlockAlign);
  if (!reader.Seek(reader.Context, payload)) return WAV_WALK_NOT_FOUND;
  return WAV_WALK_OK;
}

const char* DescribeWavWalkRefusal(WavWalkResult result) {
  switch (result) {
    case WAV_WALK_OK: return "";
    case WAV_WALK_NOT_PCM:
      return " holds samples that are not integer PCM (float, A-law or mu-law)! Only PCM .WAV "
             "files can be played or processed.";
    default: return " is not a valid .WAV file!";
  }
}
