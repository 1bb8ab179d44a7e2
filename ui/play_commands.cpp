// The Play menu: start and stop playback, pause, mute and loop (their states and what shows
// them are the playback's), the volume steps, the playback settings and the playlist windows.
#include <windows.h>
#include <shellapi.h>

#include "common/file_dialogs.h"
#include "common/timer_ids.h"
#include "engine/channel_state.h"
#include "engine/wav_recording.h"
#include "playback/playback_windows.h"
#include "playback/volume_rules.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/defaults_windows.h"
#include "ui/monitor_display.h"
#include "ui/startup.h"

namespace {

// Carries out the Play menu: HandlePlayCommand tries the playback presets, then the fixed command
// ids, then the id range of the playlist entries, and returns whether the id was one of them. The
// ways to start a file meet in gPlayFilePath, which is filled from a recording, a file dialog or
// the playlist before StartPlayback is called. The other commands change playback settings, volume
// and windows, and some also write the configuration, lay out the display or set menu checks.
constexpr int PATH_BUFFER_SIZE = 2048;
constexpr int HOUSEKEEPING_FAST_MS = 50;
constexpr int HOUSEKEEPING_SLOW_MS = 500;
constexpr int FIRST_PLAYLIST_ENTRY_COMMAND = IDM_PLAYLIST_ENTRY_FIRST;
// Playlist entries use the ids from IDM_PLAYLIST_ENTRY_FIRST up to and including this one; the
// entry number is the distance from the first id.
constexpr int LAST_PLAYLIST_ENTRY_COMMAND = 999;

bool gChoosingPlayFile;  // the open-file dialog of Play is up

void SetMenuCheck(HWND window, UINT item, int checked) {
  CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Picks the file in this order: the last recording if the PlayButton setting is on, else the path
// already in gPlayFilePath, else one the user chooses. A chosen path stays there, so the next Play
// does not ask again while it is kept.
void StartPlayCommand(HWND window) {
  // The file dialog runs its own message loop, so a second Play command can arrive while it is
  // open; it is dropped here.
  if (gChoosingPlayFile) return;
  if (gPlayModeSettings.PlayButton) {
    // Plays the recording of the channel that opened one last.
    int channel = gLastRecordedChannel;
    // The channel indexes gChannelStates, so a value outside 0 to CHANNEL_COUNT - 1 ends the
    // command and clears the playing state instead.
    if (channel < 0 || channel >= CHANNEL_COUNT) {
      ClearPlayingState(window);
      return;
    }
    // lstrcpynA cuts a longer path and still terminates it. sizeof gives the right limit only
    // while gPlayFilePath is an array, not a pointer.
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

// The volume steps stop at +24 dB and -96 dB; without individual volumes the second output
// follows the first.
void StepPlaybackVolume(int stepDb) {
  const int volume = StepVolumeDb(gPlaylistSettings.VolumeDb[0], stepDb);
  gPlaylistSettings.VolumeDb[0] = volume;
  // The second output takes over the value, not the step: with the outputs at 0 and -10 dB, a step
  // of +6 puts both at 6.
  if (!gPlaylistSettings.Individual) gPlaylistSettings.VolumeDb[1] = volume;
  ShowPlaybackVolumeTexts(static_cast<HWND>(gPlaylist.VolumeWindow));
}

// Everything after the modal dialog runs however it was closed, so the display and the timer
// always follow the current settings.
void PlaybackSettingsCommand(HWND window) {
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_PLAYBACK_SETTINGS), window,
                  PlaybackSettingsDlgProc, 0);
  // keepDevices = 0 also regroups the channels into devices and sizes them anew.
  SetUpMonitorDisplay(window, 0);
  // Playback triggered by a channel is polled by timer 1: it keeps its fast period then.
  const int fast = gPlayModeSettings.ExtTrigger >= 1 && gPlayModeSettings.ExtTrigger <= CHANNEL_COUNT;
  KillTimer(window, HOUSEKEEPING);
  // An ExtTrigger of 1 to CHANNEL_COUNT names a channel and gives 50 ms, 20 polls a second; 0 or a
  // higher value gives 500 ms, two a second. With no callback the ticks reach the window as
  // WM_TIMER.
  SetTimer(window, HOUSEKEEPING, fast ? HOUSEKEEPING_FAST_MS : HOUSEKEEPING_SLOW_MS, nullptr);
}

// Asks for a file each time, unlike Play; cancelling starts nothing.
void PlayFileCommand(HWND window) {
  if (BrowseForOpenFile(window, gPlayFilePath, OPEN_WAV_FILE, 0, PATH_BUFFER_SIZE))
    StartPlayback(window, 0, 0);
}

void ResetPlaybackLog() {
  // CREATE_ALWAYS empties an existing log or creates a new one. Share mode 0 makes the open fail
  // while another handle holds the file; the log then keeps its content.
  HANDLE file = CreateFileA(gPlaybackLogPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// The playlist is modeless and created only if there is none yet; the foreground then goes to the
// main window, not to the playlist.
void PlaylistCommand(HWND window) {
  if (!gPlaylistWindow)
    gPlaylistWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_PLAYLIST), window,
                                         PlaylistDlgProc, 0);
  SetForegroundWindow(window);
}

// The menu's check mark itself is the stored state: it is read, inverted and returned. For an item
// missing from the menu GetMenuState gives -1, whose bits include MF_CHECKED, so the result is
// false.
bool ToggleMenuCheck(HWND window, UINT item) {
  const bool on = !(GetMenuState(GetMenu(window), item, MF_BYCOMMAND) & MF_CHECKED);
  SetMenuCheck(window, item, on);
  return on;
}

// Written to the configuration at once, so the choice does not depend on a later save.
void PlayAutostartCommand(HWND window) {
  gAutoStartPlay = ToggleMenuCheck(window, 166);
  WriteConfigurationValue("Configuration", "bAutoStartPlay", gAutoStartPlay);
}

// Saves the switch first, then makes the panel match it: on creates the window if needed, off
// destroys it and frees its buttons.
void TouchPanelCommand(HWND window) {
  gTouchPlay = ToggleMenuCheck(window, 261);
  WriteConfigurationValue("Configuration", "bTouchPlay", gTouchPlay);
  if (gTouchPlay) {
    if (!gTouchPanelWindow)
      gTouchPanelWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST),
                                             window, TouchPanelPlaylistDlgProc, 0);
    return;
  }
  if (gTouchPanelWindow) DestroyWindow(gTouchPanelWindow);
  // Cleared so that switching on again creates a new window instead of taking the destroyed one
  // for open.
  gTouchPanelWindow = nullptr;
  FreeTouchPanelButtons();
}

