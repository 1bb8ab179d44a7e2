// Stand-ins for the functions that later work builds (see pending.h); each goes when its
// real body comes. None of them touches a file or reports success.
#include "legacy/pending.h"

#include "legacy/menu_marks.h"
#include "legacy/monitor_records.h"
#include "legacy/monitoring_state.h"

// 0 is the answer for a server that did not start, so a caller must not count on DDE being there.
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
// Hands the frequency back uncut and leaves the table untouched, so a caller must not expect
// samples in it.
int32_t MakeSineTone(int32_t frequency, int32_t, int16_t*, int32_t) { return frequency; }
void SetUpAcousticMonitor(int) {}
void FinishAcousticMonitor(int) {}
void LoadVoiceMessages() {}
void PlayStartStopSound(int) {}
int PlayOverloadSound(int) { return 0; }
void ResetAcousticMonitorRunState() {}
void FreeAcousticMonitorMemory() {}

// A window class needs a procedure, and DefWindowProcA gives each message its default answer.
// Returning a plain 0 instead would refuse WM_NCCREATE, and the window could not be made.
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
int PollPlaybackControlInputs(HWND) { return 0; }

void HandleMonitorDisplayMouse(HWND, UINT, int, int) {}

// Works in two steps: the records depend on gMonitoring alone, the menu work on the window being
// open. The value of keep is passed on to BuildMonitorRecords and not used otherwise.
void SetUpMonitorDisplay(HWND window, int keep) {
  // The run's records whether the window shows or not: a start while minimised must record.
  if (gMonitoring) BuildMonitorRecords(keep);
  // This return must stay below the records; moved above them, a minimised start would leave the
  // run without any.
  if (IsIconic(window)) return;
  UpdateMainMenuChecks(window);
  RebuildLogFilesMenu(window);
}
int LoadContrastFile() { return 0; }
void FreeDisplayMemory() {}

void ShowConfigurationDialog(HWND) {}
void ShowFileNameOptionsDialog(HWND) {}
void ShowFileNamePrompt(HWND, int) {}

int StartPlayback(HWND) { return 0; }
void StopPlayback(HWND) {}
void ReleasePlayButton(HWND) {}
int ShowPlaybackOutputDeviceDialog(HWND) { return 0; }
void ShowPlaybackSettingsDialog(HWND) {}
void OpenPlaylistWindow(HWND) {}
void LoadPlaylist(int) {}
void ClearPlaylistMenu() {}
// The path buffer is not written, not even with a terminator, so the result must be tested before
// the path is read.
int GetPlaylistEntryPath(int, char*, size_t) { return 0; }
void PlayNextPlaylistEntry(int) {}
void PlayDelayedPlaylistEntry() {}
void DrawLevelMeter(HWND, int, int, int, int, int) {}

void CheckShutdownTime(HWND) {}
void ShowShutdownTimeDialog(HWND) {}
void InitControlOutputMasks() {}
void RunControlOutputAction(int, int) {}
void SwitchOffControlOutputs() {}
