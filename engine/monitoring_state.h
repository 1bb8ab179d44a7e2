// Run state of monitoring that the platform-free engine reads, and the small helpers of
// monitoring start, stop and pause that need no window.
#pragma once
#include <cstdint>

extern int32_t gMonitoring;       // monitoring runs
extern int32_t gSkipInputBlocks;  // returned buffers are not processed
// Timer ticks since the last processed block; block processing and StartMonitoring clear it.
extern int32_t gWatchdogTicks;
// Daily alarm actions: run at the next tick while monitoring (the two names share one store).
extern int32_t gAlarmRunRequested;
extern int32_t& gAlarmActionsPending;

// Armed of every active channel = not paused.
void SetActiveChannelsPaused(int paused);

// Channels of a device that get their own LOG lines and recordings: every assigned channel,
// or only the first in multichannel-file mode.
int CountLoggedChannels(int device);

// Every active channel uses the limited permanent trigger and its run time is over.
bool IsLimitedPermanentTriggerOver();
