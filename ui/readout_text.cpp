/*
 * Turns pixel positions and display scales into short texts in a buffer the caller owns. Most
 * formatters compute a value and, apart from it, the size of one display step in the same unit;
 * GetLabelDecimals turns that step into the number of decimals kept, so the text claims no more
 * precision than the display has. AppendSpectrumLevel instead uses one fixed decimal and adds to
 * the text already in the buffer, which must therefore be terminated before the call.
 */
#include "ui/readout_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"

namespace {

// "%.6f" (or "%.3f") of value, cut to the decimals.
void FormatCut(char* text, size_t size, const char* format, double value, int decimals) {
  snprintf(text, size, format, value);
  TruncateDecimals(text, decimals);
}

// Adds as much of more as still fits, terminator included; a full buffer stays as it is.
void Append(char* text, size_t size, const char* more) {
  const size_t used = std::strlen(text);
  if (used + 1 < size) snprintf(text + used, size - used, "%s", more);
}

}  // namespace

double GetTimeSpanSeconds(int dx, double rate, int fftLength, int overlap) {
  const double stepsPerSecond = rate * overlap;
  return stepsPerSecond > 0 ? std::abs(dx) / stepsPerSecond * fftLength : 0.0;
}

void FormatTimeSpan(char* text, size_t size, double seconds, double rate, int fftLength, int overlap) {
  // The step is scaled by the same unit as the value, else the decimals would not match it. With
  // fftLength 512, rate 250000 and overlap 2, a step is 1.024 ms below one second and 0.001024 s
  // above.
  const double unit = seconds >= 1.0 ? 1.0 : 1000.0;
  const double step = rate * overlap > 0 ? fftLength / (rate * overlap) * unit : 0.0;
  FormatCut(text, size, "%.3f", unit * seconds, GetLabelDecimals(static_cast<float>(step)));
  Append(text, size, unit == 1000.0 ? " ms" : " s");
}

void FormatLevelReadout(char* text, size_t size, const LevelReadoutInput& in) {
  const int H = in.StripHeight > 0 ? in.StripHeight : 1;
  double value;
  double level;
  float step;
  if (in.Waveform) {
    // The zero line lies at half height, so the lower half gives negative values. With H 200 and
    // scale 1, 50 pixels above the middle are 200 / 200 * 50 = 50 %.
    const int f = in.PixelsAboveBottom - H / 2;
    value = 200.0 / (H * in.WaveformScale) * f;
    step = 100.0f / (in.WaveformScale * H);
    level = value;
  } else {
    const double m = in.PixelsAboveBottom / (H * static_cast<double>(in.AmplitudeScale));
    const double scale = in.FloatFft ? 0.1 * 0.01 : 0.01;
    value = m * scale;
    step = (in.FloatFft ? 0.01f : 0.1f) / (in.AmplitudeScale * H);
    level = m * scale * 0.7071085623775818;
    // Only the shown value and its decimals are replaced; level still comes from the amplitude, so
    // the dB part does not depend on the ratio.
    if (in.RatioShown) {
      value = static_cast<double>(in.PixelsAboveBottom) / H * 100.0;
      step = 100.0f / H;
    }
  }
  FormatCut(text, size, "%.6f", value, GetLabelDecimals(step));
  Append(text, size, " % ");
  // The floor of 0.00001 keeps the logarithm finite: a level of 0 reads 100 dB below FullScaleSpl,
  // 10 % reads 20 dB below it.
  const double dB = 20.0 * std::log10(std::fmax(std::fabs(level) * 0.01, 0.00001)) + in.FullScaleSpl;
  char levelText[32];
  snprintf(levelText, sizeof levelText, " %.1f dB", dB);
  Append(text, size, levelText);
}

void FormatCursorFrequency(char* text, size_t size, int pixelsAboveBottom, int enlarge, int fftLength,
                           double rate, double frequencyOffset) {
  const int rows = enlarge > 0 ? pixelsAboveBottom / enlarge : pixelsAboveBottom;
  // Row 0 stands for bin 1, not for 0 Hz: at rate 250000 and fftLength 512 with no offset it reads
  // 1 / 512 * 250 = 0.488 kHz.
  const double kHz = fftLength > 0 ? (frequencyOffset + (rows + 1.0) / fftLength * rate) * 0.001 : 0.0;
  const float bin = fftLength > 0 ? static_cast<float>(rate * 0.001 / fftLength) : 0.0f;
  FormatCut(text, size, "%.3f", kHz, GetLabelDecimals(bin));
  Append(text, size, " kHz");
}

void AppendSpectrumLevel(char* text, size_t size, const SpectrumReadoutInput& in) {
  // The panel is 100 or 200 pixels wide for its 90 dB.
  const int perCent = in.StripWidth / 100 > 0 ? in.StripWidth / 100 : 1;
  char level[40];
  if (in.MeasureStartX != 0) {
    // Moving 30 pixels right of the start gives 27.0 dB on the 100 pixel panel and 13.5 dB on the
    // 200 pixel one; moving left gives a negative difference.
    snprintf(level, sizeof level, "%.1f dB", (in.X - in.MeasureStartX) * 0.9 / perCent);
  } else {
    const double L = (in.X - in.StripWidth - in.ReadoutX) * 0.9 / perCent + in.FullScaleSpl;
    const char* unit = in.WithFrequency ? " dB" : in.FullScaleSpl == 0.0f ? " dBFS" : " dBSPL";
    snprintf(level, sizeof level, "%.1f%s", L, unit);
  }
  Append(text, size, level);
}
