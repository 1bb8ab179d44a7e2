// Checks, made when monitoring starts, of the values that block processing divides by or
// indexes with. A refused value stops the start with a message that names it.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

// Checks the configuration record (and the trigger logic gates) for every channel that is
// active or serves an active channel as its trigger source. Returns 1 when monitoring may
// start; 0 with the reason in message (messageSize characters, always terminated).
int CheckProcessingSettings(const Configuration& config, char* message, int messageSize);

// Checks the run values of one opened device record (ring, step, sample size, channel
// list) against config. Returns 1 when blocks of the device may be processed; 0 with the
// reason in message.
int CheckDeviceProcessingValues(int device, const Configuration& config, char* message, int messageSize);
