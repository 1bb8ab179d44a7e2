/*
 * Prepares sound for playback from a file: it derives the rate, byte range and buffer size, fills
 * blocks through a reader, scales and meters samples, and builds log text. ReadPlaybackBlock pads
 * what it could not read with silence and reports the real byte count, which ApplyPlaybackVolume
 * can take as countedBytes to keep the padding out of the peaks. The factors come from
 * ComputeVolumeFactors and are picked per sample by FactorIndex. No globals are used: progress
 * lives in the PlaybackReadState and the peaks that callers pass in.
 */
#include "playback/playback_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Clamping comes before the cast because converting a float outside the int16_t range is
// undefined. The cast drops the fraction toward zero, so -1.9 becomes -1.
int16_t ClampSample(float value, float low, float high) {
  return static_cast<int16_t>(std::clamp(value, low, high));
}

// Channel k of sample index i for the factors and peaks: one channel uses the first entry,
// two channels alternate, four take index modulo 4 (others by channel, the fourth entry on).
int FactorIndex(VolumePath path, int channels, int64_t sample) {
  if (channels <= 1) return 0;
  if (path == VOLUME_PATH_NI_DAQMX || channels == 2) return static_cast<int>(sample & 1);
  return static_cast<int>(std::min<int64_t>(sample % channels, 3));
}

void RaisePeak(int* peaks[4], int k, int magnitude) {
  if (peaks[k] && *peaks[k] < magnitude) *peaks[k] = magnitude;
}

}  // namespace

int32_t ComputePlaybackRate(int32_t outSampleRate, int32_t fileRate) {
  if (outSampleRate < 1) return fileRate;
  // Values from 1 to 100 multiply the file's rate: 2 with 44100 gives 88200. Files above 48000
  // keep their own rate, and values above 100 are taken as the rate itself.
  if (outSampleRate <= 100) {
    if (fileRate > 48000) return fileRate;
    int64_t rate = static_cast<int64_t>(outSampleRate) * fileRate;
    return rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
  }
  return outSampleRate;
}

PlaybackSection ComputePlaybackSection(const WavFileLayout& layout, double from, double to) {
  PlaybackSection section{layout.DataStart, layout.DataBytes};
  // Both limits at zero select the whole data area.
  if (from == 0 && to == 0) return section;
  const int64_t align = layout.BlockAlign ? layout.BlockAlign : 1;
  const double perSecond = layout.AverageBytesPerSecond;
  double span = std::trunc((to - from) * perSecond);
  // The cap at 9.0e15 keeps the cast inside int64_t, and dividing then multiplying by align leaves
  // whole frames only. A reversed, empty or non-finite span gives zero bytes.
  int64_t bytes = span > 0 && std::isfinite(span)
                      ? static_cast<int64_t>(std::min(span, 9.0e15)) / align * align
                      : 0;
  int64_t skip = 0;
  if (from > 0) {
    double k = std::trunc(from * perSecond);
    int64_t whole = std::isfinite(k) ? static_cast<int64_t>(std::min(k, 9.0e15)) : 0;
    // Rounding down to a frame start keeps channels in order: with 4-byte frames, an offset of
    // 1002 becomes 1000.
    skip = whole - whole % align;
  }
  // The section ends with the data: what follows it (other chunks) is no sound.
  skip = std::min(skip, layout.DataBytes);
  section.Start = layout.DataStart + skip;
  section.Bytes = std::min(bytes, layout.DataBytes - skip);
  return section;
}

int32_t ComputePlaybackBufferBytes(int32_t channels, int32_t rate, int32_t bytesPerSample) {
  if (channels <= 0 || rate <= 0) return 0;
  const int64_t wanted = static_cast<int64_t>(channels) * rate;
  int64_t bytes = static_cast<int64_t>(channels) * 16384;
  int64_t before = bytes;
  // Doubles at least once. Two channels at 44100 want 88200, so 32768 grows to 65536 and then
  // 131072.
  do {
    before = bytes;
    bytes *= 2;
  } while (bytes < wanted);
  // Three times the previous step stays divisible by 3-byte samples: 3 * 65536 = 196608 in the
  // same example.
  if (bytesPerSample == 3) bytes = 3 * before;
  // Three blocks make the ring; keep them addressable.
  return bytes > INT32_MAX / 4 ? 0 : static_cast<int32_t>(bytes);
}

