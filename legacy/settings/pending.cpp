// Stand-ins for the settings dialogs that later work builds (see pending.h); each goes when
// its real body comes. None of them touches a file or reports success.
#include "legacy/settings/pending.h"

void ShowShutdownTimeDialog(HWND) {}
