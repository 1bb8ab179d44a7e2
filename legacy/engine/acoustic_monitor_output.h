// The acoustic monitor on its wave output: set-up at monitoring start, one feed per processed
// block, the queue of four output buffers and the device that stays open until the channel's
// next set-up.
#pragma once

// Prepares the channel's monitor for a run (needs its device record built).
void SetUpAcousticMonitor(int channel);
// Turns the channel's current block into output; 1 when handled, 0 when the monitor is off.
// filterChannel -1 lets every channel sound, else only that one.
int FeedAcousticMonitor(int channel, int filterChannel);
// The last feed of a run, at the stop.
void FinishAcousticMonitor(int channel);
// Prepares and writes the current buffer with that many bytes; moves on to the next buffer.
void QueueMonitorBuffer(int channel, int bytes);
// Headers of the channel still in the device queue.
int CountQueuedMonitorBuffers(int channel);
// A new heterodyne centre for the running oscillator; returns it cut to the tone's step.
int RetuneAcousticMonitor(int channel, int centre, int sampleRate);
// The run values the defaults clear; the outputs stay open.
void ResetAcousticMonitorRunState();
// At exit: closes the outputs and frees their buffers.
void FreeAcousticMonitorMemory();
