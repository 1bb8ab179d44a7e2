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
// LOG comment, text modules 1621..1632, date formats and the LOG-Files items 1633..1648.
bool HandleLogCommand(int id, HWND window);
// Autostart, schedules, reports, GPS, weather, dXML, control outputs and labels.
bool HandleFieldCommand(int id, HWND window);
// The Display menu.
bool HandleViewCommand(int id, HWND window);
// The switches of Settings > Options, the watchdog, the copy on start and frequency tracking.
bool HandleOptionCommand(int id, HWND window);

// While monitoring, asks whether to stop it so the configuration may change, and stops it on
// Yes; true when the command may go on (also when monitoring was off).
bool ConfirmStopForConfigurationChange(HWND window);
// The question goes through here, so tests can answer it.
extern int (*gCommandMessageBox)(HWND owner, const char* text, const char* caption, UINT flags);

// [section] key = value ("%i") written into the configuration file at once.
void WriteConfigurationValue(const char* section, const char* key, int value);

// One heterodyne step of the channel's monitor centre: to the next whole kHz above (up) or
// below, within the device's band, snapped to the oscillator; the centre row follows. 0 when
// the channel's device has no rate or the display no rows.
int StepHeterodyneCentre(int channel, int up);
// The shortcut dialog (156) and the pointer moves (217, 218).
bool HandleShortcutCommand(int id, HWND window);

// The Configuration dialog and the steps after it; preset is the preset whose flow ends here
// (239 saves, 264 asks for a restart), 0 otherwise.
void RunConfigurationDialog(HWND window, int preset);

// Check marks and enabled states of the state-bearing menu items.
void UpdateMenuChecks(HWND window);
