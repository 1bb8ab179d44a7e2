/*
 * Sums the sine tones of an input at one moment, then turns a voltage into the bytes of a sample
 * format. Neither function keeps state, so equal arguments give equal bytes.
 */
#include "tools/ines_sim/ines_sim_signal.h"

#include <cmath>

#include "legacy/drivers/sample_formats.h"

double InesSimVolts(const InesSimInput& input, double seconds) {
  constexpr double TWO_PI = 6.283185307179586;
  double volts = 0;
  for (const InesSimTone& tone : input.Tones) {
    const double since = seconds - tone.Start;
    if (since < 0 || (tone.Length >= 0 && since >= tone.Length)) continue;
    // Only the fraction of a period reaches sin, so its argument stays within one turn: 1000 Hz
    // after 2.00025 s is 2000.25 periods, taken as 0.25.
    volts += tone.Amplitude * std::sin(TWO_PI * std::fmod(tone.Frequency * since, 1.0));
  }
  return volts;
}

void EncodeInesSimSample(double volts, double rangeVolts, int format, uint8_t* out) {
  int bits = 16;
  if (format == INES_FORMAT_12BIT_INT || format == INES_FORMAT_12BIT_OFFSET) bits = 12;
  if (format == INES_FORMAT_24BIT_INT) bits = 24;
  if (format == INES_FORMAT_32BIT_INT) bits = 32;
  const double top = std::ldexp(1.0, bits - 1) - 1.0;
  double code = rangeVolts > 0 ? std::round(volts / rangeVolts * top) : 0.0;
  if (code > top) code = top;
  if (code < -top - 1) code = -top - 1;
  int64_t value = static_cast<int64_t>(code);
  if (format == INES_FORMAT_16BIT_OFFSET) value += 0x8000;
  if (format == INES_FORMAT_12BIT_OFFSET) value += 0x800;
  const int bytes = InesBytesPerSample(format);
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
