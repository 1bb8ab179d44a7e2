// Frequency response tables read from ".flf" text files: value pairs of frequency (Hz) and
// gain, blanks, tabs or line ends between the values, '.' or ',' as the decimal mark.
// Platform-free: text in, table out; the file reading is the caller's.
#pragma once
#include <cstddef>

// Pairs taken from a file and bytes of it read at most.
constexpr int FLF_MAX_PAIRS = 512;
constexpr int FLF_MAX_BYTES = 8192;
// Two leading points, the pairs and one closing point.
constexpr int FLF_MAX_POINTS = FLF_MAX_PAIRS + 3;

struct FlfResponse {
  float Frequency[FLF_MAX_POINTS];  // Hz
  float Gain[FLF_MAX_POINTS];       // dB when Decibels is set, else a factor
  int PointCount;                   // points in use, PairCount + 3
  int PairCount;                    // pairs read from the text
  int Decibels;                     // the gains are in dB
  double Peak;                      // largest and smallest gain below the Nyquist frequency,
  double Minimum;                   // as factors
  int Truncated;                    // more pairs than the table holds, or the text filled the read
  int GainCode;                     // trunc(10 x Peak / Minimum) below a ratio of 40, else 1
};

// Reads the pairs of `text` (length bytes, no terminator needed; at most FLF_MAX_BYTES are
// used) for a sample rate of sampleRate Hz. A token that is not a finite number drops its
// pair. Returns the pair count; with 0 pairs the table is not usable.
int ParseFlfResponse(const char* text, size_t length, double sampleRate, FlfResponse* response);

// Fills gains[0 .. n-1] (n a power of two, at least 4) with the response's gain at each bin
// i x sampleRate / n as a factor, mirrored about n / 2; divided by the peak when it exceeds 1,
// except at bin 0.
void FillFlfBinGains(const FlfResponse& response, int n, double sampleRate, float* gains);
