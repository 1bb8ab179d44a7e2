// Frequency and time resolution of an FFT set-up as the spectrogram settings dialog shows them.
#pragma once
#include <cstddef>
#include <cstdint>

struct FftResolutionTexts {
  char BandwidthHz[16];   // analysis bandwidth of the window, rounded ("%4i")
  char ResolutionHz[16];  // frequency step, truncated ("%4i")
  char BandwidthMs[16];   // 1 / bandwidth ("%3.1f")
  char ResolutionMs[16];  // time step of the columns ("%3.2f")
};

// All four texts empty (false) when the rate, the length or the overlap code is not above 0.
bool FormatFftResolution(int32_t sampleRate, int fftLength, int overlapCode, int windowType,
                         FftResolutionTexts* texts);
