// The start of tolvane_ines: its window classes and everything that must exist before the
// first message is handled; and the release of it all at the end.
#pragma once
#include <windows.h>

constexpr int MAIN_WINDOW_WIDTH = 350;
constexpr int MAIN_WINDOW_HEIGHT = 250;

BOOL RegisterWindowClasses(HINSTANCE instance);
// 1 when the program can run, 0 when it must end.
BOOL InitInstance(HINSTANCE instance, int showCommand);
void ExitInstance();
