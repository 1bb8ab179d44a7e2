// Playback flags and the file being played.
#include "playback/playback_services.h"

char gPlayFilePath[2048];
int32_t gPlayButtonDown;
int32_t gPauseButtonDown;
int32_t gLoopButtonDown;
int32_t gButton3Down;
int32_t gLoopPlaying;
int32_t gPlaybackMuted;
int32_t gPlaybackGateClosed;
int32_t gPlaybackRunning;
