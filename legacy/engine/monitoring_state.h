// Whether a monitoring run is on, the flags that the start-up and the menu set for it, and the
// run-wide state that block processing keeps between blocks.
#pragma once
#include <cstdint>

extern int32_t gMonitoring;          // 1 while a monitoring run is on
extern int32_t gDisplayFrozen;       // the display stops scrolling (not saved)
extern int32_t gAutoStartRequested;  // "/AUT" on the command line

extern int32_t gOverloadPending;    // an overload waits for its sound
extern int32_t gAwaitingHandshake;  // triggers wait for the analysis program's answer
extern int64_t gIntervalDue;        // calendar second of the next interval-timer event
extern uint32_t gTimeProgramMask;   // bit t: some active channel or the gate uses program t
extern int32_t gDigitalInputsUsed;  // some active channel or the gate uses a DIO bit

constexpr int TIME_TEXT_SIZE = 20;
extern char gSessionText[TIME_TEXT_SIZE];  // local time of the monitoring start
