// Visibility rules of the control output, playlist and shut-down dialogs: each only shows,
// hides or relabels controls and changes no setting.
#pragma once
#include <windows.h>

// "Control Output settings" (150): by the chosen entry of the action list.
void UpdateCtrlOutActionControls(HWND dialog);
// Same dialog: "Edit..." for a time program chosen as trigger output with "any trigger".
void UpdateCtrlOutTriggerControls(HWND dialog);
// Playlist window (143): by [Playlist] timetable and abstime.
void UpdatePlaylistTimetableControls(HWND dialog);
// "Shut Down / Sleep Time" (152): by the chosen mode and the "advanced" box.
void UpdateShutdownModeControls(HWND dialog);
