// Byte layouts of a recording: the 44-byte WAV header written at the close, the 84-byte "TIME"
// chunk behind the data, the 73-byte "LBL " chunk of a comment; the split length of a file and
// the file name of a recording. Little-endian, platform-free, over plain values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "legacy/engine/log_texts.h"

constexpr int RECORDING_HEADER_BYTES = 44;
constexpr int TIME_CHUNK_BYTES = 84;
constexpr int TIME_CHUNK_HEAD_BYTES = 64;  // "TIME" up to the end of "sess"
constexpr int TIME_TEXT_BYTES = 20;
constexpr int LABEL_CHUNK_BYTES = 73;
constexpr int LABEL_TEXT_CHARS = 63;

// A recording stays below 4 GiB with its chunks: its size never exceeds this.
constexpr uint64_t RECORDING_SIZE_LIMIT = 0xFFFFFFFFull;
// Kept free behind the data for the "TIME" chunk and the "LBL " chunks of later comments.
constexpr uint64_t RECORDING_CHUNK_RESERVE = 1ull << 20;

struct RecordingFormat {
  int Channels = 1;
  int SampleRate = 0;  // the rate the device really runs at
  int BytesPerSample = 2;
};

// The header of a file with `dataBytes` of samples and its "TIME" chunk behind them.
void BuildRecordingHeader(uint8_t* out, const RecordingFormat& format, uint32_t dataBytes);

// "TIME" with "file" and "sess" (texts cut to 19 characters, NUL-padded) and "offs" (the first
// sample's 64-bit offset since the monitoring start on its device, and the frames in the file).
void BuildTimeChunk(uint8_t* out, const char* fileText, const char* sessionText,
                    uint64_t startOffset, uint32_t frames);

// "LBL " with the first 63 characters of the comment, blank-padded, then CR LF. No pad byte.
void BuildLabelChunk(uint8_t* out, const char* comment);

// Adds `bytes` to the RIFF size of a header; false, leaving it, when the file would then pass
// RECORDING_SIZE_LIMIT.
bool GrowRiffSize(uint8_t* header, uint32_t bytes);

// The samples after which a file is split: trunc(rate x minutes x 60) x channelsInFile,
// computed without overflow and capped so that the file, with `extraBytes` more data (what can
// be written before the next split check) and its chunks, stays within RECORDING_SIZE_LIMIT.
// Negative rates or minutes count as 0.
int64_t ComputeMaxFileSamples(double rate, double minutes, int channelsInFile, int bytesPerSample,
                              int64_t extraBytes);

struct WavFileNameParts {
  std::string BaseDirectory;  // ends with a backslash
  std::string ChannelName;
  std::string Prefix;
  bool DateTime = false;
  bool Track = false;
  int Digits = 0;
  int32_t FileNumber = 0;
  LocalDateTime Now;
};

// Base directory + channel name + "\" + prefix, "20YY-MM-DD HH_MM_SS" with DateTime, a blank
// between the two when both are on, the file number zero-padded to Digits with Track, then
// ".WAV". Returns the path; *nameOffset (when given) is where the file name starts.
std::string BuildWavFileName(const WavFileNameParts& parts, size_t* nameOffset = nullptr);
// The same name with "_n" before its ".WAV" (the n-th recording of one name, n from 2).
std::string NumberWavFileName(const std::string& path, int n);
