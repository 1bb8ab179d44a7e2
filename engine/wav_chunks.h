// Byte layouts of a recording: the 44-byte PCM header and the chunks behind the data.
// All numbers little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int WAV_HEADER_SIZE = 44;
constexpr int TIME_CHUNK_SIZE = 92;  // with its 8-byte chunk header
constexpr int TIME_TEXT_FIELD = 24;
constexpr int BEXT_CHUNK_SIZE = 866;
constexpr int BEXT_PAYLOAD_SIZE = 858;
constexpr int BEXT_DESCRIPTION_SIZE = 256;
constexpr int BEXT_ORIGINATOR_SIZE = 64;  // Originator and OriginatorReference together
constexpr int BEXT_CODING_HISTORY_OFFSET = 602;
constexpr int BEXT_CODING_HISTORY_SIZE = 256;
constexpr int SPL_VALUE_BYTES = 8;     // text bytes per channel
constexpr int RIFF_SIZE_OFFSET = 4;
constexpr int WAV_DATA_SIZE_OFFSET = 40;

void PutLe16(uint32_t value, uint8_t* at);
void PutLe32(uint32_t value, uint8_t* at);
uint32_t GetLe32(const uint8_t* at);
uint16_t GetLe16(const uint8_t* at);

// The canonical PCM header: riffSize at offset 4, dataBytes at offset 40.
void BuildWavHeader(uint8_t* header, int channels, int32_t sampleRate, int bytesPerSample,
                    uint32_t dataBytes, uint32_t riffSize);

// "TIME": the recording and run start texts (cut to 24 bytes, NUL-padded), the first
// sample frame's offset and the frames in the file.
void BuildTimeChunk(uint8_t* chunk, const char* fileTimeText, const char* runStartText,
                    uint64_t startOffset, uint32_t frames);

// "bext": description and coding history cut to their fields; originator cut to 64 bytes;
// the origination date and time come from a MM/DD/YY hh:mm:ss stamp.
void BuildBextChunk(uint8_t* chunk, const char* description, const char* originator,
                    const char* fileTimeText, uint64_t startOffset, const char* codingHistory);

// "SPL ": n values as "%.1f" TAB, NUL-padded to 8n bytes. Returns the chunk's bytes
// (8n + 8); chunk holds at least 8 + 8 x n bytes.
int BuildSplChunk(uint8_t* chunk, const float* values, int n);
