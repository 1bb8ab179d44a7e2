// Stand-ins for the functions that later work builds (see pending.h); each goes when its
// real body comes. None of them touches a file or reports success.
#include "legacy/pending.h"

#include "legacy/menu_marks.h"

int StartDdeServer() { return 0; }
void StopDdeServer() {}
int PokeAnalysisProgram(HWND, const char*, const char*) { return 0; }

void BuildDefaultShortcuts() {}
void LoadShortcuts(const char*) {}
void SaveShortcuts(const char*) {}
void AddShortcutTextsToMenu(HWND) {}
void BuildShortcutAccelerators(HWND) {}
void ShowShortcutsDialog(HWND) {}
void ShowShortcutPopupMenu(HWND, int, int) {}

int FeedAcousticMonitor(int, int) { return 0; }
int32_t MakeSineTone(int32_t frequency, int32_t, int16_t*, int32_t) { return frequency; }
void ResetAcousticMonitorRunState() {}
void FreeAcousticMonitorMemory() {}

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT PlaceStatusBar(HWND, WPARAM, LPARAM) { return 0; }
void SetStatusText(HWND, int) {}
void DrawMainButton(HWND, int) {}
void DrawChannelMarkTicks(HWND, int) {}
void HandleButtonMouse(HWND, UINT, int, int) {}

int StartJoystickCapture(HWND) { return 0; }
void ReleaseJoystickCapture() {}
void PollJoystick(HWND, int) {}
void ReadDigitalInputs(int) {}
int PollPlaybackControlInputs(HWND) { return 0; }

void HandleMonitorDisplayMouse(HWND, UINT, int, int) {}

void ProcessInputBlock(HWND, int) {}
void CloseInputDevice(HWND, int) {}
uint64_t AddDeviceSampleCount(int, uint32_t) { return 0; }
int RequeueWaveInBuffer(HWND, int, int) { return MMSYSERR_NOTSUPPORTED; }
int RefillPlaybackBuffer(HWND, int, int, int*) { return MMSYSERR_NOTSUPPORTED; }
void PollInesBoard(HWND, int) {}

void SetUpMonitorDisplay(HWND window, int) {
  if (IsIconic(window)) return;
  UpdateMainMenuChecks(window);
  RebuildLogFilesMenu(window);
}
int LoadContrastFile() { return 0; }
void FreeDisplayMemory() {}

int CloseWavFile(int, int) { return 0; }
void LogRecordingDuration(int) {}
int WriteRecordingBlock(int) { return 0; }
void SplitRecordingIfDue(int) {}
int FormatRemainingRecordingTime(char* text, size_t size) {
  if (size > 0) text[0] = 0;
  return 0;
}
void DrawRemainingTime(HWND) {}

int StartMonitoring(HWND) { return 0; }
void StopMonitoring(HWND, int) {}
void TogglePauseMonitoring(HWND) {}

void ShowLogCommentDialog(HWND) {}
void WriteCommentToLogs(int) {}
void WriteWavComment(int) {}

void ShowConfigurationDialog(HWND) {}
void ShowFileNameOptionsDialog(HWND) {}

int StartPlayback(HWND) { return 0; }
void StopPlayback(HWND) {}
void ReleasePlayButton(HWND) {}
int ShowPlaybackOutputDeviceDialog(HWND) { return 0; }
void ShowPlaybackSettingsDialog(HWND) {}
void OpenPlaylistWindow(HWND) {}
void LoadPlaylist(int) {}
void ClearPlaylistMenu() {}
int GetPlaylistEntryPath(int, char*, size_t) { return 0; }
void PlayNextPlaylistEntry(int) {}
void PlayDelayedPlaylistEntry() {}
void DrawLevelMeter(HWND, int, int, int, int, int) {}

void CheckShutdownTime(HWND) {}
void ShowShutdownTimeDialog(HWND) {}
