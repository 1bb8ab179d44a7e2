/*
 * Turns plain values into the bytes and names of a recording, without touching a file. The Build
 * functions for header and chunks fill a buffer that the caller must size by the matching
 * constant, through helpers that store little-endian numbers and hand back the position behind
 * each piece. GrowRiffSize edits a header in place, and the rest computes the split length and the
 * path.
 */
#include "legacy/engine/recording_chunks.h"

#include <cstdio>
#include <cstring>

namespace {

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The top byte is widened before its shift, since a value of 0x80 or more would not fit a signed
// int.
uint32_t Get32(const uint8_t* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// A four-character id and a 32-bit size; returns the position behind them.
uint8_t* PutChunkHead(uint8_t* at, const char* id, uint32_t size) {
  std::memcpy(at, id, 4);
  Put32(at + 4, size);
  return at + 8;
}

// At most 19 characters are copied into the zeroed field, so a NUL always ends the text; a null
// text leaves 20 zeros.
uint8_t* PutTimeText(uint8_t* at, const char* id, const char* text) {
  at = PutChunkHead(at, id, TIME_TEXT_BYTES);
  std::memset(at, 0, TIME_TEXT_BYTES);
  if (text) std::memcpy(at, text, strnlen(text, TIME_TEXT_BYTES - 1));
  return at + TIME_TEXT_BYTES;
}

constexpr int MAX_NAME_DIGITS = 2048;

}  // namespace

void BuildRecordingHeader(uint8_t* out, const RecordingFormat& format, uint32_t dataBytes) {
  const uint32_t blockAlign = static_cast<uint32_t>(format.BytesPerSample * format.Channels);
  // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1000 + 36 + 84 = 1120.
  PutChunkHead(out, "RIFF", dataBytes + 36 + TIME_CHUNK_BYTES);
  std::memcpy(out + 8, "WAVE", 4);
  PutChunkHead(out + 12, "fmt ", 16);
  Put16(out + 20, 1);
  Put16(out + 22, static_cast<uint32_t>(format.Channels));
  Put32(out + 24, static_cast<uint32_t>(format.SampleRate));
  Put32(out + 28, blockAlign * static_cast<uint32_t>(format.SampleRate));
  Put16(out + 32, blockAlign);
  Put16(out + 34, static_cast<uint32_t>(format.BytesPerSample * 8));
  PutChunkHead(out + 36, "data", dataBytes);
}

void BuildTimeChunk(uint8_t* out, const char* fileText, const char* sessionText,
                    uint64_t startOffset, uint32_t frames) {
  // The size field holds 76: two texts of 8 + 20 bytes and "offs" with 8 + 12.
  uint8_t* at = PutChunkHead(out, "TIME", TIME_CHUNK_BYTES - 8);
  at = PutTimeText(at, "file", fileText);
  at = PutTimeText(at, "sess", sessionText);
  at = PutChunkHead(at, "offs", 12);
  Put32(at, static_cast<uint32_t>(startOffset));
  Put32(at + 4, static_cast<uint32_t>(startOffset >> 32));
  Put32(at + 8, frames);
}

void BuildLabelChunk(uint8_t* out, const char* comment) {
  uint8_t* at = PutChunkHead(out, "LBL ", LABEL_CHUNK_BYTES - 8);
  const size_t length = comment ? strnlen(comment, LABEL_TEXT_CHARS) : 0;
  std::memset(at, ' ', LABEL_TEXT_CHARS);
  if (length) std::memcpy(at, comment, length);
  at[LABEL_TEXT_CHARS] = '\r';
  at[LABEL_TEXT_CHARS + 1] = '\n';
}

bool GrowRiffSize(uint8_t* header, uint32_t bytes) {
  const uint64_t grown = static_cast<uint64_t>(Get32(header + 4)) + bytes;
  // The size field omits 8 bytes of the file, so they are added for the comparison; the 64-bit sum
  // cannot wrap.
  if (grown + 8 > RECORDING_SIZE_LIMIT) return false;
  Put32(header + 4, static_cast<uint32_t>(grown));
  return true;
}

int64_t ComputeMaxFileSamples(double rate, double minutes, int channelsInFile, int bytesPerSample,
                              int64_t extraBytes) {
  if (channelsInFile < 1) channelsInFile = 1;
  if (bytesPerSample < 1) bytesPerSample = 1;
  const int64_t fixedBytes = RECORDING_HEADER_BYTES + RECORDING_CHUNK_RESERVE + (extraBytes > 0 ? extraBytes : 0);
  const int64_t roomBytes = static_cast<int64_t>(RECORDING_SIZE_LIMIT) - fixedBytes;
  const int64_t cap = roomBytes > 0 ? roomBytes / bytesPerSample : 0;
  // Written as negated comparisons so that a NaN also ends here with 0.
  if (!(rate > 0) || !(minutes > 0)) return 0;
  // In floating point first: a huge setting must not overflow the integer.
  const double perChannel = rate * minutes * 60.0;
  if (perChannel * channelsInFile >= static_cast<double>(cap)) return cap;
  // Truncated per channel before multiplying, so the wanted length is whole frames: 44100 Hz, 0.5
  // minutes and 2 channels give 1323000 x 2 = 2646000.
  const int64_t wanted = static_cast<int64_t>(perChannel) * channelsInFile;
  return wanted < cap ? wanted : cap;
}

std::string BuildWavFileName(const WavFileNameParts& parts, size_t* nameOffset) {
  std::string path = parts.BaseDirectory + parts.ChannelName + "\\";
  if (nameOffset) *nameOffset = path.size();
  path += parts.Prefix;
  if (parts.DateTime) {
    char stamp[64];
    const LocalDateTime& t = parts.Now;
    std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d_%02d_%02d",
                  ((t.Year % 100) + 100) % 100, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    path += stamp;
  }
  if (parts.DateTime && parts.Track) path += ' ';
  if (parts.Track) {
    char number[32];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(parts.FileNumber));
    const int digits = parts.Digits < MAX_NAME_DIGITS ? parts.Digits : MAX_NAME_DIGITS;
    const int length = static_cast<int>(std::strlen(number));
    // Pads with the missing zeros only: 37 with 4 digits becomes "0037", while a longer number is
    // never cut.
    if (digits > length) path.append(static_cast<size_t>(digits - length), '0');
    path += number;
  }
  path += ".WAV";
  return path;
}

std::string NumberWavFileName(const std::string& path, int n) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('\\');
  // A dot counts as the extension only behind the last backslash, so a dot in a folder name is
  // passed over; without an extension the suffix goes at the end.
  const size_t stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
  return path.substr(0, stem) + "_" + std::to_string(n) + path.substr(stem);
}
