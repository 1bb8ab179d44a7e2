// The 16-bit fixed-point spectrum of one analysis step: Hamming window with the bit-reversal
// permutation, a real-input radix-2 transform whose every stage halves its results, and
// magnitudes from a small ratio table instead of a square root. Platform-free and bit-exact:
// the same input gives the same column on every build.
#pragma once
#include <cstdint>

constexpr int INES_FFT_MIN_LENGTH = 64;
constexpr int INES_FFT_MAX_LENGTH = 1024;
// Pairs of the largest twiddle table: N/(4d) x (d - 1) summed over d = 2, 4, .. N/4, N = 1024.
constexpr int INES_TWIDDLE_MAX_PAIRS = 1793;
constexpr int INES_HAMMING_WINDOW = 1;

// Window value w[i] in Q15 and the byte offset (2 x bit-reversed index) of input i's place in
// the work array.
struct InesWindowEntry {
  int16_t Value;
  int16_t BitReversed2;
};

// (cosine, sine) in Q15, in the order the butterflies take them.
struct InesTwiddlePair {
  int16_t Cos;
  int16_t Sin;
};

extern InesWindowEntry gWindowTable[INES_FFT_MAX_LENGTH];
extern InesTwiddlePair gTwiddleTable[INES_TWIDDLE_MAX_PAIRS];
// The last column; bins 0 .. N/2 - 1 are written.
extern int16_t gMagnitudes[INES_FFT_MAX_LENGTH / 2 + 1];

// True for the lengths the transform takes: 64, 128, 256, 512, 1024.
bool IsInesFftLength(int n);

// Fills the first n entries of `table` (gWindowTable by default). Only the Hamming window
// (type 1) exists; its values are divided by `divisor` (the monitor set-up passes 1). Returns
// false, leaving the table alone, for another length, type or a divisor below 1.
bool BuildFftWindowTable(int n, int divisor, int windowType, InesWindowEntry* table = gWindowTable);

// Fills `table` (gTwiddleTable by default) for length n and returns the pairs written, 0 for a
// length the transform does not take.
int BuildFftTwiddleTable(int n, InesTwiddlePair* table = gTwiddleTable);

// One column: n samples (8-bit unsigned around 128 when bytesPerSample is 1, else signed 16-bit;
// wider data is reduced to its top 16 bits by the caller) into magnitudes[0 .. n/2 - 1].
// Does nothing for a length the transform does not take.
void ComputeSpectrumColumn(int bytesPerSample, int n, const void* samples, int16_t* magnitudes,
                           const InesWindowEntry* window, const InesTwiddlePair* twiddle);

// The steps of ComputeSpectrumColumn, for tests and the benchmark. LoadWindowedSamples puts the
// windowed input in bit-reversed order into work[0 .. n-1]; TransformWindowedSamples leaves the
// transform divided by n in it, the real part of bin k at work[k] (k = 0 .. n/2) and its
// imaginary part at work[n - k]; MagnitudeFromParts is one bin's magnitude.
void LoadWindowedSamples(int bytesPerSample, int n, const void* samples,
                         const InesWindowEntry* window, int16_t* work);
void TransformWindowedSamples(int n, int16_t* work, const InesTwiddlePair* twiddle);
int16_t MagnitudeFromParts(int16_t re, int16_t im);
