// Stubs of block steps whose real bodies come with later work; each is deleted when built.
#include "engine/block_road.h"

// Will write the device's block into the on-disk ring file.
void WriteRingBufferFile(int device) {}
