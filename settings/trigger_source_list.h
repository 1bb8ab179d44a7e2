// A drop-down list of trigger sources whose item index is the source code: "disabled", the
// level of each channel by its name, "any channel (OR)" and the labels of the other sources.
#pragma once
#include <windows.h>

// Fills the list with codes 0 to lastSource (57, or 65 with the joystick's sources).
void FillTriggerSourceList(HWND combo, int lastSource);
