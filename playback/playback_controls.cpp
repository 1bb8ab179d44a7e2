// The playing, pause, loop and mute states with everything that shows them: the main window's
// buttons and menu check marks, the touch panel's buttons and the volume window's box.
#include <windows.h>

#include "common/main_buttons.h"
#include "common/ui_hooks.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"

namespace {

constexpr int PLAY_BUTTON = 14;
constexpr int PAUSE_BUTTON = 16;
constexpr int LOOP_BUTTON = 17;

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
  SetMenuCheck(mainWindow, IDM_PAUSE_PLAYBACK, paused);
  SetMainButton(mainWindow, PAUSE_BUTTON, paused);
  SetTouchPanelButtonState(PAUSE_BUTTON, paused);
}

void SetPlaybackLoop(HWND mainWindow, int loop) {
  gLoopButtonDown = loop;
  SetMenuCheck(mainWindow, IDM_LOOP_PLAYBACK, loop);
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
  SetMenuCheck(mainWindow, IDM_MUTE_PLAYBACK, muted);
  if (gPlaylist.VolumeWindow)
    CheckDlgButton(static_cast<HWND>(gPlaylist.VolumeWindow), IDC_PV_MUTE,
                   muted ? BST_CHECKED : BST_UNCHECKED);
}
