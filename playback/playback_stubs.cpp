// Placeholders of the playback engine, playlists and windows until they are built;
// nothing plays, and each reports failure or nothing found. Dialogs end at once.
#include "playback/playback_windows.h"

#include "common/main_window_handle.h"
#include "common/ui_hooks.h"
#include "playback/playlist_menu.h"

HWND gPlaylistWindow;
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

INT_PTR CALLBACK PlaylistDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
// Will also fill the playlist window's rows and rebuild the touch panel; the menu part is
// complete.
void LoadPlaylist(int fillWindow) {
  FillPlaylistMenu();
  gUiHooks.AddShortcutTextsToMenu(gMainWindow);
}
void StartPlaylist() {}
void StartPlaylistTimetable(HWND mainWindow) {}
void PlayNextPlaylistEntry(int first) {}
void PlayDelayedPlaylistEntry() {}
void ServicePlaylistTimetable(HWND window) {}
void StopPlaylist() { gPlaylist.Running = 0; }
int SelectNextPlaylistEntry() { return 0; }
void SelectPlaylistEntry(int entry) {}
void WritePlaylistLog(int started) {}
void PollPlaybackControlInputs(HWND window) {}
int OpenBatCallsPlaylist() { return 0; }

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
int ShowPlaybackOutputDeviceDialog(HWND window) { return 0; }
INT_PTR CALLBACK OutputDeviceSettingsDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}

INT_PTR CALLBACK TouchPanelPlaylistDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  return EndAtOnce(hwnd, message);
}
void MarkTouchPanelEntryPlaying() {}
void MarkTouchPanelEntryByPath(const char* path) {}
void SetTouchPanelButtonState(int id, int state) {}
