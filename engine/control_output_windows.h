// The control-output executor on Windows: the start and end actions (a command line, a DDE
// poke or execute, a sound file) and the write of the state word to the digital output task.
#pragma once

#include "engine/control_output.h"

// Switches channel 0..7 on or off (see StepControlOutput) and runs what that asks for. Called
// inside block processing under the processing lock: there every box it causes waits in the
// message queue (QueueMessageBox); the DDE client posts its own.
void RunControlOutputAction(int channel, int on);
