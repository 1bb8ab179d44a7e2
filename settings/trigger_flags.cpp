/*
 * Holds the storage of the trigger table, zero at program start.
 */
#include "settings/trigger_flags.h"

int32_t gTriggerFlags[TRIGGER_FLAG_COUNT];
