// FIR filter design by frequency sampling, its complex FFT and its windows. Platform-free.
#pragma once
#include <cstdint>

// Designs n Q15 coefficients (32767 = gain 1), n a power of two from 4 to FIR_MAX_TAPS.
// Without a response file b is the cut-off bin and highPass chooses high-pass (non-zero) or
// low-pass (0); with one (a ".flf" path) b is the sample rate in Hz and highPass is unused.
// window is an ApplyFloatWindow type. Returns 0 when the response file cannot be read (or n is
// not a valid length) and then writes nothing; else the file's gain code (trunc(10 x largest /
// smallest gain) when that ratio is below 40, else 1), 1 without a file.
int DesignFirFilter(int highPass, const char* responseFile, int taps, int b, int window,
                    int16_t* coefficients);

// In-place radix-2 complex FFT of n points (a power of two), no scaling. The forward
// transform (inverse 0) clears im first.
void ComputeFloatFft(float* re, float* im, int inverse, int n);

// Multiplies n values by a periodic window: 1 Hamming, 2 Hann, 3 three-term, 4 triangle,
// 5 flat top, 6 four-term, 7 Gaussian; other types leave the values unchanged.
void ApplyFloatWindow(float* values, int n, int type);

constexpr int FIR_MAX_TAPS = 65536;

// Texts of the box shown when a ".flf" file held more than the table takes.
extern const char FLF_IMPORT_CAPTION[];
// The box's text for a pair limit of `limit`.
void FormatFlfImportWarning(char* text, int textSize, int limit);
// Shows (queues, when monitoring is being started inside block handling) the import warning
// with the owner window; DesignFirFilter calls it.
void ShowFlfImportWarning(void* owner);
