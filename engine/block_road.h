// The road of one input block through the engine: frame count, input filter and decimator,
// open recordings, ring file, re-queue, block processing, acoustic monitor, and what waits
// until every road has ended.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "engine/input_filter.h"
#include "engine/ring_file.h"

// Window-side work that waits until no road runs. The ui fills the table at start-up; a null
// entry is skipped.
struct BlockRoadHooks {
  // Opens a file that was dropped on the main window while a road ran.
  void (*OpenDeferredDroppedFile)(HWND window);
  // Hands the recordings closed meanwhile to the analysis program.
  void (*RunQueuedHandOvers)(HWND window);
};
extern BlockRoadHooks gBlockRoadHooks;

// A returned buffer of the device may run: monitoring, blocks not skipped, an input device.
bool IsBlockRoadOpen(int device);

// Steps up to the re-queue that the sound-card and the loop-back roads share: the header's
// data becomes the device's block, its frames are counted, filtered, written to the open
// recordings and the ring file. Returns the input filter's overload mask.
uint32_t TakeBlockIntoDevice(HWND window, int device, const WAVEHDR* header);

// Block processing of the device's block under the processing lock; the display copy waits
// until the lock is left.
void ProcessBlockUnderLock(HWND window, int device, uint32_t overload);

// A buffer a sound-card input returned: taken in, re-queued, processed under the processing
// lock, fed to the acoustic monitors.
void RunWaveInRoad(HWND window, int device, const WAVEHDR* header);
// A played buffer of a loop-back input: taken in, refilled for the output, processed.
void RunLoopbackRoad(HWND window, int device, const WAVEHDR* header);

// Channels whose recordings get the block: the assigned count, or 1 for a multichannel file.
int CountRecordingChannels(int device);
// Input filter (its overload mask, 0 without a filter) and the decimated virtual device.
uint32_t FilterAndDecimateBlock(HWND window, int device);
// Feeds the device's block to its decimator and runs every complete block of the virtual
// device (the next record) down the road.
void ProcessDecimatedDevice(HWND window, int device);
// Appends the device's block to each open recording of its first channels and splits a file
// that is full.
void WriteBlockToOpenRecordings(int device);
// Feeds the block of every channel of the device whose acoustic monitor is on.
void FeedAcousticMonitors(int device);

// After the outermost road: a stop asked for inside block processing, then the message boxes
// that block processing queued, then a deferred dropped file and the queued hand-overs.
// Nothing while any road still runs.
void RunActionsAfterBlocks(HWND window);

// Stops monitoring now, or, while a block road runs, after it (the devices must outlive it);
// while a start runs, at the start's end.
void StopMonitoringSafely(HWND window, int diskFull);
