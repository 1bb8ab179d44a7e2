// Stubs of block steps whose real bodies come with later work; each is deleted when built.
#include "engine/block_road.h"

// Will feed the channel's block to its acoustic monitor output.
int FeedAcousticMonitor(int channel, int channelFilter) { return 0; }
