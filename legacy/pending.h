// The functions of tolvane_ines that later work builds, by the area that builds them. Until
// then pending.cpp holds stand-ins that do nothing, claim no success and lose nothing: the
// commands and messages that reach them simply have no effect yet.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// DDE server and client.
int StartDdeServer();
void StopDdeServer();
int PokeAnalysisProgram(HWND window, const char* text, const char* item);

// Keyboard shortcuts and the popup menu. SaveShortcuts leaves the file's [SHORTCUTS] as it is.
void BuildDefaultShortcuts();
void LoadShortcuts(const char* file);
void SaveShortcuts(const char* file);
void AddShortcutTextsToMenu(HWND window);
void BuildShortcutAccelerators(HWND window);
void ShowShortcutsDialog(HWND window);
void ShowShortcutPopupMenu(HWND window, int x, int y);

// Acoustic monitor output.
int FeedAcousticMonitor(int channel, int filterChannel);
void SetUpAcousticMonitor(int channel);
void FinishAcousticMonitor(int channel);
// The two voice buffers and the voice sounds, made once when a channel first needs them.
void LoadVoiceMessages();
// A channel's start/stop sound; its overload sound, 1 when it started.
void PlayStartStopSound(int channel);
int PlayOverloadSound(int channel);
// The frequency cut to the oscillator's step; the table is filled when given.
int32_t MakeSineTone(int32_t frequency, int32_t sampleRate, int16_t* table, int32_t length);
void ResetAcousticMonitorRunState();
void FreeAcousticMonitorMemory();

// Status bar, client-area buttons and readouts.
LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PlaceStatusBar(HWND statusBar, WPARAM sizeType, LPARAM clientSize);
void SetStatusText(HWND statusBar, int stringId);
void DrawMainButton(HWND window, int id);
void DrawChannelMarkTicks(HWND window, int y);
void HandleButtonMouse(HWND window, UINT message, int x, int y);

// Trigger inputs: joysticks and the board's digital inputs.
int StartJoystickCapture(HWND window);
void ReleaseJoystickCapture();
void PollJoystick(HWND window, int axes);
int PollPlaybackControlInputs(HWND window);

// Mouse interaction in the monitoring display.
void HandleMonitorDisplayMouse(HWND window, UINT message, int x, int y);

// Display drawing. SetUpMonitorDisplay stands in with the menu marks, the LOG-Files items and,
// while monitoring, the run's records (legacy/monitor_records.h).
void SetUpMonitorDisplay(HWND window, int keep);
int LoadContrastFile();
void FreeDisplayMemory();

// The Configuration dialog, the file naming options and the file-name prompt of a closed
// recording. The dialog's OK refuses a channel name that can't be a folder as it refuses two
// equal names: FindRefusedChannelName and ChannelNameRefusedText (legacy/name_rules.h).
void ShowConfigurationDialog(HWND window);
void ShowFileNameOptionsDialog(HWND window);
void ShowFileNamePrompt(HWND window, int channel);

// Playback and playlist.
int StartPlayback(HWND window);
void StopPlayback(HWND window);
void ReleasePlayButton(HWND window);
int ShowPlaybackOutputDeviceDialog(HWND owner);
void ShowPlaybackSettingsDialog(HWND window);
void OpenPlaylistWindow(HWND window);
void LoadPlaylist(int fillWindow);
void ClearPlaylistMenu();
int GetPlaylistEntryPath(int entry, char* path, size_t size);
void PlayNextPlaylistEntry(int immediate);
void PlayDelayedPlaylistEntry();
void DrawLevelMeter(HWND window, int x, int y, int slot, int value, int clear);

// Shut-down time and the control outputs.
void CheckShutdownTime(HWND window);
void ShowShutdownTimeDialog(HWND window);
void InitControlOutputMasks();
void RunControlOutputAction(int channel, int on);
void SwitchOffControlOutputs();
