/*
 * Defines the monitoring flags; as globals without an initialiser they start at 0.
 */
#include "legacy/monitoring_state.h"

int32_t gMonitoring;
int32_t gDisplayFrozen;
int32_t gAutoStartRequested;
