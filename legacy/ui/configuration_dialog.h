// "Configuration" (dialog 124): the channels, their input devices and triggers, the display,
// the base directory and the configuration file. It works on gEditConfig and copies it into
// gConfig on OK; what the running engine wrote into gConfig meanwhile (file numbers, actual
// rates, dragged bands) stays wherever the dialog left the value as it found it.
#pragma once
#include <windows.h>

#include <cstdint>

INT_PTR CALLBACK ConfigurationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally with the main window as owner.
void ShowConfigurationDialog(HWND window);

// The largest channel count 1..8 at which the sound card takes at least one rate of the probe
// table at that bit depth; 0 when none.
uint8_t QueryWaveInFormat(int device, int bitsPerSample);
// Whether the sound card takes the format (extensible first, then plain PCM; the other way
// round with [NOWaveformatExtensible]).
bool IsWaveInFormatAccepted(int device, int channels, int rate, int bitsPerSample);
