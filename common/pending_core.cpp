// Stubs of functions whose real bodies come with later work; each is deleted when built.

#include "common/pending_core.h"

#include <cstdio>

#include "common/clock.h"
#include "common/time_stamps.h"
#include "settings/file_naming.h"

// Will build the path of a channel's call result file from the recording folder.
void BuildCallFileName(int channel, char* path, int kind, int recent) { path[0] = 0; }

int32_t gTriggerFlags[TRIGGER_FLAG_COUNT];
int32_t gWatchdogRestart;
int32_t gLastRecordedChannel = -1;
uint8_t gDialogChannel;
uint8_t gSelectedDeviceSlot;
uint32_t gControlOutputState;
uint32_t gControlOutputPrevious;
char gCallStatisticsDate[CALL_STATISTICS_DATE_SIZE];

// Will come with the file naming; already complete.
void FormatTodayIsoDate(char* text) {
  text[0] = ' ';
  FormatIsoDate(ReadLocalTime(), text + 1, CALL_STATISTICS_DATE_SIZE - 1);
}
