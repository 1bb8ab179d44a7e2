// Placeholders of the touch panel, the playback display and volume window and the playback
// settings until they are built; each reports nothing found. Dialogs end at once.
#include "playback/playback_windows.h"

#include "common/main_window_handle.h"
#include "common/ui_hooks.h"

TouchPanelButtonTable* gTouchPanelButtons;
HWND gTouchPanelWindow;
int32_t gTouchPanelCurrent;

namespace {

INT_PTR EndAtOnce(HWND hwnd, UINT message) {
  if (message == WM_INITDIALOG) {
    EndDialog(hwnd, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void ClearPlayingState(HWND window) { gPlayButtonDown = 0; }

void PollPlaybackControlInputs(HWND window) {}

void UpdatePlaybackTitle(HWND playlistWindow, uint8_t device, int clear) {}
int DrawLevelMeter(HWND window, int x, int y, int row, int peak1, int peak2, int peak3,
                   int peak4, int channels, int clear) {
  return 0;
}
void ShowPlaybackVolumeWindow(HWND window) {}
void ShowPlaybackVolumeTexts(HWND volumeWindow) {}
INT_PTR CALLBACK PlaybackSettingsDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

INT_PTR CALLBACK TouchPanelPlaylistDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
void MarkTouchPanelEntryPlaying() {}
void MarkTouchPanelEntryByPath(const char* path) {}
void SetTouchPanelButtonState(int id, int state) {}
