// Texts and arithmetic of the rodent-call setup dialog and the rodent-call wizard, kept free
// of Win32 so they build and are tested natively.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/configuration.h"

constexpr int USV_TEXT_SIZE = 64;

// The number fields of the setup dialog, as shown (channel 1's values of a record).
struct UsvSetupForm {
  char FreqLow[USV_TEXT_SIZE];    // kHz, "%6.3f"
  char FreqHigh[USV_TEXT_SIZE];   // kHz, "%6.3f"
  char MaxChange[USV_TEXT_SIZE];  // frequency bins, "%i"
  char MinDur[USV_TEXT_SIZE];     // ms, "%.2f"
  char HoldTime[USV_TEXT_SIZE];   // ms, "%.2f"
  char MinDurTotal[USV_TEXT_SIZE];  // ms, "%.2f"
};

// Channel 1's values as the fields show them: blanks and trailing zeros removed.
void FillUsvSetupForm(const Configuration& record, UsvSetupForm* form);
// Stores each field that holds a number into all eight channels (kHz to Hz, ms to s); a
// field that does not leaves every channel's earlier value.
void ReadUsvSetupForm(const UsvSetupForm& form, Configuration* record);

// The sample rate of channel 1's device slot; 0 when the slot is no slot index.
int32_t UsvChannelOneRate(const Configuration& record);

// "pixels (frequency bins) = " rate x bins / FFT length (integer division) " Hz".
void FormatUsvFrequencyStep(char* text, size_t size, int32_t rate, int64_t bins, int fftLength);
// "ms = " int(rate x ms / 1000 / FFT length x overlap) " time bins", with "!" below 3.
// A zero FFT length counts as no bins.
void FormatUsvTimeBins(char* text, size_t size, int32_t rate, double ms, int fftLength,
                       int overlap);

// An integer field ("%i" style, decimals cut); 0 and the value left alone without a number.
int ReadUsvInteger(const char* text, int64_t* value);

// Wizard: the trial duration as shown ("%.1f", trailing zeros removed).
void FormatUsvDuration(char* text, size_t size, float minutes);
// Commas become points, then "%f"; nothing parsed gives 0. Negative durations count as 0.
float ReadUsvDuration(const char* text);
// The interval timer period of a trial: minutes x 60 s, whole seconds.
int64_t UsvTimerSeconds(float minutes);
// The maximum file size in minutes that keeps a trial of that many seconds in one file.
float UsvMaxFileMinutes(int64_t timerSeconds, float minutes);
// The number of animals: "%i" of the text (0 when nothing parsed), then 1..8.
int ReadUsvChannelCount(const char* text);
