// How strong one frequency is in recorded samples, for tests that find the tone a program made.
#pragma once
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

// The amplitude of frequency f (Hz, at rate) in n samples under a Hann window: values[from],
// values[from + stride], ... (stride 2 takes one side of interleaved stereo).
template <typename Sample>
double ToneStrength(const std::vector<Sample>& values, size_t from, size_t n, size_t stride, double f, int rate) {
  const double w = 2.0 * std::numbers::pi * f / rate, h = 2.0 * std::numbers::pi / static_cast<double>(n);
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    const double v = static_cast<double>(values[from + i * stride]) * (0.5 - 0.5 * std::cos(h * static_cast<double>(i)));
    re += v * std::cos(w * static_cast<double>(i));
    im += v * std::sin(w * static_cast<double>(i));
  }
  return std::sqrt(re * re + im * im) / static_cast<double>(n);
}
