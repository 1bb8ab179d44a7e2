// The "Bat Call Trigger Filter Settings" dialog (BatCallTriggerFilterDlgProc is declared in
// call_windows.h) and the menu command that opens it on the live configuration.
#pragma once
#include <windows.h>

// The monitoring question at OK goes through here, so tests can answer it.
extern int (*gBatCallFilterMessageBox)(HWND owner, const char* text, const char* caption,
                                       UINT flags);

// Copies gConfig into gEditConfig, opens the dialog for all channels and copies the working
// copy back when it ends with OK.
void EditBatCallFilterSettings(HWND owner);
