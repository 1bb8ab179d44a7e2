// The topic headers that some engine and settings files still take in one include; the
// windows include their topic headers themselves.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/block_processing.h"  // gPlaybackTriggerUsed, ProcessInputBlock
#include "engine/devices.h"  // RequeueWaveInBuffer
#include "engine/sample_conversion.h"  // ConvertSamplesTo16Bit
#include "settings/loose_settings.h"  // gPaused
#include "engine/wav_recording.h"  // recordings: open, write, split, close

// Monitoring start, stop and pause: built in engine/monitoring.h; LOG files in
// engine/log_file_windows.h.
#include "engine/log_file_windows.h"
#include "engine/monitoring.h"

// DDE server and client: built in ui/dde_server.h and ui/dde_client.h.
#include "common/dde_client.h"
#include "ui/dde_server.h"

// Configuration files: built in ui/config_file_windows.h.
#include "ui/config_file_windows.h"

// Keyboard shortcuts and the LOG comment text modules: built in ui/shortcuts.h and
// ui/text_modules.h.
#include "ui/shortcuts.h"
#include "ui/text_modules.h"

// Voice messages: built in engine/voice_messages_windows.h.
#include "engine/voice_messages_windows.h"

// Status window: built in ui/status_window.h.
#include "ui/status_window.h"

// File numbers: built in engine/file_numbers.h.
#include "engine/file_numbers.h"
// Base directory switch and old recordings: built in engine/recording_tools_windows.h.
#include "engine/recording_tools_windows.h"

// Digital inputs, the joystick and the split source: built in engine/digital_io.h,
// ui/joystick.h and engine/split_trigger.h.
#include "engine/digital_io.h"
#include "engine/split_trigger.h"
#include "ui/joystick.h"

// Live display set-up: built in ui/monitor_display.h.
#include "ui/monitor_display.h"
// Display copy: built in ui/display_copy.h.
#include "ui/display_copy.h"

// Detected Calls window: ClearCallListColumn and the lists.
#include "analysis/detected_calls_window.h"

// Trigger decision: gTriggeringDisabled, gDiskErrorCount.
#include "engine/trigger.h"

// On-disk ring file: built in engine/ring_file.h.
#include "engine/ring_file.h"

// The road of a block (input filter, decimator, ring file, acoustic monitor feed):
// engine/block_road.h.
#include "engine/block_road.h"

// Main window and timers: functions of other work that the window procedure and the timers
// call.
// The main window's status texts: built in ui/main_status_texts.h.
#include "ui/main_status_texts.h"
// The control-output executor: built in engine/control_output_windows.h.
#include "engine/control_output_windows.h"

// NI-DAQmx terminal choice of a board: built in ui/configuration_devices.h.
#include "ui/configuration_devices.h"

// Monitoring start and stop: the services of other work they call.
// The acoustic monitor: built in engine/acoustic_monitor_windows.h.
#include "engine/acoustic_monitor_windows.h"
// Palette and contrast files and the display font: built in ui/display_drawing.h.
#include "ui/display_drawing.h"

