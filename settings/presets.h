// Configuration presets and the platform-free part of the defaults: filling the record and
// the settings blocks. The window and menu effects are in settings/defaults.h.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

// Preset codes are the command ids of the preset menu items; any other code gives the plain
// defaults.
enum PresetCode : uint16_t {
  PRESET_PLAIN = 0,
  PRESET_BAT_MONITORING = 178,
  PRESET_BIRD_SONG = 180,
  PRESET_RODENT_USVS = 181,
  PRESET_BAT_CALL_FILTER = 214,
  PRESET_BAT_HIGH_SPEED = 227,
  PRESET_WEA_MONITORING = 239,
  PRESET_BASIC_RECORDING = 245,
  PRESET_RING_BUFFER = 248,
  PRESET_RING_BUFFER_ITEM = 255,  // the menu item that runs preset 248
  PRESET_BAT_FILTER_ON_FOLDER = 256,
  PRESET_BAT_CALL_PLAYBACK_VISUAL = 260,
  PRESET_WEA_OFFLINE_ANALYSIS = 264,
  PRESET_PLAYER_PLAYBACK = 268,
  PRESET_BAT_HIGH_SPEED_FILTER = 1914,
};

// What the filling takes from the machine: the data folder (the default base directory) and
// the maker's folder above it, each ending in '\'.
struct DefaultsFolders {
  const char* DataFolder;
  const char* MakerFolder;
};

// Fills record (gConfig or gEditConfig) and resets the settings blocks, whichever record is
// passed. Leaves out what needs windows: the caller frees the dXML chunk and closes windows and
// ports first, and redraws buttons and menus, sets the decimal separator and the run-time
// pause state afterwards (ApplyConfigurationDefaults does all of it).
void FillConfigurationDefaults(Configuration* record, uint16_t preset,
                               const DefaultsFolders& folders);

// The paused state ([Record] Enable) a preset starts with.
int32_t GetPresetPausedState(uint16_t preset);

// Activates channel 0 of gConfig when no channel's Active is exactly 1.
void EnsureActiveChannel();
