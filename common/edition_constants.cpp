/*
 * Answers both queries with fixed values, whatever the device.
 */
#include "common/edition_constants.h"

double GetDeviceFrequencyOffset(int device) { return 0.0; }

int IsOutputSelectionEnabled() { return 1; }
