/*
 * Computes the numbers and texts of the monitoring display from plain arguments, without a window
 * or global state. The scales feed the pixels-per-unit functions, whose result BuildAxisTicks
 * turns into rows and labels. The two file parsers work on bytes already in memory and write their
 * output only after all numbers have been read. The readout turns a pointer position into text,
 * cut to the decimals that one bin or one column supports, and the drag functions turn a pointer
 * position into a row, a bin or a percentage.
 */
#include "legacy/ui/display_rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t WAVE_STRIP_RESERVED = 16 + 33;
constexpr int32_t LEAST_WAVE_STRIP = 10;
constexpr double LEAST_ENERGY_SCALE = 0.0001;
constexpr int MAX_STEP_PASSES = 64;
constexpr int FIRST_TIME_EXPONENT = -5;  // 0.00001 s
constexpr double LEAST_GRID_COLUMNS = 50;
constexpr double HOLD_SECONDS = 1.0;

// Reads the next decimal number from p (characters below '!' skipped first); false at the end.
bool ReadNumber(const char*& p, const char* end, long* value) {
  while (p < end && static_cast<unsigned char>(*p) < '!') ++p;
  if (p >= end) return false;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  // A number must start here, after at most one sign. A comma between numbers therefore ends the
  // parse with false.
  if (p >= end || *p < '0' || *p > '9') return false;
  long number = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    // Further digits are skipped once the value has nine, so it stays below 1000000000 and fits a
    // 32-bit long.
    if (number < 100000000) number = number * 10 + (*p - '0');
    ++p;
  }
  *value = negative ? -number : number;
  return true;
}

}  // namespace

double WaveformScale(float rangeWaveform) {
  // A range of 25 percent gives 4. A range of 200 would give 0.5 and is raised to 1, as is a range
  // of 0.
  const double scale = rangeWaveform > 0 ? 100.0 / rangeWaveform : 1.0;
  return scale < 1 ? 1 : scale;
}

double EnergyScale(float rangeAmplitude) {
  // A range of 50 gives 0.0002; 100 and more, or 0, give the least scale.
  const double scale = rangeAmplitude > 0 ? 1.0 / (rangeAmplitude * 100.0) : LEAST_ENERGY_SCALE;
  return scale < LEAST_ENERGY_SCALE ? LEAST_ENERGY_SCALE : scale;
}

int32_t SpectrogramRows(float rangeKhz, int32_t rate, int fftLength, int enlarge) {
  if (rate <= 0 || fftLength <= 0) return 4;
  // 100 kHz at rate 250000 and FFT length 512 is 204.8, cut to 204 bins; with Enlarge 2 that makes
  // 408 rows.
  int32_t bins = static_cast<int32_t>(static_cast<double>(rangeKhz) * 1000.0 / rate * fftLength);
  if (bins > fftLength / 2) bins = fftLength / 2;
  if (bins < 0) bins = 0;
  return bins * (enlarge < 1 ? 1 : enlarge);
}

int32_t WaveStripHeight(int32_t clientHeight, int shown) {
  // A client height of 600 with 4 channels gives 551 / 4 = 137, less the gap of 20, so 117.
  const int32_t height = (clientHeight - WAVE_STRIP_RESERVED) / (shown < 1 ? 1 : shown) - STRIP_GAP;
  return height < LEAST_WAVE_STRIP ? LEAST_WAVE_STRIP : height;
}

double FindAxisStep(double start, double pixelsPerUnit, double minPixels) {
  double step = start;
  // Written as a negation so that a NaN also ends here. With zero the step would never cover the
  // pixels asked for.
  if (!(pixelsPerUnit > 0)) return step;
  for (int pass = 1; pass <= MAX_STEP_PASSES && step * pixelsPerUnit < minPixels; ++pass)
    step *= (pass >= 3 && pass % 2 == 1) ? 2.5 : 2.0;
  return step;
}

