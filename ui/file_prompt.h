// The modeless file-name prompt (dialog 151) that lets the user rename a closed recording.
#pragma once
#include <windows.h>

extern HWND gFilePromptDialog;  // the open prompt, 0 while closed

// Opens the prompt for the channel's closed recording, whose path is in gLastClosedFile; the
// recording close sets gFilePromptOpen first.
HWND OpenFileNamePrompt(HWND owner, int channel);

INT_PTR CALLBACK FileNamePromptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The channel's LOG text names the recording: the old file name and everything behind it
// become the new name; without the old name the text is cut behind its 20th character and
// the new name appended. logText holds 4096 bytes.
void RenameInLogText(char* logText, const char* oldName, const char* newName);

// The renamed recording's new path: the old folder and the typed text, with prefixOnly the
// rest of the old name behind the prefix's length. 0 when it does not fit.
int BuildPromptedPath(const char* oldPath, const char* typed, int prefixOnly, char* newPath);
