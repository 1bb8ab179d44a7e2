// The geometry of the channel strips of the monitoring display, in client pixels.
#pragma once
#include <cstdint>

extern int32_t gStripLeft;
extern int32_t gStripWidth;
extern int32_t gStripHeight;

// The y of a row of a channel strip (rows count upward from the strip's base line).
int32_t GetStripRowY(int32_t stripTop, int32_t row);
