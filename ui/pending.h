// Declarations of state and functions that later work builds in their own files; start-up and
// shut-down call them already. Whoever builds one moves its declaration into its own header
// and deletes it here and its stub in pending.cpp.
#pragma once
#include <windows.h>

#include <cstdint>

#include "settings/loose_settings.h"  // gPaused

// Monitoring start, stop and pause.
extern int32_t gMonitoring;  // monitoring runs
int StartMonitoring(HWND window);
void StopMonitoring(HWND window, int diskFull);

// DDE server.
int StartDdeServer();
void StopDdeServer();

// Configuration files: built in settings/config_file_windows.h.
#include "settings/config_file_windows.h"

// Keyboard shortcuts of a configuration file and the LOG comment text modules.
void LoadShortcuts(const char* path, HWND mainWindow, int dialog);
void SaveShortcuts(const char* path, HWND mainWindow, int dialog);
void SetTextModuleMenuItem(HWND mainWindow, const char* text, int index);
void GetTextModule(HWND mainWindow, char* text, int index);

// Pause state of the active channels.
void SetActiveChannelsPaused(int paused);

// Configuration dialog (125).
INT_PTR CALLBACK ConfigurationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Status window.
extern HWND gStatusWindow;  // 0 while closed

// LOG comment text modules: every module item's text becomes one blank, its keys stay.
void ResetTextModuleMenu(HWND mainWindow);

// File numbers.
int32_t LoadFileNumber(int channel);

// Digital inputs and joystick.
extern uint8_t gNiDaqDiDevice;    // device type that delivers digital inputs
extern uint8_t gJoystickPresent;  // joysticks captured at start-up
int StartJoystickCapture(HWND window);
void ReleaseJoystickCapture();

// Live display set-up; 0 when it failed (reported there).
int SetUpMonitorDisplay(HWND window, int rebuildOnly);

// Window timers.
extern int32_t gDiskErrorCount;  // base-directory switches after a full disk

// Trigger decision.
extern int32_t gTriggeringDisabled;

// File-name prompt.
extern HWND gFilePromptDialog;  // modeless prompt, 0 while closed
