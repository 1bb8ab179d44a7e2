// The outside inputs of playback, polled on every timer tick and joystick message: digital
// input lines that play playlist entries, and the start, mute and pause inputs. They work on
// levels: every poll applies the current states again.
#include <windows.h>

#include <cstdio>

#include "common/ui_hooks.h"
#include "engine/block_processing.h"
#include "engine/device_state.h"
#include "engine/trigger.h"
#include "engine/unattended_reports.h"
#include "playback/playback_settings_rules.h"
#include "playback/playback_windows.h"
#include "playback/playlist_file.h"
#include "resources/resource.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int DIGITAL_LINES = 8;

constexpr char PLAYBACK_ALERT[] = "PLAYBACK";

// A start that failed is not tried again while its input stays active: a held input on a file
// that cannot be played is reported once, not on every poll. Cleared when the input goes off.
bool gLineStartFailed[DIGITAL_LINES];
bool gExternalStartFailed;

const int32_t* SourceStates() { return &TriggerSourceEntry(0); }

bool IsOutputPlaying() { return gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile != nullptr; }

bool IsLineActive(int line) {
  return gNiDaqmxSettings.DiPlaylist &&
         JudgePlaybackInput(TRIGGER_DIO_FIRST + line, gPlayModeSettings.PlayDioNeg, SourceStates(), gJoystickPresent) == 1;
}

// The first active line with an entry plays it; a line whose start failed is passed over until
// it goes off. While a file plays nothing starts, so that neither the play file nor the Play
// button changes under it.
void PlayEntryOfActiveLine(HWND window) {
  bool active[DIGITAL_LINES];
  for (int line = 0; line < DIGITAL_LINES; ++line) {
    active[line] = IsLineActive(line);
    if (!active[line]) gLineStartFailed[line] = false;
  }
  if (!gNiDaqmxSettings.DiPlaylist || IsOutputPlaying()) return;
  for (int line = 0; line < DIGITAL_LINES; ++line) {
    if (!active[line] || gLineStartFailed[line]) continue;
    char path[PLAYLIST_TOKEN_SIZE];
    if (!GetPlaylistEntryPath(line, path)) continue;
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", path);
    UnattendedStart outside(PLAYBACK_ALERT);
    gLineStartFailed[line] = StartPlayback(window, 0, 0) == 0;
    return;
  }
}

void StartOnExternalInput(HWND window) {
  const PlayModeSettings& s = gPlayModeSettings;
  if (JudgePlaybackInput(s.ExtTrigger, s.PlayDioNeg, SourceStates(), gJoystickPresent) != 1) {
    gExternalStartFailed = false;
    return;
  }
  if (IsOutputPlaying() || gExternalStartFailed) return;
  UnattendedStart outside(PLAYBACK_ALERT);
  if (gPlaylistWindow)
    StartPlaylist();
  else if (gPlayFilePath[0])
    gUiHooks.HandleMenuCommand(IDM_PLAY, 0, window);
  else
    return;
  gExternalStartFailed = !IsOutputPlaying() && !gPlaylist.Running && !gPlaylist.DelayPending;
}

void MuteOnExternalInput(HWND window) {
  const PlayModeSettings& s = gPlayModeSettings;
  const int muted = JudgePlaybackInput(s.ExtMute, s.ExtMuteNeg, SourceStates(), gJoystickPresent);
  if (muted >= 0 && muted != gPlaybackMuted) SetPlaybackMuted(window, muted);
}

void PauseOnExternalInput(HWND window) {
  const PlayModeSettings& s = gPlayModeSettings;
  const int paused = JudgePlaybackInput(s.ExtPause, s.ExtPauseNeg, SourceStates(), gJoystickPresent);
  if (paused >= 0 && paused != gPauseButtonDown) SetPlaybackPaused(window, paused);
}

}  // namespace

void PollPlaybackControlInputs(HWND window) {
  PlayEntryOfActiveLine(window);
  StartOnExternalInput(window);
  MuteOnExternalInput(window);
  PauseOnExternalInput(window);
}
