// Whether a playlist runs and whether one of its entries waits for its delay.
#pragma once
#include <cstdint>

struct PlaylistState {
  int32_t Running;
  int32_t DelayPending;
};

extern PlaylistState gPlaylist;
extern int32_t gPlaying;  // 1 while playback plays (the "play button" trigger source)
