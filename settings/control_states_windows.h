// Applies decided control states to a dialog: shows/hides or enables/disables each control.
#pragma once
#include <windows.h>

#include "settings/control_states.h"

void ShowControls(HWND dialog, const ControlStates& shown);
void EnableControls(HWND dialog, const int* controls, int count, bool enabled);