std::string FormatAxisLabel(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  char* point = std::strchr(text, '.');
  if (point) {
    // The loop stops at the point, so 2.500 becomes 2.5 and 100.000 becomes 100 with its own zeros
    // kept.
    char* last = text + std::strlen(text) - 1;
    while (last > point && *last == '0') *last-- = 0;
    if (last == point) *point = 0;
  }
  // A small negative value such as -0.0004 prints as -0.000 and is trimmed to -0.
  if (std::strcmp(text, "-0") == 0) return "0";
  return text;
}

double WaveformPixelsPerPercent(int32_t stripHeight, double waveformScale) {
  // Half the strip shows 100 / scale percent each way: height 200 at scale 1 gives one pixel per
  // percent.
  return stripHeight * waveformScale / 200.0;
}
double SpectrogramPixelsPerHz(int fftLength, int enlarge, int32_t rate) {
  // The 0 for a missing rate makes BuildAxisTicks return no ticks.
  return rate > 0 ? static_cast<double>(fftLength) * enlarge / rate : 0;
}
// At scale 0.0001 a strip 200 high has 2 pixels per percent, so 100 percent just fills it.
double EnergyPixelsPerPercent(int32_t stripHeight, double energyScale) { return stripHeight * energyScale * 100.0; }

std::vector<AxisTick> BuildAxisTicks(AxisKind kind, int32_t stripHeight, double pixelsPerUnit) {
  std::vector<AxisTick> ticks;
  if (!(pixelsPerUnit > 0)) return ticks;
  const bool spectrogram = kind == AxisKind::SPECTROGRAM;
  // The spectrogram step is in Hz. At FFT length 512, Enlarge 1 and rate 250000 a Hz has 0.002048
  // pixels: 5000 Hz covers 10.24, too few, so the step becomes 10000 Hz with 20.48.
  const double step = FindAxisStep(spectrogram ? 100 : 1, pixelsPerUnit, spectrogram ? 12 : 16);
  const double divisor = spectrogram ? 1000.0 : 1.0;
  if (kind == AxisKind::WAVEFORM) {
    const int32_t half = stripHeight / 2;
    for (int i = 0; ticks.size() < MAX_AXIS_TICKS; ++i) {
      const double value = i * step;
      const int32_t row = static_cast<int32_t>(value * pixelsPerUnit);
      if (row > half) break;
      ticks.push_back({row, FormatAxisLabel(value)});
      // The centre tick has no mirror image. The cap of 19 is thus the centre and nine full pairs.
      if (i > 0 && ticks.size() < MAX_AXIS_TICKS)
        ticks.push_back({-row, value >= 100 ? FormatAxisLabel(value) : FormatAxisLabel(-value)});
    }
    return ticks;
  }
  for (int i = 0; ticks.size() < MAX_AXIS_TICKS; ++i) {
    const double value = i * step;
    const int32_t row = static_cast<int32_t>(value * pixelsPerUnit);
    if (row > stripHeight) break;
    ticks.push_back({row, FormatAxisLabel(value / divisor)});
  }
  return ticks;
}

TimeGrid ComputeTimeGrid(int32_t rate, int fftLength, int enlarge) {
  TimeGrid grid{0, 0, ""};
  const double frames = static_cast<double>(fftLength) * enlarge;
  if (rate <= 0 || frames <= 0) return grid;
  // One column stands for FFT length x Enlarge samples. At rate 250000 and length 512 there are
  // 488.28 columns a second: 0.1 s covers only 48.8, so the step is 0.2 s with 97.66 columns.
  const double columnsPerSecond = rate / frames;
  static constexpr double MANTISSAS[] = {1, 2, 5};
  // Each step from its decade's power of ten, so that 0.1 is the nearest double to 0.1.
  for (int i = 0; i < 3 * 20; ++i) {
    const int exponent = FIRST_TIME_EXPONENT + i / 3;
    const double decade = exponent < 0 ? 1.0 / std::pow(10.0, -exponent) : std::pow(10.0, exponent);
    grid.StepSeconds = decade * MANTISSAS[i % 3];
    if (grid.StepSeconds * columnsPerSecond >= LEAST_GRID_COLUMNS) break;
  }
  const double columns = grid.StepSeconds * columnsPerSecond;
  // Columns times samples per column is the step in samples, 50000 for 0.2 s at rate 250000.
  grid.IntervalFrames = static_cast<int64_t>(columns * frames);
  char text[32];
  // The casts below cut off, so each label gets a small surplus against a step a hair below its
  // whole number: 0.2 x 1001 is 200.2 and prints as 200.
  if (grid.StepSeconds >= 0.99)
    std::snprintf(text, sizeof text, "%i sec", static_cast<int>(grid.StepSeconds + 0.01));
  else
    std::snprintf(text, sizeof text, "%i msec", static_cast<int>(grid.StepSeconds * 1001));
  grid.Label = text;
  return grid;
}

