/*
 * Turns a sample rate and FFT set-up into display texts by plain arithmetic; the window type
 * affects only the two bandwidth texts, through GetWindowBandwidth.
 */
#include "engine/fft_resolution.h"

#include <cstdio>

#include "engine/fft.h"

bool FormatFftResolution(int32_t sampleRate, int fftLength, int overlapCode, int windowType,
                         FftResolutionTexts* texts) {
  *texts = {};
  if (sampleRate <= 0 || fftLength <= 0 || overlapCode <= 0) return false;
  const double rate = sampleRate;
  const double bandwidth = GetWindowBandwidth(windowType) * rate / fftLength;
  std::snprintf(texts->BandwidthHz, sizeof texts->BandwidthHz, "%4i",
                static_cast<int>(bandwidth + 0.5));
  std::snprintf(texts->ResolutionHz, sizeof texts->ResolutionHz, "%4i",
                static_cast<int>(rate / fftLength));
  // The overlap code divides the time step: length 512 at 44100 Hz with code 2 gives 512000 /
  // 88200, shown as 5.80.
  std::snprintf(texts->ResolutionMs, sizeof texts->ResolutionMs, "%3.2f",
                fftLength * 1000.0 / (rate * overlapCode));
  std::snprintf(texts->BandwidthMs, sizeof texts->BandwidthMs, "%3.1f", 1000.0 / bandwidth + 0.05);
  return true;
}
