// The platform-free half of the playback engine: the output rate, the WAV chunk walk over an
// abstract file, the played section, block sizes, output codes, volume and meter peaks, the
// block read with its seamless loop, and the playback log texts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/wav_walk.h"

// The output rate for a slot's OutSampleRate and the file's rate: below 1 the file's rate,
// 1..100 a factor (for files up to 48000 Hz), above 100 a rate in Hz.
int32_t ComputePlaybackRate(int32_t outSampleRate, int32_t fileRate);

// The played part of the data: from and to in seconds (both 0: all of it), whole frames,
// and never past the end of the data.
struct PlaybackSection {
  int64_t Start;  // file offset
  int64_t Bytes;
};
PlaybackSection ComputePlaybackSection(const WavFileLayout& layout, double from, double to);

// Bytes of one output block: c x 16384 doubled (at least once) until it holds c x rate bytes;
// for 3-byte samples three times the value before the last doubling. 0 when out of range.
int32_t ComputePlaybackBufferBytes(int32_t channels, int32_t rate, int32_t bytesPerSample);

// In place on count 16-bit samples: 1 offset binary, 2 12-bit signed, 3 12-bit offset binary,
// other codes unchanged.
void ConvertOutputSamples(int16_t* samples, int count, uint8_t format);

// 10^(dB/20) for each non-zero value, else 1; all 0 when silenced (mute or closed gate).
void ComputeVolumeFactors(const int32_t volumeDb[4], int silenced, float factors[4]);

enum VolumePath {
  VOLUME_PATH_SOUND_CARD = 0,  // 1, 2 or 4 channel factors; channels 2..4 only when individual
  VOLUME_PATH_NI_DAQMX = 1,    // factor 1 for even, 2 for odd samples
};

// Whether the block must be scaled at all.
int IsVolumeScalingNeeded(VolumePath path, const int32_t volumeDb[4], int individualActive,
                          int channels, int silenced);

// Scales a block of samples by the factor of each sample's channel (when scale is set) and
// takes the magnitudes into the peaks (peaks[k] may be null; they are raised, not reset).
// Only the first countedBytes count for the peaks. 8- and 16-bit samples are scaled; peaks are
// 16-bit magnitudes (8-bit samples count as value x 256).
void ApplyPlaybackVolume(VolumePath path, uint8_t* block, int64_t bytes, int bytesPerSample,
                         int channels, const float factors[4], int scale, int64_t countedBytes,
                         int* peaks[4]);

// Silence of the output: words of 1 for 16- and 32-bit files, zeros for 24-bit files, bytes
// of 128 for 8-bit files.
void FillPlaybackSilence(uint8_t* data, int64_t bytes, int bytesPerSample);

// What the block read needs besides the file: the flags of the moment and, for the seamless
// playlist, a way to the next file.
struct PlaybackReadState {
  int64_t RemainingBytes;
  int64_t SectionStart;
  int64_t SectionBytes;
  int BytesPerSample;
};
struct PlaybackReadOptions {
  int Paused;
  int SeamlessLoop;
  int LoopPlaying;
  int PlaylistSeamless;  // a playlist runs without delay
  // Opens the next playlist file into reader and state (at its SectionStart); 1 when it plays
  // on in the same output, 0 when reading stops here. Null: no continuation.
  int (*ContinuePlaylist)(void* context, PlaybackReadState* state);
  void* Context;
};

// Reads `bytes` into block (see ReadPlaybackData of the engine): silence while paused, the
// section's data, the wrap to SectionStart in loop mode, the seamless playlist continuation,
// and silence behind the end. *bytesRead is the count of file bytes in the block (all bytes
// while paused). Returns the last read's result (1 success).
int ReadPlaybackBlock(const PlaybackFileReader& reader, PlaybackReadState* state,
                      const PlaybackReadOptions& options, uint8_t* block, uint32_t bytes,
                      uint32_t* bytesRead);

// " ch1: -6dB ch2: +3dB" style volume part of the playback log line, after the path.
void FormatPlaybackVolumeText(const int32_t volumeDb[4], char* text, size_t size);
// stamp + " " + path + volume text + CR LF.
void FormatPlaybackLogLine(const char* stamp, const char* path, const int32_t volumeDb[4],
                           char* text, size_t size);
// CR LF + stamp with its blanks and a trailing blank as tabs + "Test_signal_playback".
void FormatTestSignalLogLine(const char* stamp, char* text, size_t size);
