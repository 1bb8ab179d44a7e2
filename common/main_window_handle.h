// The program's main window and instance, which every part that posts to the window, owns a box
// by it or loads a resource reads.
#pragma once
#include <windows.h>

extern HWND gMainWindow;  // null until start-up has made it
extern HINSTANCE gInstance;
extern int gInstanceNumber;  // 1 for the first running copy
