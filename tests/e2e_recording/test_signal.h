// A known input for whole-program runs: silence with tone bursts of chosen frequency, length
// and level, as 16-bit mono samples, and the WAV file the rig's feeder plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ToneBurst {
  double StartSeconds;
  double LengthSeconds;
  double Frequency;  // Hz
  int Amplitude;     // peak, in 16-bit sample units
};

// Bursts have short raised-cosine edges, so that a tone outside the trigger band does not
// splash into it at its start and end.
std::vector<int16_t> MakeToneBurstSignal(int sampleRate, double totalSeconds,
                                         const std::vector<ToneBurst>& bursts);

// Plain 44-byte PCM header and the samples; false when the file cannot be written.
bool WriteMonoWavFile(const std::string& path, int sampleRate, const std::vector<int16_t>& samples);

// Interleaved 16-bit PCM of the channels' signals (all of one length) behind a 44-byte header;
// the data size field claims extraDataBytes more than the bytes hold (a recording cut short).
std::string MultiChannelWavBytes(int rate, const std::vector<std::vector<int16_t>>& channels,
                                 uint32_t extraDataBytes = 0);
