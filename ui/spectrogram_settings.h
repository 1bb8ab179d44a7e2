// Values of the spectrogram settings dialog as texts and list positions; no windows here.
#pragma once
#include <cstddef>
#include <cstdint>

struct Configuration;

constexpr int FFT_LENGTH_CHOICES = 7;  // 64 .. 4096
constexpr int OVERLAP_CHOICES = 4;     // codes 1, 2, 4, 8
constexpr int ENLARGE_CHOICES = 4;
constexpr int COLUMN_CHOICES = 8;
constexpr int METER_MODE_CHOICES = 2;
constexpr int PEAK_HOLD_CHOICES = 7;
constexpr float PEAK_HOLD_UNLIMITED = -1.0f;
constexpr float CONTRAST_MAX = 100.0f;

extern const char* const FFT_LENGTH_TEXTS[FFT_LENGTH_CHOICES];
extern const char* const OVERLAP_TEXTS[OVERLAP_CHOICES];
extern const char* const PEAK_HOLD_TEXTS[PEAK_HOLD_CHOICES];
extern const char* const METER_MODE_TEXTS[METER_MODE_CHOICES];

// List position of a length or an overlap code; -1 when the list has no entry for it.
int FindFftLengthIndex(int length);
int FindOverlapIndex(int code);
// 64 x 2^index and the codes 1, 2, 4, 8; the caller passes a listed index.
int FftLengthOfIndex(int index);
int OverlapCodeOfIndex(int index);

// The contrast as the threshold edit shows it: "%3.1f" without trailing zeros ("40", "12.5").
void FormatContrastText(float contrast, char* text, size_t size);
// A typed threshold, clamped to 0..100; false (contrast kept) when it holds no number.
bool ParseContrastText(const char* text, float* contrast);
float ClampContrast(float contrast);

// "%.1f" of the seconds, "unlimited" for a negative time.
void FormatPeakHoldText(float seconds, char* text, size_t size);
// Blanks trimmed in place; "unlimited" gives -1, a number its value, anything else 1 s.
float ParsePeakHoldText(char* text);

// What "Default!" puts into the record.
void SetSpectrogramDefaults(Configuration* record);

// Stores a file name into a 32-byte field of the record; a longer name is cut to 31
// characters.
void StoreDisplayFileName(char (&field)[32], const char* name);
