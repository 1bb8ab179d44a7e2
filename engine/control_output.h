// Control outputs: each channel's on/off state (its recording open, or its trigger active) as
// one bit of a state word, the start and end actions on its edges and the word for the
// NI-DAQmx digital output port (channel 1 on line 0 ... channel 8 on line 7).
#pragma once
#include <cstdint>

#include "engine/channel_state.h"
#include "settings/settings_blocks.h"

constexpr int CONTROL_OUTPUT_CHANNELS = 8;

// Bit of each channel in the state word: 1, 2, 4 .. 128 (set again at each monitoring start).
extern int32_t gControlOutputMasks[CONTROL_OUTPUT_CHANNELS];
// The NI-DAQmx digital output task of the control outputs; null while none runs.
extern void* gControlOutputTask;

// Start or end text with its appends: a recording path in quotes and a channel number.
constexpr int CONTROL_OUTPUT_COMMAND_SIZE = 4096 + CHANNEL_PATH_SIZE + 16;

// What one update asks for.
struct ControlOutputStep {
  int32_t Action;  // CtrlOutAction to run with Command; CTRL_OUT_NONE when nothing runs
  char Command[CONTROL_OUTPUT_COMMAND_SIZE];
  bool WriteWord;  // write Word to the digital output task
  uint32_t Word;
};

// One update of channel (0..7) to on/off: sets or clears its bit in *state, picks the start
// text on an off-to-on edge and the end text on an on-to-off edge (an empty text runs nothing),
// appends for RUN_EXE, DDE_POKE and DDE_EXECUTE with APPEND_FILE_NAME a blank and the
// recording path (quoted for RUN_EXE, so a path with blanks stays one argument) and with
// APPEND_CHANNEL a blank and the 0-based channel; PLAY_SOUND takes the text as it is. The word
// is written with NIDAQMX_DO, without ANY_TRIGGER and while a task runs (taskRunning), inverted
// with ACTIVE_LOW. *previous becomes *state. False for a channel outside 0..7 (nothing
// changes).
bool StepControlOutput(const CtrlOutSettings& settings, int channel, int on,
                       const char* recordingPath, bool taskRunning, uint32_t* state,
                       uint32_t* previous, ControlOutputStep* step);

// The masks 1, 2, 4 .. 128.
void SetControlOutputMasks();
