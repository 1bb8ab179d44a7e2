// The samples a simulated analog input delivers: a pure function of the scan
// index, so that reads of any size see one continuous signal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/nicaiu_sim/sim_script.h"

// Binary code of scan `scan` at `rate` Hz on a channel whose range is +-fullScaleVolts:
// volts / fullScaleVolts x 32767, rounded and clamped. WAV samples pass unscaled.
// `noiseSeed` makes the noise of each channel its own.
int16_t SimSignalCode(const SimSignal& signal, uint64_t scan, double rate, double fullScaleVolts,
                      uint32_t noiseSeed);

// The same at a resolution of `bits` (16..32): full scale is 2^(bits-1) - 1; WAV samples
// are moved up to the top of that range.
int32_t SimSignalCodeWide(const SimSignal& signal, uint64_t scan, double rate,
                          double fullScaleVolts, uint32_t noiseSeed, int bits);

// Code of `volts` on a channel of range +-fullScaleVolts, and back.
int16_t VoltsToSimCode(double volts, double fullScaleVolts);
double SimCodeToVolts(int16_t code, double fullScaleVolts);

// One channel of a 16-bit PCM WAV file.
bool LoadWavChannel(const char* path, int channel, std::vector<int16_t>* samples,
                    std::string* error);
