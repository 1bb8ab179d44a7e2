// Platform-free state and functions that later work builds in their own files; the
// configuration defaults reset them already. Whoever builds one moves its declaration into its
// own header and deletes it here and its stub in pending_core.cpp.
#pragma once
#include <cstdint>

// Trigger table: engine/trigger_flags.h.
#include "engine/trigger_flags.h"

// Digital inputs: input line c triggers channel c whatever its trigger source.
extern int32_t gDigitalInputPerChannel;

// Window timers: monitoring is to be started again by the watchdog.
extern int32_t gWatchdogRestart;

// WAV recordings: channel of the last opened recording, -1 none.
extern int32_t gLastRecordedChannel;

// Configuration dialog: the channel of the channel page and the slot of the device page.
extern uint8_t gDialogChannel;
extern uint8_t gSelectedDeviceSlot;

// Control outputs: engine/control_output.h.
#include "engine/control_output.h"

// Block processing: clears the run state it keeps per channel for a new device start (step
// counter, first and last trigger steps, peak level and positions).
void ResetBlockRunState();

// Call result file names and today's date text: settings/file_naming.h.
#include "settings/file_naming.h"

// WAV recordings: local start time of each channel's current recording (MM/DD/YY hh:mm:ss
// plus separator and milliseconds).
constexpr int FILE_TIME_TEXT_SIZE = 34;
extern char gFileTimeTexts[8][FILE_TIME_TEXT_SIZE];

// WAV recordings: per channel the LOG text of the current recording and the run start stamp
// (MM/DD/YY hh:mm:ss plus separator and milliseconds) taken at monitoring start.
constexpr int RUN_START_TEXT_SIZE = 34;
extern char gChannelLogText[8][4096];
extern char gRunStartTexts[8][RUN_START_TEXT_SIZE];

// Labels: built in engine/labels.h.
#include "engine/labels.h"

// Device notes of LOG lines and recordings and the device sample-count check: built in
// settings/device_list.h.
#include "settings/device_list.h"

// Block processing: calendar time of the current block, the interval timer's next deadline
// (seconds) and the overload sound request. Defined with block processing
// (engine/block_processing.h); declared here too for the files that include only this one.
extern int64_t gTimeNow;
extern int64_t gIntervalDeadline;
extern int32_t gOverloadSoundPending;

// Trigger decision: engine/trigger.h.
#include "engine/trigger.h"

// Caption line, level meters and readouts of the strips: engine/strip_readouts.h.
#include "engine/strip_readouts.h"

// Strip left edge and caption height: built in ui/display_layout.h.
#include "ui/display_layout.h"

// WAV file format reading: engine/wav_reading.h.
#include "engine/wav_reading.h"

// Recordings: appends the "GPS " chunk of the recording's position texts and patches the RIFF
// size; returns the bytes appended.
int AppendGpsChunk(int channel, void* file);

