// Stand-ins for the functions that later work builds (see pending.h); each goes when its
// real body comes. None of them touches a file or reports success.
#include "legacy/ui/pending.h"


int StartDdeServer() { return 0; }
void StopDdeServer() {}
int PokeAnalysisProgram(HWND, const char*, const char*) { return 0; }
