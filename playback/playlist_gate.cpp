#include "playback/playlist_gate.h"

#include "engine/block_processing.h"
#include "playback/playback_services.h"

int32_t& gPlaylistHold = gPlaybackGateClosed;

void UpdatePlaylistGate() {
  int g = gPlaylistSettings.Gate;
  // A gate code outside the table (a hand-edited file) is no gate.
  if (!gPlaylist.Running || g < 1 || g > TRIGGER_INDEX_COUNT) {
    gPlaylistHold = 0;
    return;
  }
  int active = (TriggerSourceEntry(g - 1) & 0xff) != 0;
  if (gTriggerLogicSettings.triggerandnotplay) active = !active;
  gPlaylistHold = active ? 0 : 1;
}
