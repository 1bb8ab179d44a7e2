// Puts the playback output and the settings it reads into a known state before a test plays a
// file: no input devices, no active channel, the first sound card at the file's own rate and
// format, no playlist, nothing paused, looped or muted.
#pragma once
#include <cstring>

#include "engine/device_state.h"
#include "playback/playback_services.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

inline void ResetPlaybackOutput() {
  std::memset(&gDeviceStates[PLAYBACK_DEVICE_STATE], 0, sizeof gDeviceStates[PLAYBACK_DEVICE_STATE]);
  std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
  gDeviceCount = gInputDeviceCount = 0;
  gPlaylist = PlaylistState{};
  std::memset(gConfig.Active, 0, sizeof gConfig.Active);
  gConfig.OutType[10] = SOUND_CARD;
  gConfig.OutDeviceNumber[10] = 0;
  gConfig.OutSampleRate[10] = 0;
  gConfig.OutFormat[10] = 0;
  gConfig.AutoTransferWait = 0;
  gPlayModeSettings.CreateLogFile = 0;
  gPlayModeSettings.SeamlessLoop = 0;
  std::memset(gPlaylistSettings.VolumeDb, 0, sizeof gPlaylistSettings.VolumeDb);
  gPlaylistSettings.AutoLaunch = 0;
  gPauseButtonDown = gLoopButtonDown = gLoopPlaying = 0;
  gPlaybackMuted = gPlaybackGateClosed = 0;
  gNoWaveFormatExtensible = 0;
}
