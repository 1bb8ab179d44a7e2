/*
 * Defines the playlist and playback flags, which start at zero.
 */
#include "legacy/settings/playlist_state.h"

PlaylistState gPlaylist;
int32_t gPlaying;
