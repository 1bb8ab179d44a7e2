// The menu state that the repaint of the main window keeps up to date: the check marks of the
// display and option items and the LOG-Files items of the active channels.
#pragma once
#include <windows.h>

#include <cstdint>

// Marks the display mode (with the pressed state of its buttons), the grid, multichannel mode,
// the plain wave format, autotransfer of all channels and the button reset on stop.
void UpdateMainMenuChecks(HWND window);
// One LOG-Files item per active channel: its name + ".log".
void RebuildLogFilesMenu(HWND window);
// The marks of the two autostart items from their settings.
void UpdateAutostartChecks(HWND window);
// An autostart item flips its mark; the setting takes the new state and is written into the
// configuration file at once.
void ToggleAutostartItem(HWND window, UINT item, int32_t* setting, const char* key);
void SetMenuCheck(HWND window, UINT item, bool checked);
bool IsMenuChecked(HWND window, UINT item);
