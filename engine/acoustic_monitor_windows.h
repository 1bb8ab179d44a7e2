// The acoustic monitor's waveOut output: set-up at monitoring start, one block at a time on
// the block road, and close at monitoring stop. All on the GUI thread, outside the processing
// lock; waveOut runs without callbacks.
#pragma once

#include "engine/acoustic_monitor.h"

// Prepares the channel's monitor and opens its output, primed with four silent buffers.
void SetUpAcousticMonitor(int channel);
// Turns the current block of the channel's device into output; channelFilter -1 lets every
// channel sound, another value silences all others. 0 when off or not monitoring, else 1.
int FeedAcousticMonitor(int channel, int channelFilter);
// Resets and closes the channel's output and frees its buffers; safe when it is not open.
void CloseAcousticMonitor(int channel);
// Queues bytes of the next output buffer; returns the write result.
unsigned QueueMonitorBuffer(int channel, int bytes);
// Output buffers of the channel now in the waveOut queue.
int CountQueuedMonitorBuffers(int channel);
// Remakes a running heterodyne monitor's oscillator at the entry's CenterFrequency.
void RefillMonitorOscillator(int channel);
// The channel's run-time state (tests read it).
const MonitorRun& GetMonitorRun(int channel);
