// Run state of monitoring that the platform-free engine reads, and the small helpers of
// monitoring start, stop and pause that need no window.
#pragma once
#include <cstdint>

extern int32_t gMonitoring;       // monitoring runs
extern int32_t gSkipInputBlocks;  // returned buffers are not processed
// Timer ticks since the last processed block; block processing and StartMonitoring clear it.
extern int32_t gWatchdogTicks;

// Armed of every active channel = not paused.
void SetActiveChannelsPaused(int paused);

// Channels of a device that get their own LOG lines and recordings: every assigned channel,
// or only the first in multichannel-file mode.
int CountLoggedChannels(int device);

// A time program whose rows have no from (to) time while its from (to) reference is sun
// relative gets offset 0 from the sun event in its first row.
void SetSunRelativeDefaultTimes(int program);

// Every active channel uses the limited permanent trigger and its run time is over.
bool IsLimitedPermanentTriggerOver();
