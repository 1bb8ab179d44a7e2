// The functions of the windows of tolvane_ines that later work builds, by the area that builds
// them. Until then pending.cpp holds stand-ins that do nothing, claim no success and lose
// nothing: the commands and messages that reach them simply have no effect yet. The stand-ins
// of the lower folders are in their own pending.h.
#pragma once
#include <windows.h>

// DDE server and client.
int StartDdeServer();
void StopDdeServer();
int PokeAnalysisProgram(HWND window, const char* text, const char* item);
