// Built-in defaults and presets of the configuration and its settings blocks, applied with the
// windows and ports they touch.
#pragma once
#include <cstdint>

#include "settings/configuration.h"
#include "settings/presets.h"

// Fills the record (gConfig or gEditConfig) and resets the settings blocks; preset 0 gives the
// plain defaults, another code (PresetCode) that menu preset. Closes the windows and ports of
// what it resets and brings buttons and menu up to date, so it needs the main window.
void ApplyConfigurationDefaults(Configuration* record, uint16_t preset);
