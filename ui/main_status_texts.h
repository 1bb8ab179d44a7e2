// The recording time left and the current file number at the top right of the main window.
#pragma once
#include <windows.h>

// Draws what the window's width leaves room for; nothing while it is minimized.
void DrawMainWindowStatusTexts(HWND window);
