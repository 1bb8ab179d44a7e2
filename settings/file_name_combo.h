// Fills a combo box with the names of the files that match a wildcard pattern.
#pragma once
#include <windows.h>

// Without a prefix the combo is emptied first; each matching file (not folder) is added as
// prefix + name. 0 when nothing matches, else 1.
int FillComboWithFileNames(HWND dialog, int control, const char* pattern, const char* prefix);
