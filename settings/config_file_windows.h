// Configuration files on Windows: load with the window steps, save, save as, open, the type
// check and the save-on-exit step with QUORVEL.CFG.
#pragma once
#include <windows.h>

// Message boxes of these routines go through here, so tests can answer them.
extern int (*gConfigMessageBox)(HWND owner, const char* text, const char* caption, UINT flags);

// Where the notices of a load go (status alert word, text): the main window code tells them
// in the status window and the LOG. Unset, they are dropped.
extern void (*gConfigNoticeHook)(const char* alert, const char* text);
// The status alert word of a command line that could not be read.
constexpr char UNREADABLE_COMMAND_LINE_ALERT[] = "CmdLine";

int CheckConfigurationFileType(const char* path);
// gConfigPath names a file that exists but was not loaded (start-up refused it, or fell back to
// the default file after refusing another): the save on exit does not overwrite it. A load or
// a save of gConfigPath clears it.
extern bool gConfigFileUnread;
void LoadConfiguration(HWND mainWindow);
void SaveConfiguration(HWND mainWindow);
void SaveConfigurationAs(HWND owner);
// Choose, type-check, then defaults and load; Cancel or a refused file changes nothing.
void OpenConfiguration(HWND owner);
// The part after the file dialog; 1 when the file was loaded.
int OpenChosenConfiguration(HWND owner, const char* path);
void SaveConfigurationOnExit(HWND mainWindow);
// [section] key = value in QUORVEL.CFG (gMakerConfigFile).
void WriteMakerConfigValue(const char* section, const char* key, const char* value);
// Installs the data protection of the current Windows user for the command lines.
void UseWindowsTextProtection();
