// The engine functions of tolvane_ines that later work builds. Until then pending.cpp holds
// stand-ins that do nothing, claim no success and lose nothing.
#pragma once
#include <windows.h>

#include <cstdint>

// Shut-down time and the control outputs.
void CheckShutdownTime(HWND window);
void InitControlOutputMasks();
void RunControlOutputAction(int channel, int on);
void SwitchOffControlOutputs();
