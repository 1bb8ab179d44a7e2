// The control outputs of tolvane_ines: when a channel's state (its trigger state, or whether
// it saves a file) switches on, the start action runs; when it switches off, the end action.
// Platform-free: the actions themselves run through gRoadHooks.RunControlOutputAction.
#pragma once
#include <cstddef>

#include "legacy/settings/configuration.h"

// The longest command line or DDE text an action sends.
constexpr size_t CONTROL_COMMAND_SIZE = 2048;

enum ControlOutputDue { CONTROL_NOTHING_DUE = 0, CONTROL_START_DUE = 1, CONTROL_END_DUE = 2 };

// Mask of channel i = 1 << i; at every monitoring start.
void InitControlOutputMasks();
// The state bit of the channel follows on; which action the change makes due (none with action
// NONE, which still tracks the state). Channels from 8 on change nothing.
ControlOutputDue StepControlOutputState(int channel, int on);
// The text of the due action: start or end, then with the flags a blank and the quoted path
// (program starts) or the bare path (DDE), and a blank and the channel index. False, with out
// empty, when it would not fit into size characters with its end.
bool BuildControlOutputText(const CtrlOutSettings& settings, ControlOutputDue due, const char* path,
                            int channel, char* out, size_t size);
// The end actions of the active channels that are on: at every device close.
void SwitchOffControlOutputs();
