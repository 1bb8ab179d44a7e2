// Two marks of the channels kept outside the configuration that applying the defaults clears
// as well: the channel buttons' states and the channel that opened a recording last.
#pragma once
#include <cstdint>

#include "legacy/settings/configuration.h"

// The channel buttons' states (trigger source 23 reads the entry of its own channel).
extern int32_t gChannelButtonStates[CHANNEL_COUNT];
// The channel that opened a recording last since the defaults were applied; -1 for none.
extern int32_t gLastRecordedChannel;
