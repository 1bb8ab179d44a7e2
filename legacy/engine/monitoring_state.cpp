/*
 * Defines the zero-initialised globals that monitoring and block processing share from block to
 * block.
 */
#include "legacy/engine/monitoring_state.h"

int32_t gMonitoring;
int32_t gDisplayFrozen;
int32_t gAutoStartRequested;

int32_t gOverloadPending;
int32_t gAwaitingHandshake;
int64_t gIntervalDue;
uint32_t gTimeProgramMask;
int32_t gDigitalInputsUsed;
char gSessionText[TIME_TEXT_SIZE];
