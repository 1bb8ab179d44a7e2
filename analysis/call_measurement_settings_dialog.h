// The call measurement settings dialog (180): it edits gCallSettings in place.
#pragma once
#include <windows.h>

// Opens the dialog modally over owner.
void EditCallMeasurementSettings(HWND owner);
// Flags and Flags2 rebuilt from zero out of the check boxes, then the numbers and lists;
// an unreadable number keeps the old value.
void ReadCallMeasurementControls(HWND dialog);
// The log file, call and group numbers of the eight channels.
void ShowCallCounters(HWND dialog);
