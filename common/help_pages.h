// The HTML help pages, one per topic in help\TOLVANE below the program folder.
#pragma once
#include <windows.h>

// Opens the topic's page with the shell's default handler; a missing page or handler is
// not reported.
void OpenHelpTopic(HWND owner, const char* topic);
