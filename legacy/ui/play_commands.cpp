// The Play menu: start and stop, the file to play, the playback LOG, playlists and autostart.
#include "legacy/common/file_dialogs.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/playback/playback.h"
#include "legacy/playback/playlist_window.h"
#include "legacy/playback/output_device_dialog.h"
#include "legacy/playback/playback_settings_dialog.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/commands.h"
#include "legacy/ui/menu_marks.h"
#include "legacy/ui/timers.h"
#include "resources/ines/resource.h"

namespace {

// Plays the last recorded file or the chosen one; the Play button is released when there is
// nothing to play.
void StartPlayCommand(HWND window) {
  // With PlayButton set, the last recorded file is played and a chosen file is ignored; otherwise
  // the chosen file is played.
  if (gPlayMode.PlayButton) {
    // An index outside the channel table means there is no recording to play, so the button is
    // only released.
    if (gLastRecordedChannel >= 0 && gLastRecordedChannel < CHANNEL_COUNT) {
      CopyText(gPlayFilePath, sizeof gPlayFilePath, gChannels[gLastRecordedChannel].FilePath);
      StartPlayback(window);
    } else {
      ReleasePlayButton(window);
    }
    return;
  }
  // The file dialog opens only when no path is set yet; cancelling it releases the button.
  if (gPlayFilePath[0] || BrowseForOpenFile(window, gPlayFilePath, sizeof gPlayFilePath))
    StartPlayback(window);
  else
    ReleasePlayButton(window);
}

// CREATE_ALWAYS cuts an existing log to zero length or creates an empty one; nothing is written.
void ResetPlaybackLog() {
  HANDLE file = CreateFileA(gPlaybackLogPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// An entry that yields no path starts nothing.
void PlayPlaylistEntry(HWND window, int entry) {
  if (GetPlaylistEntryPath(entry, gPlayFilePath, sizeof gPlayFilePath)) StartPlayback(window);
}

}  // namespace

// Returns true when the id belongs to this menu, even if the user cancelled the action, and false
// so that the caller can try other handlers.
bool HandlePlayCommand(int id, HWND window) {
  if (id >= IDM_PLAYLIST_ENTRY_FIRST && id <= IDM_PLAYLIST_ENTRY_LAST) {
    // The playlist ids are consecutive, so the first id gives entry 0.
    PlayPlaylistEntry(window, id - IDM_PLAYLIST_ENTRY_FIRST);
    return true;
  }
  switch (id) {
    case IDM_PLAY_START:
      StartPlayCommand(window);
      return true;
    case IDM_PLAY_STOP:
      StopPlayback(window);
      return true;
    case IDM_PLAY_SETTINGS:
      ShowPlaybackSettingsDialog(window);
      // The external play trigger decides how often the housekeeping timer ticks.
      StartHousekeepingTimer(window);
      return true;
    case IDM_PLAY_DEVICE:
      ShowPlaybackOutputDeviceDialog(window);
      return true;
    case IDM_PLAY_FILE:
      // Unlike IDM_PLAY_START this asks for a file each time, and cancelling leaves the Play
      // button alone.
      if (BrowseForOpenFile(window, gPlayFilePath, sizeof gPlayFilePath)) StartPlayback(window);
      return true;
    case IDM_PLAY_LOG:
      ShowTextFileInNotepad(gPlaybackLogPath);
      return true;
    case IDM_RESET_PLAY_LOG:
      ResetPlaybackLog();
      return true;
    case IDM_PLAYLIST:
      OpenPlaylistWindow(window);
      return true;
    case IDM_AUTOSTART_PLAY:
      ToggleAutostartItem(window, IDM_AUTOSTART_PLAY, &gAutoStartPlay, "bAutoStartPlay");
      return true;
  }
  return false;
}
