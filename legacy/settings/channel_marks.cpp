/*
 * Starts with zeroed button states and no channel recorded yet.
 */
#include "legacy/settings/channel_marks.h"

int32_t gChannelButtonStates[CHANNEL_COUNT];
int32_t gLastRecordedChannel = -1;
