/*
 * Converts spectrogram settings between stored values, list positions and edit texts, and supplies
 * their defaults. List positions and values are tied by shifts, so the text tables must keep the
 * order of FftLengthOfIndex and OverlapCodeOfIndex. Typed numbers may use a decimal comma, and
 * contrast is clamped when parsed.
 */
#include "ui/spectrogram_settings.h"

#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "common/text.h"
#include "settings/configuration.h"

const char* const FFT_LENGTH_TEXTS[FFT_LENGTH_CHOICES] = {"64",  "128",  "256", "512",
                                                          "1024", "2048", "4096"};
// The percentage is 1 - 1/code: code 4, at position 2, gives 75.
const char* const OVERLAP_TEXTS[OVERLAP_CHOICES] = {"0", "50", "75", "87.5"};
const char* const PEAK_HOLD_TEXTS[PEAK_HOLD_CHOICES] = {"0.0", "0.5",  "1.0",      "2.0",
                                                        "5.0", "10.0", "unlimited"};
const char* const METER_MODE_TEXTS[METER_MODE_CHOICES] = {"peak level", "rms level"};

int FindFftLengthIndex(int length) {
  for (int i = 0; i < FFT_LENGTH_CHOICES; ++i)
    if (FftLengthOfIndex(i) == length) return i;
  return -1;
}

int FindOverlapIndex(int code) {
  for (int i = 0; i < OVERLAP_CHOICES; ++i)
    if (OverlapCodeOfIndex(i) == code) return i;
  return -1;
}

// Position 2 gives 64 << 2 = 256.
int FftLengthOfIndex(int index) { return 64 << index; }
int OverlapCodeOfIndex(int index) { return 1 << index; }

float ClampContrast(float contrast) {
  if (!(contrast >= 0.0f)) return 0.0f;  // also a NaN
  return contrast > CONTRAST_MAX ? CONTRAST_MAX : contrast;
}

void FormatContrastText(float contrast, char* text, size_t size) {
  std::snprintf(text, size, "%3.1f", contrast);
  TrimBlanks(text);
  TrimTrailingZeros(text);
}

bool ParseContrastText(const char* text, float* contrast) {
  // Works on a copy, so the caller's text keeps its comma: "12,5" is read as 12.5.
  char copy[16];
  std::snprintf(copy, sizeof copy, "%s", text);
  CommasToPoints(copy);
  float value;
  if (std::sscanf(copy, "%f", &value) != 1) return false;
  *contrast = ClampContrast(value);
  return true;
}

void FormatPeakHoldText(float seconds, char* text, size_t size) {
  if (seconds < 0.0f)
    std::snprintf(text, size, "unlimited");
  else
    std::snprintf(text, size, "%.1f", seconds);
}

float ParsePeakHoldText(char* text) {
  TrimBlanks(text);
  if (std::strcmp(text, "unlimited") == 0) return PEAK_HOLD_UNLIMITED;
  CommasToPoints(text);
  float seconds;
  if (std::sscanf(text, "%f", &seconds) != 1) return 1.0f;
  // A typed negative number is returned unchanged, and FormatPeakHoldText shows it as "unlimited".
  return seconds;
}

void SetSpectrogramDefaults(Configuration* record) {
  StoreDisplayFileName(record->PaletteFile, "gray.pal");
  StoreDisplayFileName(record->ContrastFile, "char1.grd");
  // This is list position 2; the overlap code 1 below is position 0, "0" percent.
  record->FftLength = 256;
  record->Enlarge = 1;
  record->Overlap = 1;
  record->WindowType = 1;
  record->FloatFft = 0;
  record->SpectrumDisplay = 0;
  record->PeakHoldTime = 1.0f;
  record->MeterMode = 0;
  record->DisplayColumns = 1;
  record->DispSpectrogramContrast = 40.0f;
}

void StoreDisplayFileName(char (&field)[32], const char* name) {
  std::snprintf(field, sizeof field, "%s", name);
}