void ConvertOutputSamples(int16_t* samples, int count, uint8_t format) {
  for (int i = 0; i < count; ++i) {
    int value = samples[i];
    switch (format) {
      case 1:
        // Shifts signed samples to unsigned with the midpoint at 0x8000: -32768 becomes 0 and 0
        // becomes 0x8000.
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(value) - 0x8000u);
        break;
      case 2:
        samples[i] = static_cast<int16_t>(value >> 4);
        break;
      case 3:
        // Drops to 12 bits and moves the range from -2048..2047 to 0..4095.
        samples[i] = static_cast<int16_t>((value >> 4) + 2048);
        break;
      default:
        break;
    }
  }
}

// Decibels become amplitude factors, so -20 gives 0.1; silencing overrides every channel with 0.
void ComputeVolumeFactors(const int32_t volumeDb[4], int silenced, float factors[4]) {
  for (int k = 0; k < 4; ++k)
    factors[k] = silenced ? 0.0f
                 : volumeDb[k] ? static_cast<float>(std::pow(10.0, volumeDb[k] / 20.0))
                               : 1.0f;
}

int IsVolumeScalingNeeded(VolumePath path, const int32_t volumeDb[4], int individualActive,
                          int channels, int silenced) {
  if (silenced || volumeDb[0] != 0) return 1;
  bool others = volumeDb[1] != 0 || volumeDb[2] != 0 || volumeDb[3] != 0;
  // This path ignores individualActive, but needs a second channel for the other volumes to
  // matter.
  if (path == VOLUME_PATH_NI_DAQMX) return others && channels >= 2;
  return others && individualActive;
}

// Peaks are taken after scaling and only ever rise, so the caller must reset them; null entries
// are skipped. Channel counting restarts at sample 0 on each call, so a block must begin on a
// frame boundary.
void ApplyPlaybackVolume(VolumePath path, uint8_t* block, int64_t bytes, int bytesPerSample,
                         int channels, const float factors[4], int scale, int64_t countedBytes,
                         int* peaks[4]) {
  if (bytesPerSample == 2) {
    int64_t count = bytes / 2;
    int64_t counted = std::clamp<int64_t>(countedBytes, 0, bytes) / 2;
    for (int64_t i = 0; i < count; ++i) {
      int k = FactorIndex(path, channels, i);
      int16_t sample;
      std::memcpy(&sample, block + 2 * i, 2);
      if (scale) {
        sample = ClampSample(sample * factors[k], -32768.0f, 32767.0f);
        std::memcpy(block + 2 * i, &sample, 2);
      }
      // Widening to int first lets -32768 yield a magnitude of 32768.
      if (i < counted) RaisePeak(peaks, k, std::abs(static_cast<int>(sample)));
    }
  } else if (bytesPerSample == 1) {
    int64_t counted = std::clamp<int64_t>(countedBytes, 0, bytes);
    for (int64_t i = 0; i < bytes; ++i) {
      int k = FactorIndex(path, channels, i);
      // 8-bit samples are unsigned around 128, so they are centred before scaling. Their peaks are
      // multiplied by 256 to share the 16-bit scale: byte 255 counts as 127 * 256 = 32512.
      int value = block[i] - 128;
      if (scale) {
        value = ClampSample(value * factors[k], -128.0f, 127.0f);
        block[i] = static_cast<uint8_t>(value + 128);
      }
      if (i < counted) RaisePeak(peaks, k, std::abs(value) * 256);
    }
  } else if (bytesPerSample >= 3) {
    // Wider samples are played as they are; their top 16 bits feed the meters.
    int64_t count = bytes / bytesPerSample;
    int64_t counted = std::clamp<int64_t>(countedBytes, 0, bytes) / bytesPerSample;
    for (int64_t i = 0; i < counted && i < count; ++i) {
      const uint8_t* p = block + i * bytesPerSample + bytesPerSample - 2;
      int16_t top = static_cast<int16_t>(p[0] | (p[1] << 8));
      RaisePeak(peaks, FactorIndex(path, channels, i), std::abs(static_cast<int>(top)));
    }
  }
}

void FillPlaybackSilence(uint8_t* data, int64_t bytes, int bytesPerSample) {
  if (bytes <= 0) return;
  if (bytesPerSample < 2) {
    std::memset(data, 128, static_cast<size_t>(bytes));
    return;
  }
  // Words of 1 would put a step of 1/128 of full scale into 3-byte samples.
  if (bytesPerSample == 3) {
    std::memset(data, 0, static_cast<size_t>(bytes));
    return;
  }
  // Words of value 1 from the start of the fill (which may begin mid-word).
  for (int64_t i = 0; i < bytes; ++i) data[i] = (i & 1) ? 0 : 1;
}

