#include "legacy/playback/playback_sizes.h"

#include <cstdint>

#include "legacy/engine/log_texts.h"

PlaybackSizes ComputePlaybackSizes(int32_t channels, int32_t rate, int32_t bytesPerSample) {
  const int64_t wanted = static_cast<int64_t>(channels) * rate;
  int64_t bytes = static_cast<int64_t>(channels) * 16384;
  do {
    bytes *= 2;
  } while (bytes < wanted);
  if (bytesPerSample == 3) bytes = bytes * 3 / 2;
  // A header claiming a huge rate or channel count gets no ring (out of memory), not a wrap.
  if (3 * bytes > INT32_MAX / 2) return {0, 0};
  return {static_cast<int32_t>(bytes), static_cast<int32_t>(3 * bytes)};
}

int32_t ChoosePlaybackRate(int32_t outSampleRate, int32_t fileRate) {
  return outSampleRate > 0 ? outSampleRate : fileRate;
}

std::string FormatPlaybackLogLine(const LocalDateTime& time, const char* path) {
  return FormatLocalDateTime(time) + " " + (path ? path : "") + "\r\n";
}
