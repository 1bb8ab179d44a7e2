// The samples a simulated analog input delivers: a pure function of the scan
// index, so that reads of any size see one continuous signal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/nicaiu_sim/sim_script.h"

// Binary code of scan `scan` at `rate` Hz on a channel whose range is +-fullScaleVolts:
// volts / fullScaleVolts x 32767, rounded and clamped. WAV samples pass unscaled. A sine of
// whole hertz at a whole rate, and a burst whose interval is whole scans, repeat exactly:
// their phase is taken from the scan within the period.
// `noiseSeed` makes the noise of each channel its own.
int16_t SimSignalCode(const SimSignal& signal, uint64_t scan, double rate, double fullScaleVolts,
                      uint32_t noiseSeed);

// The same at a resolution of `bits` (16..32): full scale is 2^(bits-1) - 1; WAV samples
// are moved up to the top of that range.
int32_t SimSignalCodeWide(const SimSignal& signal, uint64_t scan, double rate,
                          double fullScaleVolts, uint32_t noiseSeed, int bits);

// One channel's signal computed once: the codes (or, with noise, the volts) of one period of
// the scripted signal at a task's rate, so that a read only looks them up. Gives exactly what
// SimSignalCode gives for every scan.
class SimSignalTable {
 public:
  SimSignalTable(const SimSignal& signal, double rate, double fullScaleVolts, uint32_t noiseSeed);
  int16_t Code(uint64_t scan) const;
  // The codes of `count` scans from `first` on, `stride` samples apart in `out`.
  void Fill(uint64_t first, uint64_t count, int16_t* out, size_t stride) const;

 private:
  const SimSignal* Signal;
  double Rate, FullScale;
  uint32_t Seed;
  uint64_t First = 0, Length = 0;  // the period from scan First on; Length 0: none held
  std::vector<int16_t> Codes;      // without noise
  std::vector<double> Volts;       // with noise
};

// Code of `volts` on a channel of range +-fullScaleVolts, and back.
int16_t VoltsToSimCode(double volts, double fullScaleVolts);
double SimCodeToVolts(int16_t code, double fullScaleVolts);

// One channel of a 16-bit PCM WAV file.
bool LoadWavChannel(const char* path, int channel, std::vector<int16_t>* samples,
                    std::string* error);
