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
void ReadDigitalInputs(int noLatch);
int PollPlaybackControlInputs(HWND window);

// Mouse interaction in the monitoring display.
void HandleMonitorDisplayMouse(HWND window, UINT message, int x, int y);

// Block processing and the input devices.
void ProcessInputBlock(HWND window, int device);
void CloseInputDevice(HWND window, int device);
uint64_t AddDeviceSampleCount(int device, uint32_t frames);
// Wave-device results: 0 is success.
int RequeueWaveInBuffer(HWND window, int device, int first);
int RefillPlaybackBuffer(HWND window, int device, int first, int* peak);
void PollInesBoard(HWND window, int device);

// Display drawing. SetUpMonitorDisplay stands in with the menu marks and LOG-Files items only.
void SetUpMonitorDisplay(HWND window, int keep);
int LoadContrastFile();
void FreeDisplayMemory();

// Recording files and LOG.
int CloseWavFile(int channel, int prompt);
void LogRecordingDuration(int channel);
int WriteRecordingBlock(int channel);
void SplitRecordingIfDue(int channel);
int FormatRemainingRecordingTime(char* text, size_t size);
void DrawRemainingTime(HWND window);

// Monitoring start, stop and pause.
int StartMonitoring(HWND window);
void StopMonitoring(HWND window, int diskFull);
void TogglePauseMonitoring(HWND window);

// LOG comments.
void ShowLogCommentDialog(HWND window);
void WriteCommentToLogs(int target);
void WriteWavComment(int target);

// The Configuration dialog and the file naming options.
void ShowConfigurationDialog(HWND window);
void ShowFileNameOptionsDialog(HWND window);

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

// Shut-down time.
void CheckShutdownTime(HWND window);
void ShowShutdownTimeDialog(HWND window);
