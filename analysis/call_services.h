// Call analysis: the measurement steps, call queries and the end of a file input. The
// records and defaults are in settings/call_settings.h. Platform-free; the routines that
// work on the Detected Calls lists and dialogs are in call_windows.h.
#pragma once
#include <cstdint>
#include "engine/call_flags.h"
#include "settings/call_settings.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

// Monitoring start: running values cleared, trace buffers allocated (analysis/call_measurement.h).
void CallReset(int channel);
// Releases the channel's two trace buffers.
void ReleaseCallTraceBuffers(int channel);

// Measurement steps driven by block processing.
void BeginCallMeasurement(int channel, uint64_t startSample, int newCall);
void AddCallMeasurementStep(int channel, int bin, int amplitude, int live, int index,
                            double energy);

// Index of the "current file" count column of the call statistics list.
int GetCurrentFileColumn();
// 1 when the name, blanks trimmed, ends in ".wav" or ".WAV".
int IsWavFileName(const char* name);

// Win32 only. HWND__ is the window type as windows.h declares it (HWND), so that includers
// need no windows.h.
struct HWND__;
// The end of the device's file input: the batch goes on with its next file (on a timer while
// monitoring or a block road still runs).
int FinishOfflineFile(HWND__* mainWindow, int device);
