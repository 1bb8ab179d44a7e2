// The configuration preset dialog.
#pragma once
#include <windows.h>

#include <cstdint>

#include "settings/configuration.h"
#include "settings/presets.h"

// Dialog 1898 "Select one of the configuration presets below"; ends with a preset command id
// or 0.
INT_PTR CALLBACK ConfigurationPresetDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
