// The road of one input block from its device into the engine: ring bookkeeping, input filter
// and decimator, open recordings, ring file, re-queue, block processing, acoustic monitor.
#pragma once
#include <windows.h>

#include <cstdint>

// MM_WIM_DATA: a sound-card buffer came back (lParam is its header).
void HandleWaveInData(HWND window, LPARAM header);
// MM_WOM_DONE: a played buffer came back, from the playback output or a loop-back input.
void HandleWaveOutDone(HWND window, LPARAM header);

// DeviceState index carried in a wave header's user word.
int GetHeaderDevice(const WAVEHDR* header);

// Channels whose recordings get the block: the assigned count, or 1 for a multichannel file.
int CountRecordingChannels(int device);
// Input filter (its overload mask, 0 without a filter) and the decimated virtual device.
uint32_t FilterAndDecimateBlock(HWND window, int device);
// Appends the device's block to each open recording of its first channels and splits a file
// that is full.
void WriteBlockToOpenRecordings(int device);
// Feeds the block of every channel of the device whose acoustic monitor is on.
void FeedAcousticMonitors(int device);

// After the outermost road: a stop asked for inside block processing, then the message boxes
// that block processing queued. Nothing while any road still runs.
void RunActionsAfterBlocks(HWND window);

// Stops monitoring now, or, while a block road runs, after it (the devices must outlive it).
void StopMonitoringSafely(HWND window, int diskFull);
