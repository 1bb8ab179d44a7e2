// The state words of the control outputs: bit i is the state of channel i. They outlive the
// monitoring runs and are cleared only with the control output settings.
#pragma once
#include <cstdint>

struct ControlOutputState {
  uint32_t State;
  uint32_t Previous;
  uint32_t Masks[8];  // 1 << channel, set at each monitoring start
};

extern ControlOutputState gControlOutputs;
