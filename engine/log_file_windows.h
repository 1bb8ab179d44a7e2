// The LOG parts that need Win32: the shell view of a LOG file, the daily reset with the
// status window and call lists, and the "LOG file comment" dialog.
#pragma once
#include <windows.h>

// Opens the channel's LOG file with the shell verb "open".
void OpenChannelLogFile(int channel);

// Daily reset of the "_RECENT" LOG files (and call result files) of the active channels.
void ResetRecentLogFiles();

// Dialog 108 "LOG file comment"; lParam is the text module number 1..12, or 0 for the menu
// item. Ends with IDOK when accepted (gCommentConfirmed then says whether to write), else 0.
INT_PTR CALLBACK LogCommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
