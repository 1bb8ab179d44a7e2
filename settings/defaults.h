// Built-in defaults and presets of the configuration and its settings blocks.
#pragma once
#include <windows.h>

#include <cstdint>

#include "settings/configuration.h"
#include "settings/presets.h"

// Fills the record (gConfig or gEditConfig) and resets the settings blocks; preset 0 gives the
// plain defaults, another code (PresetCode) that menu preset. Closes the windows and ports of
// what it resets and brings buttons and menu up to date, so it needs the main window.
void ApplyConfigurationDefaults(Configuration* record, uint16_t preset);

// Dialog 1898 "Select one of the configuration presets below"; ends with a preset command id
// or 0.
INT_PTR CALLBACK ConfigurationPresetDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
