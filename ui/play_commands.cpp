// The Play menu: start and stop playback, pause, mute and loop; client-area buttons 16 and 17
// share the pause and loop state.
#include "common/file_dialogs.h"
#include "common/pending_core.h"
#include "engine/channel_state.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"

namespace {

constexpr int PAUSE_BUTTON = 16;
constexpr int LOOP_BUTTON = 17;
constexpr int VOLUME_WINDOW_MUTE_BOX = 1246;
constexpr int PATH_BUFFER_SIZE = 2048;

bool gChoosingPlayFile;  // the open-file dialog of Play is up

void SetMenuCheck(HWND window, UINT item, int checked) {
  CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void StartPlayCommand(HWND window) {
  if (gChoosingPlayFile) return;
  if (gPlayModeSettings.PlayButton) {
    // Plays the recording of the channel that opened one last.
    int channel = gLastRecordedChannel;
    if (channel < 0 || channel >= CHANNEL_COUNT) {
      ClearPlayingState(window);
      return;
    }
    lstrcpynA(gPlayFilePath, gChannelStates[channel].FilePath, sizeof gPlayFilePath);
  } else if (!gPlayFilePath[0]) {
    gChoosingPlayFile = true;
    int chosen = BrowseForOpenFile(window, gPlayFilePath, OPEN_WAV_FILE, 0, PATH_BUFFER_SIZE);
    gChoosingPlayFile = false;
    if (!chosen) {
      ClearPlayingState(window);
      return;
    }
  }
  StartPlayback(window, 0, 0);
}

void StopPlayCommand(HWND window) {
  StopPlayback(window, PLAYBACK_OUTPUT_DEVICE);
  gLoopPlaying = 0;
}

void SetPlaybackMuted(HWND window, int muted) {
  gPlaybackMuted = muted;
  SetMenuCheck(window, IDM_MUTE_PLAYBACK, muted);
  if (gPlaylist.VolumeWindow)
    CheckDlgButton(static_cast<HWND>(gPlaylist.VolumeWindow), VOLUME_WINDOW_MUTE_BOX,
                   muted ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

void SetPlaybackPaused(HWND window, int paused) {
  gPauseButtonDown = paused;
  gMainButtons[PAUSE_BUTTON - 1].Down = paused;
  SetMenuCheck(window, IDM_PAUSE_PLAYBACK, paused);
  DrawMainButton(window, PAUSE_BUTTON);
  SetTouchPanelButtonState(PAUSE_BUTTON, paused);
}

void SetPlaybackLoop(HWND window, int loop) {
  gLoopButtonDown = loop;
  gMainButtons[LOOP_BUTTON - 1].Down = loop;
  SetMenuCheck(window, IDM_LOOP_PLAYBACK, loop);
  // Switched on while a file plays, the loop takes that file; otherwise the next start does.
  if (!loop)
    gLoopPlaying = 0;
  else if (gPlaybackRunning)
    gLoopPlaying = 1;
  DrawMainButton(window, LOOP_BUTTON);
  SetTouchPanelButtonState(LOOP_BUTTON, loop);
}

bool HandlePlayCommand(int id, HWND window) {
  switch (id) {
    case IDM_PLAY:
      StartPlayCommand(window);
      return true;
    case IDM_STOP_PLAYBACK:
      StopPlayCommand(window);
      return true;
    case IDM_PAUSE_PLAYBACK:
      SetPlaybackPaused(window, !gPauseButtonDown);
      return true;
    case IDM_MUTE_PLAYBACK:
      SetPlaybackMuted(window, !gPlaybackMuted);
      return true;
    case IDM_LOOP_PLAYBACK:
      SetPlaybackLoop(window, !gLoopButtonDown);
      return true;
  }
  return false;
}
