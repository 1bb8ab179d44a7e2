// Export of a report-view list as tab-separated text to a file or to the clipboard (the
// status list, the USV list and the call lists use it).
#pragma once
#include <windows.h>

#include <string>

// The list as text: the column headers first when withHeaders, then every row; cells of
// at most 2047 characters, TAB between them, CR LF after each line, and the decimal
// separator in every cell that is a number.
std::string BuildListViewText(HWND list, int withHeaders, char decimalSeparator);

// Writes that text (with gDecimalSeparator) to a new file at path (toFile; nothing without
// a path) or to the clipboard as CF_TEXT. Failures are told in a warning box, queued while
// a block is processed. 1 when written.
int ExportListViewText(HWND owner, HWND list, int withHeaders, int toFile, const char* path);
