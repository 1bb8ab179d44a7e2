// The "Configuration" dialog (125): channels, devices, triggers, display and base directory on
// gEditConfig; OK checks the names and folder and makes the working copy live.
#pragma once
#include <windows.h>

#include <cstdint>

// Ends with 1 after OK, 0 after Cancel.
INT_PTR CALLBACK ConfigurationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog's questions and messages go through here, so tests can answer them.
extern int (*gConfigurationMessageBox)(HWND owner, const char* text, const char* caption,
                                       UINT flags);

// Fills every control of the channel page, the channel list, the display fields and the gates
// from gEditConfig; the channel shown is the channel list's selection.
void FillConfigurationDialog(HWND dialog);
// Copies the channel page (for gDialogChannel) and the general fields into gEditConfig and
// the settings beside it.
void ReadChannelControls(HWND dialog);
// While monitoring, greys the controls that would change a running device.
void DisableDeviceControlsWhileMonitoring(HWND dialog);

// 1 when the text may be part of a file or folder name (colon and backslash only with
// pathsAllowed); else shows which character is refused and returns 0.
int ValidateFileNameText(HWND owner, const char* text, int pathsAllowed);

// Show-timecode flag of the "TC" channels (not stored in the configuration file).
extern int32_t gShowTimeCode;
