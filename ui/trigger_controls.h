// The trigger-parameter controls of the Configuration dialog's channel page and the wind/rain
// rejection dialog; all work on gEditConfig.
#pragma once
#include <windows.h>

// Shows the controls that the trigger source code needs, given the page's boxes.
void ShowTriggerSourceControls(HWND configurationDialog, int source);

// Per-file trigger controls of the channel (shown when it records its own files); does
// nothing while monitoring.
void ShowPerFileTriggerControls(HWND configurationDialog, int channel);

// Enables the level, range, entropy and whistle-tracking controls when the channel's own
// criteria are in use.
void EnableTriggerCriteriaControls(HWND configurationDialog, int channel);

// The whistle-tracking readout: slopes in kHz/ms with "slope" ticked, else the pixel step.
void UpdateWhistleTrackingTexts(HWND configurationDialog, int channel);

// Dialog 170 on gEditConfig for gDialogChannel; ends with 1 after OK, 0 after Cancel.
INT_PTR CALLBACK WindRainRejectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
