/*
 * Asks the Windows multimedia system how many wave outputs it lists; one is enough.
 */
#include "legacy/engine/wave_out_devices.h"

#include <windows.h>
#include <mmsystem.h>

bool HasWaveOutDevice() { return waveOutGetNumDevs() >= 1; }
