// The playing, pause, loop and mute states with everything that shows them: the main window's
// buttons and menu check marks, the touch panel's buttons and the volume window's box.
#include <windows.h>

#include "common/main_buttons.h"
#include "common/ui_hooks.h"
#include "playback/playback_windows.h"

namespace {

constexpr int PLAY_BUTTON = 14;
constexpr int PAUSE_BUTTON = 16;
constexpr int LOOP_BUTTON = 17;
constexpr UINT PAUSE_ITEM = 250;
constexpr UINT MUTE_ITEM = 252;
constexpr UINT LOOP_ITEM = 263;
constexpr int VOLUME_WINDOW_MUTE_BOX = 1246;

void SetMenuCheck(HWND window, UINT item, int checked) {
  if (window) CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void SetMainButton(HWND window, int id, int down) {
  gMainButtons[id - 1].Down = down;
  gUiHooks.DrawMainButton(window, id);
}

}  // namespace

void ClearPlayingState(HWND window) {
  gPlayButtonDown = 0;
  SetMainButton(window, PLAY_BUTTON, 0);
  UnmarkTouchPanelEntryPlaying();
}

void SetPlaybackPaused(HWND mainWindow, int paused) {
  gPauseButtonDown = paused;
  SetMenuCheck(mainWindow, PAUSE_ITEM, paused);
  SetMainButton(mainWindow, PAUSE_BUTTON, paused);
  SetTouchPanelButtonState(PAUSE_BUTTON, paused);
}

void SetPlaybackLoop(HWND mainWindow, int loop) {
  gLoopButtonDown = loop;
  SetMenuCheck(mainWindow, LOOP_ITEM, loop);
  // Switched on while a file plays, the loop takes that file; otherwise the next start does.
  if (!loop)
    gLoopPlaying = 0;
  else if (gPlaybackRunning)
    gLoopPlaying = 1;
  SetMainButton(mainWindow, LOOP_BUTTON, loop);
  SetTouchPanelButtonState(LOOP_BUTTON, loop);
}

void SetPlaybackMuted(HWND mainWindow, int muted) {
  gPlaybackMuted = muted;
  SetMenuCheck(mainWindow, MUTE_ITEM, muted);
  if (gPlaylist.VolumeWindow)
    CheckDlgButton(static_cast<HWND>(gPlaylist.VolumeWindow), VOLUME_WINDOW_MUTE_BOX,
                   muted ? BST_CHECKED : BST_UNCHECKED);
}
