// Controls that show or take times and the LOG date format.
#pragma once
#include <windows.h>

#include <cstdint>

// The value of a day, hour, minute or second edit (TimeFieldKind), limited to its range.
int ReadTimeEditValue(HWND edit, int kind);

// Shows a day, hour, minute or second (TimeFieldKind) in a spin field as two digits, wrapped
// around its range first (WrapTimeFieldValue).
void SetTimeEditValue(HWND edit, int value, uint8_t kind);

// One arrow of a spin beside such an edit: its value moved by step and wrapped, shown, and
// returned for the setting.
int StepTimeEditValue(HWND edit, int kind, int step);

// Checks the menu item of the date format (DateFormat order) and unchecks the other five.
void CheckDateFormatMenuItem(HWND mainWindow, unsigned dateFormat);
