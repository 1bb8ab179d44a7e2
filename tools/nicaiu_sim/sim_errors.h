// Status codes of the simulator and their texts. Our own numbers, except the
// one the program acts on (DAQMX_ERROR_NO_ROOM_IN_BUFFER).
#pragma once
#include <cstdint>
#include <string>

#include "drivers/nidaqmx_api.h"

enum SimError : int32_t {
  SIM_OK = 0,
  SIM_ERROR_INJECTED = -209100,  // a convenient code for [Errors] entries
  SIM_ERROR_INVALID_TASK = -209001,
  SIM_ERROR_INVALID_DEVICE = -209002,
  SIM_ERROR_INVALID_CHANNEL = -209003,
  SIM_ERROR_INVALID_VALUE = -209004,
  SIM_ERROR_RATE_TOO_HIGH = -209005,
  SIM_ERROR_TASK_RUNNING = -209006,
  SIM_ERROR_TASK_NOT_RUNNING = -209007,
  SIM_ERROR_MIXED_CHANNELS = -209008,
  SIM_ERROR_NO_CHANNELS = -209009,
  SIM_ERROR_NO_SAMPLE_CLOCK = -209010,
  SIM_ERROR_RESOURCE_RESERVED = -209011,
  SIM_ERROR_BUFFER_TOO_SMALL = -209012,
  SIM_ERROR_TIMEOUT = -209013,
  SIM_ERROR_OUTPUT_BUFFER_EMPTY = -209014,
  SIM_ERROR_DUPLICATE_TASK_NAME = -209015,
  SIM_ERROR_INPUT_OVERWRITTEN = -209016,  // read too late: the input buffer overflowed
  SIM_ERROR_NO_ROOM = DAQMX_ERROR_NO_ROOM_IN_BUFFER,
};

// Every text begins with "Simulator: "; unknown negative codes get a generic text.
std::string SimErrorText(int32_t status);
