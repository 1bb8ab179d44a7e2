// The samples a simulated analog input delivers: a pure function of the scan index, so reads of
// any size join without seams, coded as the board's sample format codes them.
#pragma once
#include <cstdint>

#include "tools/ines_sim/ines_sim_script.h"

// Volts of an input `seconds` after the acquisition started.
double InesSimVolts(const InesSimInput& input, double seconds);

// The code of `volts` on an input of range +-rangeVolts at the format's resolution (16, 12, 24
// or 32 bits; full scale 2^(bits-1) - 1), rounded and clamped, written as the board writes it:
// offset binary for formats 1 and 3, 12-bit values sign-extended in 16-bit words for format 2.
// Writes InesBytesPerSample(format) bytes, little-endian.
void EncodeInesSimSample(double volts, double rangeVolts, int format, uint8_t* out);
