/*
 * Defines the control outputs' state words, which start as zeros.
 */
#include "legacy/settings/control_output_state.h"

ControlOutputState gControlOutputs;
