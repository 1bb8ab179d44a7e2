/*
 * Lays out WAV headers and metadata chunks byte by byte in memory the caller provides, without any
 * file access. The builders share the little-endian writers and PutText, which fills fixed-width
 * text fields, so the layout does not depend on struct packing or the machine's byte order.
 */
#include "engine/wav_chunks.h"

#include <cstdio>
#include <cstring>

void PutLe16(uint32_t value, uint8_t* at) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint32_t value, uint8_t* at) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t GetLe16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

namespace {

void PutTag(uint8_t* at, const char* tag) { std::memcpy(at, tag, 4); }

// Copies text into a zeroed field of size bytes, cut to fit.
void PutText(uint8_t* at, size_t size, const char* text) {
  // The zero fill pads short texts; one that fills the field is stored without a terminating zero.
  std::memset(at, 0, size);
  if (!text) return;
  size_t length = std::strlen(text);
  std::memcpy(at, text, length < size ? length : size);
}

}  // namespace

// Writes exactly 44 bytes. riffSize is taken as given and not derived from dataBytes.
void BuildWavHeader(uint8_t* header, int channels, int32_t sampleRate, int bytesPerSample,
                    uint32_t dataBytes, uint32_t riffSize) {
  // Bytes per frame: 2 channels of 2 bytes give 4, and at 48000 Hz a byte rate of 192000.
  const uint32_t blockAlign = static_cast<uint32_t>(bytesPerSample * channels);
  PutTag(header, "RIFF");
  PutLe32(riffSize, header + 4);
  PutTag(header + 8, "WAVE");
  PutTag(header + 12, "fmt ");
  PutLe32(16, header + 16);
  PutLe16(1, header + 20);
  PutLe16(static_cast<uint32_t>(channels), header + 22);
  PutLe32(static_cast<uint32_t>(sampleRate), header + 24);
  PutLe32(static_cast<uint32_t>(sampleRate) * blockAlign, header + 28);
  PutLe16(blockAlign, header + 32);
  PutLe16(static_cast<uint32_t>(8 * bytesPerSample), header + 34);
  PutTag(header + 36, "data");
  PutLe32(dataBytes, header + 40);
}

// Writes 92 bytes: three tagged parts at fixed offsets, which leave 24 bytes for each text.
void BuildTimeChunk(uint8_t* chunk, const char* fileTimeText, const char* runStartText,
                    uint64_t startOffset, uint32_t frames) {
  PutTag(chunk, "TIME");
  PutLe32(TIME_CHUNK_SIZE - 8, chunk + 4);
  PutTag(chunk + 8, "file");
  PutLe32(TIME_TEXT_FIELD, chunk + 12);
  PutText(chunk + 16, TIME_TEXT_FIELD, fileTimeText);
  PutTag(chunk + 40, "sess");
  PutLe32(TIME_TEXT_FIELD, chunk + 44);
  PutText(chunk + 48, TIME_TEXT_FIELD, runStartText);
  PutTag(chunk + 72, "offs");
  PutLe32(12, chunk + 76);
  // The 64-bit offset is stored low half first: 4294967298 becomes 2, then 1.
  PutLe32(static_cast<uint32_t>(startOffset), chunk + 80);
  PutLe32(static_cast<uint32_t>(startOffset >> 32), chunk + 84);
  PutLe32(frames, chunk + 88);
}

void BuildBextChunk(uint8_t* chunk, const char* description, const char* originator,
                    const char* fileTimeText, uint64_t startOffset, const char* codingHistory) {
  // Clearing the whole chunk matters because the fields not written below must read as zero.
  std::memset(chunk, 0, BEXT_CHUNK_SIZE);
  PutTag(chunk, "bext");
  PutLe32(BEXT_PAYLOAD_SIZE, chunk + 4);
  uint8_t* payload = chunk + 8;
  PutText(payload, BEXT_DESCRIPTION_SIZE, description);
  PutText(payload + 256, BEXT_ORIGINATOR_SIZE, originator);
  // The stamp is MM/DD/YY hh:mm:ss; a short one leaves the fields zero.
  const char* t = fileTimeText ? fileTimeText : "";
  // 17 characters are the full stamp, so the fixed positions read below exist.
  if (std::strlen(t) >= 17) {
    char date[11];
    // "03/09/24 14:05:06" gives the date "2024-03-09"; the time is copied from position 9. Date
    // and time fill their 10 and 8 bytes without terminators.
    std::snprintf(date, sizeof date, "20%.2s-%.2s-%.2s", t + 6, t, t + 3);
    std::memcpy(payload + 320, date, 10);
    std::memcpy(payload + 330, t + 9, 8);
  }
  PutLe32(static_cast<uint32_t>(startOffset), payload + 338);
  PutLe32(static_cast<uint32_t>(startOffset >> 32), payload + 342);
  PutText(payload + BEXT_CODING_HISTORY_OFFSET, BEXT_CODING_HISTORY_SIZE, codingHistory);
}

// Stores the values as tab-separated text with one decimal, so 61.24 and 70 become "61.2" and
// "70.0", each followed by a tab. The payload size depends on n alone: longer text is cut, shorter
// text zero-filled. The caller's chunk must hold the returned size, header included.
int BuildSplChunk(uint8_t* chunk, const float* values, int n) {
  const int size = SPL_VALUE_BYTES * n;
  PutTag(chunk, "SPL ");
  PutLe32(static_cast<uint32_t>(size), chunk + 4);
  char text[256] = "";
  size_t used = 0;
  for (int i = 0; i < n && used < sizeof text; ++i) {
    int wrote = std::snprintf(text + used, sizeof text - used, "%.1f\t", values[i]);
    if (wrote < 0) break;
    used += static_cast<size_t>(wrote);
    // snprintf returns the length it wanted, even when cut. Stepping back to the terminator keeps
    // the remaining size at 1, so later values add nothing.
    if (used >= sizeof text) used = sizeof text - 1;
  }
  PutText(chunk + 8, static_cast<size_t>(size), text);
  return size + 8;
}
