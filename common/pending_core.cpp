// Stubs of functions whose real bodies come with later work; each is deleted when built.

#include "common/pending_core.h"

#include <cstdio>

#include "common/clock.h"
#include "common/time_stamps.h"
#include "settings/file_naming.h"

int32_t gDigitalInputPerChannel;

int32_t gWatchdogRestart;
int32_t gLastRecordedChannel = -1;
uint8_t gDialogChannel;
uint8_t gSelectedDeviceSlot;
// Will clear the step counter, trigger steps and peaks of every channel.
void ResetBlockRunState() {}
char gFileTimeTexts[8][FILE_TIME_TEXT_SIZE];

char gChannelLogText[8][4096];
char gRunStartTexts[8][RUN_START_TEXT_SIZE];


// Will append the "GPS " chunk; appends nothing for now.
int AppendGpsChunk(int channel, void* file) { return 0; }
