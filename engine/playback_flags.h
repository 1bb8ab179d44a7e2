// What the engine reads and sets of the playback: the Play button, the file to play and
// whether a playback runs.
#pragma once
#include <cstdint>

extern char gPlayFilePath[2048];  // the file playback plays (slot 10's source)
extern int32_t gPlayButtonDown;   // Play button pressed: a file plays
extern int32_t gPlaybackRunning;  // a playback runs; CloseInputDevice clears it
