// The texts of the header readout box that the main window shows while the mouse moves over
// the strips: level, frequency, spectrum level and time span. Platform-free.
#pragma once
#include <cstddef>

constexpr size_t READOUT_TEXT_SIZE = 96;

// Seconds between two x positions dx pixels apart: one display step is
// fftLength / (rate x overlap) seconds.
double GetTimeSpanSeconds(int dx, double rate, int fftLength, int overlap);
// "%.3f" of the span in milliseconds ("... ms") below one second, else in seconds ("... s"),
// cut to the decimals of one display step in that unit.
void FormatTimeSpan(char* text, size_t size, double seconds, double rate, int fftLength, int overlap);

struct LevelReadoutInput {
  int StripHeight;        // H
  int PixelsAboveBottom;  // strip top + H - y
  bool Waveform;          // else the energy strip
  float WaveformScale;
  float AmplitudeScale;
  bool FloatFft;
  bool RatioShown;        // energy strip with Ctrl down and wind/rain rejection or entropy on
  float FullScaleSpl;
};
// "<value> %  <level> dB": the pointer's value in percent of full scale (or the energy
// value), then its level over the channel's full-scale level.
void FormatLevelReadout(char* text, size_t size, const LevelReadoutInput& in);

// "<f> kHz" of the spectrogram row at pixelsAboveBottom (rows of enlarge pixels), cut to
// the decimals of one FFT bin.
void FormatCursorFrequency(char* text, size_t size, int pixelsAboveBottom, int enlarge, int fftLength,
                           double rate, double frequencyOffset);

struct SpectrumReadoutInput {
  int X;                  // pointer x as the mouse handling passes it
  int MeasureStartX;      // 0: no level difference is measured
  int StripWidth;         // gChannelStripWidth
  int ReadoutX;           // left edge of the level panel
  float FullScaleSpl;
  bool WithFrequency;     // the frequency text comes first
};
// The level under the pointer in the spectrum panel right of a strip (90 dB wide), or the
// level difference to where the measurement started; appended to text.
void AppendSpectrumLevel(char* text, size_t size, const SpectrumReadoutInput& in);
