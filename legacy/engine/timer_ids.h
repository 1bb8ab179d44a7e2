// The ids of the main window's timers, which the devices start and stop as well.
#pragma once
#include <windows.h>

enum TimerId : UINT_PTR {
  HOUSEKEEPING_TIMER = 1,
  ACQUISITION_POLL_TIMER = 2,
  PLAYLIST_DELAY_TIMER = 3,
};
