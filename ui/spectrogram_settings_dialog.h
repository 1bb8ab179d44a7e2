// The "Spectrogram Settings" dialog on gEditConfig and the menu command that opens it on a copy
// of the live configuration.
#pragma once
#include <windows.h>

// Ends with 1 after OK, 0 after Cancel or the close box; everything it changes is in gEditConfig.
INT_PTR CALLBACK SpectrogramSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);

// The stop question of the menu command goes through here, so tests can answer it.
extern int (*gSpectrogramSettingsMessageBox)(HWND owner, const char* text, const char* caption,
                                             UINT flags);

// While monitoring, asks to stop it first (No leaves everything); then gConfig -> gEditConfig,
// the dialog, and the copy back after OK.
void EditSpectrogramSettings(HWND window);
