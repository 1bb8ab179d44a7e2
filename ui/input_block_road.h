// The window messages of returned wave buffers; the block road they start is in
// engine/block_road.h.
#pragma once
#include <windows.h>

// MM_WIM_DATA: a sound-card buffer came back (lParam is its header).
void HandleWaveInData(HWND window, LPARAM header);
// MM_WOM_DONE: a played buffer came back, from the playback output or a loop-back input.
void HandleWaveOutDone(HWND window, LPARAM header);

// DeviceState index carried in a wave header's user word.
int GetHeaderDevice(const WAVEHDR* header);

// Gives the block road what it calls back in the window side (start-up calls it once).
void InstallBlockRoadHooks();
