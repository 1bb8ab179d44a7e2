// The "File Name Options" dialog (149).
#pragma once
#include <windows.h>

// Edits gFileNameSettings in place (and [Configuration] bext), showing a live example name
// of the Configuration dialog's channel.
INT_PTR CALLBACK FileNameOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows only the controls that the current options use.
void UpdateFileNameOptionsControls(HWND dialog);

// The prefix as the dialog stores it: blanks trimmed, one blank behind it with "add space".
void StorePrefixText(const char* text);
