// The menu command handler: every command id ends here.
#pragma once
#include <windows.h>

// The command id is the low word of id; code is not used.
void HandleMenuCommand(int id, int code, HWND window);

// The preset commands (menu and preset chooser); true when id was one of them.
bool HandlePresetCommand(int id, HWND window);

// The Configuration dialog and the steps after it; preset is the preset whose flow ends here
// (239 saves, 264 asks for a restart), 0 otherwise.
void RunConfigurationDialog(HWND window, int preset);

// Check marks and enabled states of the state-bearing menu items.
void UpdateMenuChecks(HWND window);
