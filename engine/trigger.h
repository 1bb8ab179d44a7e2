// The trigger decision of a channel after the display steps of a block: the state of its
// trigger source, the two AND gates, the hold time, and the opening, first writes and closing
// of its recordings with the minimum-length checks. Platform-free: the status window, voice
// sounds, control outputs and file numbers are reached through gPlatformHooks, message boxes
// are queued.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/trigger_flags.h"

extern uint8_t gJoystickPresent;     // joysticks captured at start-up (the joystick trigger sources)
extern int32_t gTriggeringDisabled;  // no channel triggers (an auto transfer waits)
extern int32_t gPromptChannel;       // channel of the open file-name prompt
// Failed recording opens and writes of the program's run (+10 for an open that could not be
// moved to the default data folder, +1 for a switch or a short write); cleared at start-up.
extern int32_t gDiskErrorCount;

// Voice sound slots of the start, stop and overload words.
constexpr int VOICE_SOUND_OVERLOAD = 76;
constexpr int VOICE_SOUND_START = 77;
constexpr int VOICE_SOUND_STOP = 78;

// Texts of the channel's caption line.
constexpr int TRIGGER_STATUS_TEXT_SIZE = 32;
constexpr int TRIGGER_TEXT_BUFFER_SIZE = 2048;  // the text buffer DecideChannelTrigger is given

// Current state of the channel's trigger source (toggle, invert, the channel button, the
// per-channel digital inputs and a one-shot manual trigger); 0 or 1. Clears ManualTrigger.
int32_t ReadChannelTriggerState(int channel);

// An AND gate: source is a 1-based trigger source code (0: no gate, always open).
int IsTriggerGateOpen(int32_t source, int32_t invert);

// The caption's recording text: while the hold runs, the file name with the recorded seconds,
// padded to 30 characters; otherwise 13 blanks.
void FormatRecordingCaption(int channel, char* text, size_t size);

// Decides the channel's trigger for the block just processed: opens a recording (pre-trigger
// and the block's data), reloads the hold, counts it down and closes the recording after it,
// keeping or deleting it by the minimum lengths. blockSteps: the block's steps before
// adaptation; text: a 2048-character work buffer.
void DecideChannelTrigger(void* window, uint8_t device, int channel, int32_t blockSteps, char* text);
