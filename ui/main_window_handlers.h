// The handlers that MainWndProc calls, one per message or group of messages.
#pragma once
#include <windows.h>

#include <cstdint>

void PaintMainWindow(HWND window);
void HandleTriggerKeyDown(int virtualKey);
void HandleTriggerKeyUp(int virtualKey);
void ShowMenuItemHelp(HWND window, int menuId);
void HandlePowerBroadcast(HWND window, WPARAM event);
void HandleJoystickMessage(HWND window);

// Dropped files: the first one only.
void HandleDroppedFiles(HWND window, HDROP drop);
// The dropped path's action by its extension.
void OpenDroppedFile(HWND window, const char* path);
// A file dropped while a block road ran (the last one), once no road runs.
void OpenDeferredDroppedFile(HWND window);
// The program closes: a waiting drop is not opened any more.
void ForgetDeferredDroppedFile();

// Mouse.
void HandleLeftButtonDown(HWND window, int x, int y);
void HandleLeftButtonUp(HWND window, int x, int y);
void HandleMouseMove(HWND window, int x, int y);
void HandleRightButtonDown(HWND window, int x, int y);
void HandleMouseWheel(HWND window, int delta, bool shift, bool ctrl);
// A client-area button acts by its id (pressed: its new pressed state).
void RunMainButton(HWND window, int id);

// The help string last shown in the status bar (a new one is sent only when it differs).
extern uint16_t gLastHelpTextId;
// x of the last left press (relative to the strip over a readout area); 0 after the release.
extern int32_t gMeasureStartX;
// The pressed client-area button (0-based index), -1 none.
extern int32_t gPressedButtonIndex;
