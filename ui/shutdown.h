// The three ways the program ends.
#pragma once
#include <windows.h>

// WM_CLOSE (close box, system menu, Alt+F4): stop, end a WAV folder batch, save by the save
// mode, clean up and quit; the window is not destroyed first.
void ShutDownOnClose(HWND window);

// The Exit command: stop monitoring and destroy the window, whose destruction cleans up.
void ShutDownOnExitCommand(HWND window);

// WM_DESTROY: stop monitoring, clean up and quit.
void ShutDownOnDestroy(HWND window);
