// "File Name Options" (dialog 149): how recordings are named, applied as the user changes it;
// and "Filename of the acquired .wav file" (dialog 151): the rename of a recording just closed.
#pragma once
#include <windows.h>

struct Configuration;

INT_PTR CALLBACK FileNameOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The example name is that of the channel shown in the Configuration dialog, taken from record
// (the dialog's working copy when it opens this one).
void ShowFileNameOptionsDialog(HWND owner, const Configuration* record = nullptr);

INT_PTR CALLBACK FileNamePromptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Prompts for the oldest recording held for the prompt (held_recordings.h), then finishes it
// (LOG line, hand-over) under the name it ends up with. Nothing when none is held.
void ShowFileNamePrompt(HWND window);
