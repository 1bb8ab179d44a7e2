// Controls that show or take times and the LOG date format.
#pragma once
#include <windows.h>

// The value of a day, hour, minute or second edit (TimeFieldKind), limited to its range.
int ReadTimeEditValue(HWND edit, int kind);

// Checks the date format menu item of gDateFormat and unchecks the other five.
void CheckDateFormatMenuItem(HWND mainWindow);
