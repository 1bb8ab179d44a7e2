// The program's one lock: held around block processing of sound-card buffers, the display
// copy inside it, the playback stop, and by the GPS and weather readers while they update
// the shared position, time and weather values.
#pragma once
#include <windows.h>

extern CRITICAL_SECTION gProcessingLock;
