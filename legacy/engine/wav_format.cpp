/*
 * Finds the format and the sample data of a WAV file by walking its chunks from byte 12 on.
 * ReadWavHeaderInfo does the walk and the other two readers are built on it. It opens and closes
 * the file itself and resets the result first, so after a failure the caller can still tell from
 * FormatSeen whether a format was found but refused.
 */
#include "legacy/engine/wav_format.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_CHUNKS = 10;
constexpr int RIFF_HEADER_BYTES = 12;
constexpr int HEADER_BYTES = 44;
constexpr int PCM_FORMAT_BYTES = 16;
constexpr int EXTENSIBLE_FORMAT_BYTES = 40;
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// The PCM sub-format of an extensible format: {00000001-0000-0010-8000-00AA00389B71}.
constexpr uint8_t PCM_SUBFORMAT[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Positions beyond 2 GB: a WAV file may hold up to 4 GB.
int SeekTo(std::FILE* file, int64_t position, int origin) {
#ifdef _WIN32
  return _fseeki64(file, position, origin);
#else
  return fseeko(file, static_cast<off_t>(position), origin);
#endif
}

int64_t TellPosition(std::FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return ftello(file);
#endif
}

uint32_t Little32(const uint8_t* bytes) {
  // The top byte is widened before the shift, as a value of 128 or more would otherwise run into
  // the sign bit of an int.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
uint16_t Little16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

bool IsAcceptedFormat(const uint8_t* format, uint32_t formatBytes) {
  const uint16_t tag = Little16(format);
  const uint16_t channels = Little16(format + 2);
  const uint32_t rate = Little32(format + 4);
  const uint16_t blockAlign = Little16(format + 12);
  const uint16_t bits = Little16(format + 14);
  if (tag == FORMAT_EXTENSIBLE) {
    if (formatBytes < EXTENSIBLE_FORMAT_BYTES) return false;
    // The sub-format starts at byte 24 of an extensible format, so it is read only after the size
    // check above.
    if (std::memcmp(format + 24, PCM_SUBFORMAT, sizeof PCM_SUBFORMAT) != 0) return false;
  } else if (tag != FORMAT_PCM) {
    return false;
  }
  // The rate is later stored in a signed 32-bit field, hence the upper limit.
  if (channels < 1 || rate < 1 || rate > 0x7FFFFFFF) return false;
  // Odd bit depths round up to whole bytes: 12 bits take 2 bytes, so a stereo file needs a block
  // align of 4.
  const int bytesPerSample = (bits + 7) / 8;
  return bytesPerSample >= 1 && bytesPerSample <= 4 && blockAlign == channels * bytesPerSample;
}

}  // namespace

bool ReadWavHeaderInfo(const char* path, WavHeaderInfo* info) {
  *info = WavHeaderInfo{0, 0, 0, -1, 0, false};
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  bool found = false;
  uint8_t header[HEADER_BYTES];
  // A whole 44-byte header is demanded although the walk starts at 12, so a shorter file is
  // refused at once.
  if (std::fread(header, 1, sizeof header, file) == sizeof header &&
      std::memcmp(header, "RIFF", 4) == 0 && SeekTo(file, 0, SEEK_END) == 0) {
    const int64_t fileBytes = TellPosition(file);
    // Chunk sizes are taken as they stand: the program's own files carry no pad bytes.
    int64_t position = RIFF_HEADER_BYTES;
    for (int chunk = 0; chunk < MAX_CHUNKS; ++chunk) {
      uint8_t chunkHeader[8];
      if (SeekTo(file, position, SEEK_SET) != 0 ||
          std::fread(chunkHeader, 1, sizeof chunkHeader, file) != sizeof chunkHeader)
        break;
      const uint32_t size = Little32(chunkHeader + 4);
      const int64_t body = position + 8;
      if (std::memcmp(chunkHeader, "fmt ", 4) == 0 && !found) {
        info->FormatSeen = true;
        uint8_t format[EXTENSIBLE_FORMAT_BYTES] = {};
        // A format of 18 bytes is read as 18, one of 100 only as far as 40; the rest of the buffer
        // stays zero.
        const uint32_t wanted = size < sizeof format ? size : sizeof format;
        if (size < PCM_FORMAT_BYTES || std::fread(format, 1, wanted, file) != wanted ||
            !IsAcceptedFormat(format, size))
          break;
        info->Channels = Little16(format + 2);
        info->SampleRate = static_cast<int32_t>(Little32(format + 4));
        // IsAcceptedFormat has ruled out zero channels and a block align that does not divide
        // evenly.
        info->BytesPerSample = Little16(format + 12) / info->Channels;
        found = true;
      } else if (std::memcmp(chunkHeader, "data", 4) == 0 && info->DataOffset < 0) {
        info->DataOffset = body;
        // A size field larger than the file is cut: 1000 stated with 600 bytes left gives 600.
        const int64_t available = fileBytes > body ? fileBytes - body : 0;
        info->DataBytes = size < available ? size : available;
      }
      // The two chunks may come in either order, so the walk ends only when both are known.
      if (found && info->DataOffset >= 0) break;
      // The next position comes from the size field, not from how much was read. A 16-byte format
      // at 12 puts the next chunk at 36 and its body at 44.
      position = body + size;
    }
  }
  std::fclose(file);
  return found;
}

// On failure the three outputs keep what the caller had in them.
bool ReadWavFormatInfo(const char* path, int32_t* sampleRate, int32_t* bytesPerSample,
                       int32_t* channels) {
  WavHeaderInfo info;
  if (!ReadWavHeaderInfo(path, &info)) return false;
  *sampleRate = info.SampleRate;
  *bytesPerSample = info.BytesPerSample;
  *channels = info.Channels;
  return true;
}

int32_t GetWavChannelCount(const char* path) {
  WavHeaderInfo info;
  return ReadWavHeaderInfo(path, &info) ? info.Channels : 2;
}
