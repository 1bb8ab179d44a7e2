// The one walk of a WAV file's header: the RIFF form, "fmt " and "data", for playback, file
// inputs and the format reads.
#pragma once
#include <cstdint>

// A file as the walk and the block read see it. Read fills up to `bytes` and reports the
// count (0 at the end); Seek is absolute. Both return 1 on success, 0 on failure.
struct PlaybackFileReader {
  void* Context;
  int (*Read)(void* context, void* data, uint32_t bytes, uint32_t* bytesRead);
  int (*Seek)(void* context, int64_t offset);
  int64_t (*Size)(void* context);
};

struct WavFileLayout {
  uint16_t Channels;
  uint32_t SampleRate;
  uint32_t AverageBytesPerSecond;
  uint16_t BlockAlign;
  uint16_t BitsPerSample;
  int64_t DataStart;  // file offset of the first sample byte
  int64_t DataBytes;  // whole frames, no more than the file holds
  uint16_t FormatTag; // 1 PCM, 0xFFFE extensible (then with the PCM sub-format)
};

enum WavWalkResult {
  WAV_WALK_OK = 0,
  WAV_WALK_NOT_RIFF = 1,     // the first four bytes are not "RIFF" (or fewer than 44 bytes)
  WAV_WALK_NOT_FOUND = 2,    // no "WAVE" form, "fmt " or "data" within 10 chunks, or a seek failed
  WAV_WALK_BAD_HEADER = 3,   // a format that cannot be played or a chunk before "data" running past the file
  WAV_WALK_NOT_PCM = 4,      // samples that are not integer PCM (float, A-law, mu-law, ...)
};

constexpr int WAV_WALK_MAX_CHUNKS = 10;
// Limits beyond which a format is taken for a damaged header.
constexpr uint16_t PLAYBACK_MAX_CHANNELS = 64;
constexpr uint32_t PLAYBACK_MAX_FILE_RATE = 10000000;
constexpr int PLAYBACK_MAX_BYTES_PER_SAMPLE = 4;

// Finds the "WAVE" form among the first 10 top-level chunks, then "fmt " and "data" among
// its first 10 sub-chunks each (sizes rounded up to even). A "data" chunk that runs past the
// end of the file (a recording cut short) holds the whole frames that are there. Only integer
// PCM, plain or extensible, is taken. The reader is left at the data on success.
// The one header walk of the program: playback, file inputs and the format reads use it.
WavWalkResult WalkPlaybackFile(const PlaybackFileReader& reader, WavFileLayout* layout);

// The message for a file that the walk refused, behind its path (" is not a valid .WAV
// file!" and the like); empty for WAV_WALK_OK and for the refusals that carry no text.
const char* DescribeWavWalkRefusal(WavWalkResult result);
