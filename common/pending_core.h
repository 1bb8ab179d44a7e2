// Platform-free state and functions that later work builds in their own files; the
// configuration defaults reset them already. Whoever builds one moves its declaration into its
// own header and deletes it here and its stub in pending_core.cpp.
#pragma once
#include <cstdint>

// Trigger decision: one array in four parts (channel buttons 0..7, toggle latches 8..79,
// previous states 80..151, current states 152..223).
constexpr int TRIGGER_FLAG_COUNT = 224;
extern int32_t gTriggerFlags[TRIGGER_FLAG_COUNT];

// Window timers: monitoring is to be started again by the watchdog.
extern int32_t gWatchdogRestart;

// WAV recordings: channel of the last opened recording, -1 none.
extern int32_t gLastRecordedChannel;

// Configuration dialog: the channel of the channel page and the slot of the device page.
extern uint8_t gDialogChannel;
extern uint8_t gSelectedDeviceSlot;

// Control outputs: bit c = channel c on, now and at the previous update.
extern uint32_t gControlOutputState;
extern uint32_t gControlOutputPrevious;

// Call result file names: a blank and the date as YYYY-MM-DD.
constexpr int CALL_STATISTICS_DATE_SIZE = 16;
extern char gCallStatisticsDate[CALL_STATISTICS_DATE_SIZE];
// Writes a blank and today's date as YYYY-MM-DD.
void FormatTodayIsoDate(char* text);
