// The menu command handler: every command id ends here.
#pragma once
#include <windows.h>

// The command id is the low word of id; code is not used.
void HandleMenuCommand(int id, int code, HWND window);

// Command groups: each carries out the ids it knows and returns true for them.
// The preset commands (menu and preset chooser).
bool HandlePresetCommand(int id, HWND window);
// Monitoring menu: Start, Stop, Pause, Start/Stop.
bool HandleMonitoringCommand(int id, HWND window);
// Play menu: Start, Stop, Pause, Mute, Loop.
bool HandlePlayCommand(int id, HWND window);
// File, Settings and Help menu commands.
bool HandleSettingsCommand(int id, HWND window);
// The shortcut dialog (156) and the pointer moves (217, 218).
bool HandleShortcutCommand(int id, HWND window);

// Playback pause and loop, shared by the Play menu and client-area buttons 16 and 17: the
// playback engine's flag, the button, the menu check mark and the touch-panel button follow.
void SetPlaybackPaused(HWND window, int paused);
void SetPlaybackLoop(HWND window, int loop);

// The Configuration dialog and the steps after it; preset is the preset whose flow ends here
// (239 saves, 264 asks for a restart), 0 otherwise.
void RunConfigurationDialog(HWND window, int preset);

// Check marks and enabled states of the state-bearing menu items.
void UpdateMenuChecks(HWND window);
