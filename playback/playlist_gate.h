// The playlist gate: a trigger source that holds a running playlist silent.
#pragma once
#include <cstdint>

// 1 holds the playlist: the playback plays silence and writes no playback log line. The same
// flag as gPlaybackGateClosed.
extern int32_t& gPlaylistHold;

// While the playlist runs and [Playlist] gate names a source: hold when the source is off (with
// the triggerandnotplay option: when it is on). Otherwise no hold.
void UpdatePlaylistGate();
