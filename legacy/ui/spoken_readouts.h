// The spoken frequency readout: when a channel's peak has ended and its monitor says
// frequencies, the readout is queued for the voice, which speaks it after the road has
// returned. Platform-free.
#pragma once
#include <cstdint>

// The rate a channel's readout counts bins in: the slot's actual rate, else its device's.
int32_t GetReadoutRate(int channel);

// For each channel of the device whose peak has ended (speaking state 2) and whose sayf has
// bit 0: the state returns to 0 and, unless its overload sound is pending, the readout is
// queued (QueueSpokenReadout). Done whether or not the display draws.
void QueueSpokenReadouts(int device);