int ReadPlaybackBlock(const PlaybackFileReader& reader, PlaybackReadState* state,
                      const PlaybackReadOptions& options, uint8_t* block, uint32_t bytes,
                      uint32_t* bytesRead) {
  // A pause reports a full block but leaves reader and state alone, so playback resumes at the
  // same position.
  if (options.Paused) {
    FillPlaybackSilence(block, bytes, state->BytesPerSample);
    *bytesRead = bytes;
    return 1;
  }
  uint32_t n = 0;
  uint32_t request = bytes;
  int result = 1;
  bool emptyWrap = false;  // the last wrap read nothing: an empty section must not spin
  for (;;) {
    int64_t available = std::max<int64_t>(0, state->RemainingBytes);
    uint32_t want = static_cast<uint32_t>(std::min<int64_t>(request, available));
    uint32_t g = 0;
    if (want > 0) result = reader.Read(reader.Context, block + n, want, &g);
    // Capping the reported count keeps n within bytes, so bytes - n cannot wrap around.
    if (g > want) g = want;
    n += g;
    if (n >= bytes || !options.SeamlessLoop) {
      state->RemainingBytes -= g;
      break;
    }
    // Looping refills the block from the section start. With a 100-byte section and a 250-byte
    // block, the reads bring 100, 100 and 50 bytes, leaving 50 remaining.
    if (options.LoopPlaying) {
      // A section that ends exactly at a block boundary wraps at the next read, so the loop
      // only ends when a wrap brings nothing.
      if (g == 0 && emptyWrap) break;
      emptyWrap = g == 0;
      if (!reader.Seek(reader.Context, state->SectionStart)) {
        state->RemainingBytes = 0;
        break;
      }
      state->RemainingBytes = state->SectionBytes;
      request = bytes - n;
      continue;
    }
    if (!options.PlaylistSeamless || !options.ContinuePlaylist) {
      // A short read keeps the rest for a later call; a read of nothing marks the end.
      state->RemainingBytes = g ? state->RemainingBytes - g : 0;
      break;
    }
    // Must precede ContinuePlaylist, which receives the state and may set a new RemainingBytes for
    // the next pass.
    state->RemainingBytes -= g;
    if (!options.ContinuePlaylist(options.Context, state)) {
      state->RemainingBytes = 0;
      break;
    }
    request = bytes - n;
    if (g == 0 && emptyWrap) break;
    emptyWrap = g == 0;
  }
  FillPlaybackSilence(block + n, static_cast<int64_t>(bytes) - n, state->BytesPerSample);
  *bytesRead = n;
  return result;
}

void FormatPlaybackVolumeText(const int32_t volumeDb[4], char* text, size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  size_t used = 0;
  for (int k = 0; k < 4; ++k) {
    int32_t value = volumeDb[k];
    if (value == 0) continue;
    // Equal first and second volumes are shown once, without a label: -6, -6, 0, 3 gives " -6dB
    // ch4: +3dB".
    if (k == 1 && value == volumeDb[0]) continue;
    bool label = !(k == 0 && value == volumeDb[1]);
    char part[48];
    if (label)
      std::snprintf(part, sizeof part, " ch%d: %s%ddB", k + 1, value > 0 ? "+" : "", value);
    else
      std::snprintf(part, sizeof part, " %s%ddB", value > 0 ? "+" : "", value);
    int written = std::snprintf(text + used, size - used, "%s", part);
    if (written < 0 || used + written >= size) break;
    used += written;
  }
}

void FormatPlaybackLogLine(const char* stamp, const char* path, const int32_t volumeDb[4],
                           char* text, size_t size) {
  // Four entries of at most 19 characters fit easily.
  char volume[256];
  FormatPlaybackVolumeText(volumeDb, volume, sizeof volume);
  std::snprintf(text, size, "%s %s%s\r\n", stamp, path, volume);
}

void FormatTestSignalLogLine(const char* stamp, char* text, size_t size) {
  int written = std::snprintf(text, size, "\r\n%s ", stamp);
  // Turns the spaces inside the stamp into tabs too, not just the one after it. The bounds matter
  // because snprintf returns the untruncated length, which can exceed size.
  for (int i = 0; i < written && static_cast<size_t>(i) < size && text[i]; ++i)
    if (text[i] == ' ') text[i] = '\t';
  size_t used = std::strlen(text);
  std::snprintf(text + used, size - used, "Test_signal_playback");
}
