// The resolution readouts of the spectrogram settings dialog.
#pragma once
#include <windows.h>

#include <cstdint>

// Bandwidth and frequency step (Hz), 1/bandwidth and time step (ms) of FftLength, Overlap and
// WindowType of gEditConfig at the given rate; empty readouts when they give no numbers.
void UpdateFftResolutionLabels(HWND dialog, int32_t sampleRate);
