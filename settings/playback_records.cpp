// Playlist run-time state and playback log paths.
#include "settings/playback_records.h"

PlaylistState gPlaylist;
char gPlaybackLogPath[2048];
char gMakerPlaybackLogPath[2048];
