// The configuration file through the Windows profile functions: load, save, open and save-as,
// the defaults with the user's folders, and the single keys some commands write at once.
#pragma once
#include <windows.h>

struct Configuration;

// What the windows above keep in the configuration file beside the keys, and what they reset
// with the defaults. Each does nothing until the main window fills the table when it is made.
struct ConfigurationFileNotices {
  // The file was read: its shortcuts, their menu texts and accelerators.
  void (*Read)(HWND window, const char* file);
  // The file is being written: the shortcuts go in.
  void (*Writing)(const char* file);
  // The defaults were applied: what the acoustic monitor keeps of a run goes.
  void (*DefaultsApplied)();
};
extern ConfigurationFileNotices gConfigurationFileNotices;

// The defaults with the base directory and playback log in the user's documents folder; also
// resets what the monitor and the playlist keep of a run.
void ApplyConfigurationDefaults(Configuration* record);
// Reads gConfigPath into gConfig and the settings, sets the caption, the shortcuts and the
// window's place. Returns 1.
int LoadConfiguration(HWND window);
// Writes gConfig, the settings, the shortcuts and the window's place into gConfigPath. 1, or 0
// after one box saying that the file can't be written.
int SaveConfiguration(HWND window);
// A file dialog, then LoadConfiguration of the chosen file; 0 when cancelled. beforeLoad, when
// given, runs once a file was chosen.
int OpenConfiguration(HWND owner, void (*beforeLoad)() = nullptr);
// A file dialog, then SaveConfiguration into the chosen file; 0 when cancelled.
int SaveConfigurationAs(HWND owner);
// The program title, a blank and " (" + the configuration file's name + ")".
void SetConfigurationCaption(HWND window);
// One [Configuration] key written into gConfigPath at once ("%i").
void WriteConfigurationFlag(const char* key, int value);
// Writes gConfigPath into "QUORVEL.CFG", so that the next start opens the same file (only
// after a save that wrote it: a file that can't be written is never named there).
void RememberConfigurationFile();
