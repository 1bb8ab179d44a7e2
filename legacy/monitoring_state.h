// Whether a monitoring run is on, and the flags that the start-up and the menu set for it.
#pragma once
#include <cstdint>

extern int32_t gMonitoring;          // 1 while a monitoring run is on
extern int32_t gDisplayFrozen;       // the display stops scrolling (not saved)
extern int32_t gAutoStartRequested;  // "/AUT" on the command line
