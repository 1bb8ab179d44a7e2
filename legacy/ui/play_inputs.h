// The external play trigger ([PlayMode] exttrg): a digital input or a joystick source that
// starts playback, or the playlist's next entry, while nothing plays.
#pragma once
#include <windows.h>

// 1 when the chosen input is active; starts playback when it is and nothing plays.
int PollPlaybackControlInputs(HWND window);
