// The main window while nothing is monitored: the title, the maker's address and logo.
#pragma once
#include <windows.h>

void PaintIdleMainWindow(HWND window);
