// The program's main window, which every part that posts to it or owns a box by it reads.
#pragma once
#include <windows.h>

extern HWND gMainWindow;  // null until start-up has made it
