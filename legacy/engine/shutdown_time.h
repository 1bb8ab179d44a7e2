// The shut-down time: at the set hour and minute monitoring stops, the configuration is
// saved, Windows is asked to shut the machine down and the program closes.
#pragma once
#include <windows.h>

// On every timer tick while the shut-down is enabled. A refused request clears the setting and
// says so in a box; the program then goes on running.
void CheckShutdownTime(HWND window);
