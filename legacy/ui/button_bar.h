// The client-area buttons under the mouse: press, release and hover help.
#pragma once
#include <windows.h>

// The main window's left-button and move messages (after the display's own handling).
void HandleButtonMouse(HWND window, UINT message, int x, int y);
// The help text of the display under the mouse, which the hover of a button replaces; the
// status bar shows it when it differs from the one shown last.
extern int gHoverHelpId;
