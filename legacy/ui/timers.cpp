/*
 * Shares out the main window's timer messages: one timer keeps the playlist going, the remaining
 * time drawn and the disk watched, the others poll devices or start a delayed entry. Digital
 * inputs and the shutdown time are checked on any timer message before its own work, and road
 * reports are shown after it.
 */
#include "legacy/ui/timers.h"

#include "legacy/common/number_text.h"
#include "legacy/common/program_windows.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/digital_inputs.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/pending.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "legacy/ui/block_road.h"
#include "legacy/ui/remaining_time.h"
#include "legacy/ui/road_hooks_windows.h"
#include "legacy/ui/play_inputs.h"
#include "resources/ines/resource.h"

namespace {

constexpr UINT FAST_TICK_MS = 50;
constexpr UINT SLOW_TICK_MS = 500;

bool ExternalPlayTriggerOnDigitalInput() {
  return gPlayMode.ExtTrigger >= 1 && gPlayMode.ExtTrigger <= 8;
}

void RunHousekeepingTick(HWND window) {
  // A new entry is asked for only when no file is open for playback and no delay is pending; a
  // pending one is left to PLAYLIST_DELAY_TIMER.
  if (!gDevices[PLAYBACK_DEVICE].SourceFile && !gPlaylist.DelayPending) PlayNextPlaylistEntry(0);
  DrawRemainingTime(window);
  StopMonitoringWhenDiskFull(window);
}

}  // namespace

void StartHousekeepingTimer(HWND window) {
  // The old timer goes first, so a repeated call takes up the period that fits the present
  // ExtTrigger.
  KillTimer(window, HOUSEKEEPING_TIMER);
  SetTimer(window, HOUSEKEEPING_TIMER, ExternalPlayTriggerOnDigitalInput() ? FAST_TICK_MS : SLOW_TICK_MS,
           nullptr);
}

void StopMonitoringWhenDiskFull(HWND window) {
  char text[64];
  int32_t minutes = 0;
  // A time that cannot be formatted or read as a number stops nothing. Only a value below 1 goes
  // on to the search.
  if (!FormatRemainingRecordingTime(text, sizeof text) || !ParseIntegerText(text, &minutes) ||
      minutes >= 1)
    return;
  // The bound at PLAYBACK_DEVICE keeps the playback record out of the search.
  for (int device = 0; device < gDeviceCount && device < PLAYBACK_DEVICE; ++device) {
    const DeviceState& record = gDevices[device];
    for (int i = 0; i < CountAssignedChannels(record); ++i) {
      const ChannelState& channel = gChannels[record.ChannelList[i] % CHANNEL_COUNT];
      if (!channel.RecordingOpen || !channel.Armed) continue;
      // Monitoring is off after this: the search finds no second recording.
      StopMonitoring(window, 1);
      char message[128] = "";
      LoadStringA(gInstance, IDS_DISK_FULL, message, sizeof message);
      // The box runs its own message loop, so timer ticks go on behind it. Stopping beforehand
      // keeps them from opening a second box.
      MessageBoxA(window, message, MESSAGE_CAPTION, MB_OK);
      break;
    }
  }
}

void HandleTimerMessage(HWND window, UINT_PTR id) {
  if (ExternalPlayTriggerOnDigitalInput()) {
    // The inputs are read before playback control looks at them, so it works with this tick's
    // state.
    ReadDigitalInputs(1);
    PollPlaybackControlInputs(window);
  }
  if (gShutdown.Enable) CheckShutdownTime(window);
  switch (id) {
    case HOUSEKEEPING_TIMER:
      RunHousekeepingTick(window);
      break;
    case ACQUISITION_POLL_TIMER:
      PollAcquisitionDevices(window);
      break;
    case PLAYLIST_DELAY_TIMER:
      PlayDelayedPlaylistEntry();
      break;
  }
  ShowRoadReports(window);
}
