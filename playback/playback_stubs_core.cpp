// Placeholder of the playlist file reader until it is built.
#include "playback/playback_services.h"

int GetPlaylistEntryPath(int n, char* path) { return 0; }
