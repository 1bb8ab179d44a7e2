// Stubs of block steps whose real bodies come with later work; each is deleted when built.
#include "engine/block_road.h"

// Will filter the device's current block in place; returns the overload mask.
uint32_t ApplyInputFilter(int device) { return 0; }
// Will feed the decimator and run the virtual device's complete blocks.
void ProcessDecimatedDevice(HWND window, int device) {}
// Will write the device's block into the on-disk ring file.
void WriteRingBufferFile(int device) {}