bool ParsePaletteText(const char* bytes, size_t size, PaletteColour colours[PALETTE_COLOURS]) {
  const char* p = bytes;
  const char* end = bytes + size;
  // Read into a local table first, so that a short file leaves the caller's colours as they were.
  PaletteColour read[PALETTE_COLOURS];
  for (PaletteColour& colour : read) {
    long r, g, b;
    if (!ReadNumber(p, end, &r) || !ReadNumber(p, end, &g) || !ReadNumber(p, end, &b)) return false;
    colour = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  }
  std::memcpy(colours, read, sizeof read);
  return true;
}

bool BuildContrastMap(const char* bytes, size_t size, double factor, uint8_t* map, size_t entries) {
  const char* p = bytes;
  const char* end = bytes + size;
  uint16_t thresholds[PALETTE_COLOURS];
  for (uint16_t& threshold : thresholds) {
    long t;
    if (!ReadNumber(p, end, &t)) return false;
    threshold = static_cast<uint16_t>(static_cast<long>(t * factor + 0.5));
  }
  size_t m = 0;
  const size_t used = entries < CONTRAST_MAP_ENTRIES ? entries : CONTRAST_MAP_ENTRIES;
  // The position m carries on from one index to the next. Thresholds 10 and 20 give entries 0 to
  // 10 index 0 and 11 to 20 index 1; a threshold not above the one before gets no entries.
  for (int index = 0; index < PALETTE_COLOURS; ++index)
    for (; m < used && m <= thresholds[index]; ++m) map[m] = static_cast<uint8_t>(index);
  for (; m < used; ++m) map[m] = PALETTE_COLOURS - 1;
  return true;
}

// A contrast of 8 gives factor 1, and each step up raises the thresholds by about 5 percent.
double ContrastFactor(float contrast) { return std::exp(0.05 * contrast - 0.4); }

uint32_t MeterColumnColour(int n) {
  if (n < 38) return 0x008000;          // dark green
  if (n < 77) return 0x00C800;          // green
  if (n <= 97) return 0x00FFFF;         // yellow
  return 0x0040FF;                      // red (255, 64, 0)
}

// Level 30 lights columns 0 to 29, and a hold of 80 adds the two columns 79 and 80.
bool IsMeterColumnLit(int n, int level, int hold) { return n < level || n == hold || n == hold - 1; }

void UpdateMeterHold(MeterHold* hold, int32_t blockPeak, double nowSeconds) {
  // An equal peak also renews the time, so a steady level keeps its mark.
  if (blockPeak >= hold->Peak) {
    hold->Peak = blockPeak;
    hold->RaisedAt = nowSeconds;
  } else if (nowSeconds - hold->RaisedAt > HOLD_SECONDS) {
    // The present block's peak is not taken over here; the next call raises the hold from 0.
    hold->Peak = 0;
  }
}

int GetLabelDecimals(double x) {
  int count = 0;
  // Zero must leave here, since multiplying it by ten below would never reach the limit.
  if (!(x > 0)) return 0;
  if (x >= 1) {
    do {
      --count;
      x /= 10;
    } while (x > 1);
  } else {
    // The limit lies a little under 1 because repeated multiplication may end just short of it and
    // would then count a decimal too many.
    while (x < 0.99999) {
      ++count;
      x *= 10;
    }
  }
  return count;
}

