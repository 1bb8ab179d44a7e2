/*
 * Builds the window title text for a playing file: the time left from the byte count, then the
 * title with file name and time appended.
 */
#include "playback/playback_title.h"

#include <cstdio>
#include <cstring>

#include "common/time_stamps.h"

namespace {

constexpr ptrdiff_t FIRST_TITLE_PARENTHESIS = 2;

}  // namespace

void FormatRemainingPlayTime(int hasFile, int64_t remainingBytes, int bytesPerSample, int channels,
                             int32_t rate, char* text, size_t size) {
  if (size > 0) text[0] = '\0';
  const int64_t frameBytes = static_cast<int64_t>(bytesPerSample) * channels;
  if (!hasFile || remainingBytes < 1 || frameBytes <= 0 || rate <= 0) return;
  // Whole frames only: 176400 bytes of 16-bit stereo are 44100 frames, one second at 44100 Hz.
  const int64_t frames = remainingBytes / frameBytes;
  char time[64];
  FormatHoursMinutesSeconds(time, static_cast<double>(frames) / rate, 0, 0, 1, 1);
  std::snprintf(text, size, "%s", time);
}

int ComposePlayingTitle(const char* title, const char* fileName, const char* remaining, char* out,
                        size_t size) {
  // Cutting at the first ")" drops text appended by an earlier call, so repeated updates do not
  // pile up.
  const char* parenthesis = std::strchr(title, ')');
  if (!parenthesis || parenthesis - title < FIRST_TITLE_PARENTHESIS) return 0;
  const int kept = static_cast<int>(parenthesis - title + 1);
  if (remaining[0])
    std::snprintf(out, size, "%.*s playing %s %s", kept, title, fileName, remaining);
  else
    std::snprintf(out, size, "%.*s", kept, title);
  return 1;
}