// Starts only if a path was found for the entry. The path then stays in gPlayFilePath, where a
// later Play can pick it up.
void PlayPlaylistEntry(HWND window, int entry) {
  if (GetPlaylistEntryPath(entry, gPlayFilePath)) StartPlayback(window, 0, 0);
}

// The bat-call playback items of the maker's hardware (grayed at start-up).
bool RunPlaybackPreset(int id, HWND window) {
  switch (id) {
    case IDM_BAT_CALL_PLAYBACK:
      ShowPlaybackOutputDeviceDialog(window);
      OpenBatCallsPlaylist();
      return true;
    case IDM_BAT_CALL_PLAYBACK_VISUAL:
      // Asked before the preset overwrites gConfig. A refusal leaves the configuration alone but
      // still returns true, because the id was recognised.
      if (!ConfirmStopForConfigurationChange(window)) return true;
      ApplyConfigurationDefaults(&gConfig, PRESET_BAT_CALL_PLAYBACK_VISUAL);
      OpenBatCallsPlaylist();
      ShowPlaybackOutputDeviceDialog(window);
      RunConfigurationDialog(window, 0);
      return true;
    case IDM_PLAYBACK_PLAYER:
      if (!ConfirmStopForConfigurationChange(window)) return true;
      ApplyConfigurationDefaults(&gConfig, PRESET_PLAYER_PLAYBACK);
      ShowPlaybackOutputDeviceDialog(window);
      // Set after the preset, which could otherwise put a device back, and before the dialog,
      // which then opens on the final values.
      gConfig.DeviceType[0] = DEVICE_NONE;
      RunConfigurationDialog(window, 0);
      return true;
  }
  return false;
}

}  // namespace

bool HandlePlayCommand(int id, HWND window) {
  if (RunPlaybackPreset(id, window)) return true;
  switch (id) {
    case IDM_PLAY:
      StartPlayCommand(window);
      return true;
    case IDM_STOP_PLAYBACK:
      StopPlayCommand(window);
      return true;
    case IDM_PAUSE_PLAYBACK:
      // The current state is passed inverted, so one menu item both pauses and resumes; mute and
      // loop work the same way.
      SetPlaybackPaused(window, !gPauseButtonDown);
      return true;
    case IDM_MUTE_PLAYBACK:
      SetPlaybackMuted(window, !gPlaybackMuted);
      return true;
    case IDM_LOOP_PLAYBACK:
      SetPlaybackLoop(window, !gLoopButtonDown);
      return true;
    case 185:
      ShowPlaybackVolumeWindow(window);
      return true;
    // Steps are in dB: 6 roughly doubles the amplitude and -6 halves it, while the steps of 1 are
    // for fine setting.
    case 188: StepPlaybackVolume(6); return true;
    case 186: StepPlaybackVolume(1); return true;
    case 191: StepPlaybackVolume(-1); return true;
    case 192: StepPlaybackVolume(-6); return true;
    case 153:
      PlaybackSettingsCommand(window);
      return true;
    case 142:
      ShowPlaybackOutputDeviceDialog(window);
      return true;
    case 143:
      PlayFileCommand(window);
      return true;
    case 164:
      // Opens the log in the program that Windows has associated with its file type.
      ShellExecuteA(window, "open", gPlaybackLogPath, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
    case 165:
      ResetPlaybackLog();
      return true;
    case 146:
      PlaylistCommand(window);
      return true;
    case 166:
      PlayAutostartCommand(window);
      return true;
    case 261:
      TouchPanelCommand(window);
      return true;
    case 275:
      // Here the setting is the state and the menu marks are refreshed from it, the reverse of
      // ToggleMenuCheck.
      gNiDaqmxSettings.DiPlaylist = !gNiDaqmxSettings.DiPlaylist;
      UpdateMenuChecks(window);
      return true;
  }
  // Tested after the switch, so a fixed id that fell into this range would keep its own command.
  // The first id gives entry 0, the first id + 4 gives entry 4.
  if (id >= FIRST_PLAYLIST_ENTRY_COMMAND && id <= LAST_PLAYLIST_ENTRY_COMMAND) {
    PlayPlaylistEntry(window, id - FIRST_PLAYLIST_ENTRY_COMMAND);
    return true;
  }
  return false;
}
