// Stand-ins for the engine functions that later work builds (see pending.h); each goes when
// its real body comes. None of them touches a file or reports success.
#include "legacy/engine/pending.h"

void CheckShutdownTime(HWND) {}
void InitControlOutputMasks() {}
void RunControlOutputAction(int, int) {}
void SwitchOffControlOutputs() {}
