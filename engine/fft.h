// Windowed real FFT of one display step with 16-bit magnitudes, the window and sine tables,
// window gain and bandwidth, and the per-channel spectrum average with peak hold.
// Platform-free; nothing here allocates per transform.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

constexpr int FFT_MIN_LENGTH = 64;
constexpr int FFT_MAX_LENGTH = 4096;
constexpr int WINDOW_TYPE_COUNT = 8;
// Largest magnitude a bin can report.
constexpr int16_t FFT_MAGNITUDE_LIMIT = 32766;

enum WindowTypeCode : int16_t {
  WINDOW_RECTANGULAR = 0,
  WINDOW_HAMMING = 1,
  WINDOW_HANN = 2,
  WINDOW_THREE_TERM = 3,
  WINDOW_TRIANGULAR = 4,
  WINDOW_FLAT_TOP = 5,
  WINDOW_KAISER_BESSEL = 6,
  WINDOW_GAUSSIAN = 7,
};

// One window table entry: the window value in Q15 (32767 = 1.0) and twice the bit-reversed
// index of the entry.
struct FftWindowEntry {
  int16_t Value;
  int16_t BitReversed2;
};

// Written only by BuildFftWindowTable (the transform keeps a float copy of what it built).
extern FftWindowEntry gFftWindowTable[FFT_MAX_LENGTH];
extern float gFftTwiddles[FFT_MAX_LENGTH / 2];  // sin(2 pi i / FftLength)
extern int16_t gSpectrum[FFT_MAX_LENGTH / 2];   // magnitudes of the current step

// Fills length / divisor entries of gFftWindowTable for the window type; types outside 0..7
// give the rectangular window.
void BuildFftWindowTable(int length, int divisor, int type);
// Fills `table` with length / 2 values sin(2 pi i / length).
void BuildSineTable(float* table, int length);

// Windowed real FFT of `length` samples (a power of two, 64..4096; any other length leaves
// `out` as it was) into length / 2 magnitudes.
// `samples` are unsigned 8-bit values around 128 when fullScale <= 128, else signed 16-bit.
// Bin 0 is |Re X0| / 2N without the gain; bin k is |Xk| x gain / N, 0 below the noise floor,
// at most FFT_MAGNITUDE_LIMIT. windowTable holds `length` entries, sineTable length / 2.
void RealFftMagnitudes(int length, const void* samples, int16_t* out, const FftWindowEntry* windowTable,
                       const float* sineTable, int fullScale, float gain);

// The plain real transform behind RealFftMagnitudes: X0 .. X(length/2) of `input` (length
// floats, the lengths of RealFftMagnitudes) into re and im (length / 2 + 1 values each),
// sineTable as for RealFftMagnitudes.
// For benchmarks and tests.
void ComputeRealFft(int length, const float* input, float* re, float* im, const float* sineTable);

// The transform's vector width: 4 (SSE2) or, where the processor has AVX2 and FMA, 8 (the
// default). Returns the width now in use. Lets tests run both kernels.
int SelectFftVectorWidth(int lanes);

// Coherent gain and equivalent noise bandwidth in bins of a window type.
float GetWindowGain(int type);
float GetWindowBandwidth(int type);
// Analysis bandwidth shown beside the resolutions: bandwidth x rate / fftLength, in whole Hz.
int32_t GetAnalysisBandwidthHz(int type, int32_t sampleRate, int fftLength);

// Averaged and peak-hold magnitude spectra of one channel (FftLength / 2 bins each).
struct SpectrumAverage {
  float* Average;
  void* AverageMemory;
  float* Peak;
  void* PeakMemory;
  uint64_t* PeakTime;  // tick count (ms) of each bin's last peak
  void* PeakTimeMemory;
  float Coefficient;  // step length / 50 ms
  int32_t Bins;       // bins the buffers were allocated for
};

extern SpectrumAverage gSpectrumAverages[CHANNEL_COUNT];

// At monitoring start: allocates and clears the channel's buffers for gConfig.FftLength and
// sets the coefficient from the channel's run sample rate (configured rate when none).
// Returns 0 when an allocation failed (then the channel keeps no buffers).
int AllocateSpectrumAverage(int channel);
// At monitoring stop: releases the buffers.
void FreeSpectrumAverage(int channel);
// Per step: exponential average, peak hold and its decay after gConfig.PeakHoldTime seconds
// (negative: no decay), at the platform's tick count.
void UpdateSpectrumAverage(int channel, const int16_t* magnitudes);
// The same at a given tick count (ms).
void UpdateSpectrumAverageAt(int channel, const int16_t* magnitudes, uint64_t nowMs);
// Clears the channel's peak-hold spectrum.
void ClearSpectrumAverage(int channel);