void TruncateDecimals(char* text, int n) {
  if (n < -100) return;
  char* point = std::strchr(text, '.');
  if (!point) return;
  if (n >= 1) {
    const size_t behind = std::strlen(point + 1);
    // Only cuts, never pads: 12.345 with n = 1 becomes 12.3, and 12.3 with n = 2 stays.
    if (behind > static_cast<size_t>(n)) point[1 + n] = 0;
    return;
  }
  *point = 0;
  // With n = -3 the text 1234.000 becomes 1230, with n = -4 it becomes 1200. The loop ends at a
  // sign or at the start of the text.
  for (int zeroed = 0; zeroed < -n - 2 && point - 1 - zeroed >= text; ++zeroed) {
    char& digit = point[-1 - zeroed];
    if (digit < '0' || digit > '9') break;
    digit = '0';
  }
}

std::string CursorReadoutText(int32_t row, int enlarge, int fftLength, int32_t rate, int32_t x, int32_t referenceX) {
  if (rate <= 0 || fftLength <= 0) return "";
  // All rows of an enlarged bin read alike: row 163 at Enlarge 2 is bin 81. At rate 250000 and FFT
  // length 512 this prints 39.551, cut to 39.5 kHz because a bin is 0.488 kHz wide.
  const int32_t bin = row / (enlarge < 1 ? 1 : enlarge);
  char number[64];
  std::snprintf(number, sizeof number, "%.3f", static_cast<double>(bin) / fftLength * rate / 1000.0);
  TruncateDecimals(number, GetLabelDecimals(rate / 1000.0 / fftLength));
  std::string text = std::string(number) + " kHz";
  if (referenceX) {
    // A pixel across counts as one FFT length of samples. A span of 100 pixels at rate 250000 and
    // length 512 is 0.2048 s, shown as 204 ms because a pixel is 2.048 ms.
    const double t = std::abs(x - referenceX) / static_cast<double>(rate) * fftLength;
    const double factor = t >= 1 ? 1 : 1000;
    std::snprintf(number, sizeof number, "%.3f", t * factor);
    TruncateDecimals(number, GetLabelDecimals(fftLength / static_cast<double>(rate) * factor));
    text += std::string(", ") + number + (factor == 1000 ? " ms" : " s");
  }
  return text;
}

int32_t DraggedRow(int32_t grabOffset, int32_t stripHeight, int32_t stripTop, int32_t y) {
  return grabOffset + stripHeight + stripTop - y + 1;
}

namespace {
int32_t RowToBin(int32_t row, int fftLength, int enlarge) {
  const int32_t e = enlarge < 1 ? 1 : enlarge;
  const int32_t top = fftLength * e / 2;
  if (row > top) row = top;
  if (row < 0) row = 0;
  return row / e;
}
}  // namespace

int32_t DragLowerBin(int32_t row, int32_t upperBin, int fftLength, int enlarge) {
  int32_t bin = RowToBin(row, fftLength, enlarge);
  // With upperBin 0 this gives -1, which the return raises to 0.
  if (bin >= upperBin) bin = upperBin - 1;
  return bin < 0 ? 0 : bin;
}

int32_t DragUpperBin(int32_t row, int32_t lowerBin, int fftLength, int enlarge) {
  int32_t bin = RowToBin(row, fftLength, enlarge);
  // There is no upper limit after this step, so lowerBin must be below half the FFT length for the
  // result to stay within it.
  if (bin <= lowerBin) bin = lowerBin + 1;
  return bin;
}

float BinFrequency(int32_t bin, int32_t rate, int fftLength) {
  if (bin <= 0 || fftLength <= 0) return 0;
  return static_cast<float>(static_cast<double>(bin) * rate / fftLength);
}

int32_t DragThresholdPercent(int32_t row, int32_t stripHeight, double energyScale) {
  if (row < 0) row = 0;
  // Rows for a hundredth of a percent: height 200 at scale 0.0001 gives 0.02, so row 101 is 5050
  // hundredths and is cut to 50 percent.
  const double perHundredth = stripHeight * energyScale;
  if (!(perHundredth > 0)) return 0;
  // A hair above, so that a row on a whole percent is not cut to the one below.
  return static_cast<int32_t>(row / perHundredth + 1e-6) / 100;
}
