// What the monitoring display computes, apart from the window: strip sizes, axis steps and
// labels, the time grid, the palette and contrast files, the level meter's colours, the
// cursor readout's numbers and the rows of dragged lines. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t LABEL_HEIGHT = 16;
constexpr int32_t STRIP_GAP = 20;        // from one strip's top to the next, beside its height
constexpr int32_t FIRST_STRIP_TOP = 46;  // 51 without a display
constexpr int32_t FIRST_LABEL_TOP = 51;
constexpr int32_t GRAB_RADIUS = 3;       // pixels around a draggable line
constexpr int PALETTE_COLOURS = 16;
constexpr size_t DISPLAY_FILE_BYTES = 320;  // what is read of a palette or contrast file
constexpr int32_t CONTRAST_MAP_ENTRIES = 32767;
constexpr int MAX_AXIS_TICKS = 19;

// Waveform: 100 / range, at least 1. Energy: 1 / (range x 100), at least 0.0001.
double WaveformScale(float rangeWaveform);
double EnergyScale(float rangeAmplitude);
// Rows of the spectrogram strip: min(trunc(range kHz x 1000 / rate x N), N / 2) x Enlarge.
int32_t SpectrogramRows(float rangeKhz, int32_t rate, int fftLength, int enlarge);
// Strip height of the waveform and energy displays for shown channels in the client height:
// (height - 16 - 33) / shown - 20, at least 10.
int32_t WaveStripHeight(int32_t clientHeight, int shown);

// The axis step: from `start` through the series 2, 4, 10, 20, 50, 100, 250, 500, 1250 ...
// (times the start): two doublings, then x 2.5 and x 2 in turn, until step x pixelsPerUnit
// reaches minPixels. A non-positive pixelsPerUnit gives the start.
double FindAxisStep(double start, double pixelsPerUnit, double minPixels);
// "%.3f" with trailing zeros and a trailing point removed.
std::string FormatAxisLabel(double value);

struct AxisTick {
  int32_t Row;  // pixels above the strip's base line (waveform: above its centre, may be < 0)
  std::string Label;
};
// The ticks of a strip of the given height. Waveform: from the centre both ways up to half the
// height, the lower ones negative but for values of 100 and more. Spectrogram (kHz labels) and
// energy: from the base line up. At most MAX_AXIS_TICKS.
enum class AxisKind { WAVEFORM, SPECTROGRAM, ENERGY };
std::vector<AxisTick> BuildAxisTicks(AxisKind kind, int32_t stripHeight, double pixelsPerUnit);
// Pixels per unit of each display's axis.
double WaveformPixelsPerPercent(int32_t stripHeight, double waveformScale);
double SpectrogramPixelsPerHz(int fftLength, int enlarge, int32_t rate);
double EnergyPixelsPerPercent(int32_t stripHeight, double energyScale);

// The time grid: columns per second = rate / (N x Enlarge); the 1-2-5 step from 0.00001 s
// that covers at least 50 columns; its interval in frames and its label.
struct TimeGrid {
  double StepSeconds;
  int64_t IntervalFrames;
  std::string Label;
};
TimeGrid ComputeTimeGrid(int32_t rate, int fftLength, int enlarge);

// The palette file: 16 triples of decimal numbers inside the bytes given, each number after
// the characters below '!' before it. False when fewer than 48 numbers are there.
struct PaletteColour {
  uint8_t Red, Green, Blue;
};
bool ParsePaletteText(const char* bytes, size_t size, PaletteColour colours[PALETTE_COLOURS]);
// The contrast file: 16 decimal thresholds inside the bytes given, scaled by factor and
// rounded; map entry m is the first index whose threshold m does not pass, 15 beyond the last.
// False when fewer than 16 numbers are there (the map is then left as it was).
bool BuildContrastMap(const char* bytes, size_t size, double factor, uint8_t* map, size_t entries);
// exp(0.05 x contrast - 0.4).
double ContrastFactor(float contrast);

// The level meter's colour of column n (0..100) when lit; RGB as 0x00BBGGRR.
uint32_t MeterColumnColour(int n);
// Whether column n is lit for the level and the held peak.
bool IsMeterColumnLit(int n, int level, int hold);
// The held meter peak: rises to the block's peak; back to 0 when raised more than a second ago.
struct MeterHold {
  int32_t Peak;
  double RaisedAt;
};
void UpdateMeterHold(MeterHold* hold, int32_t blockPeak, double nowSeconds);

// Decimals a number of this step needs (1 gives -1, 11 gives -2, 0.1 gives 1, 0.05 gives 2).
int GetLabelDecimals(double x);
// Cuts a number text to n decimals; n of 0 to -2 cut at the point, n <= -3 also zero the last
// -n - 2 digits before it; nothing when n < -100 or there is no point.
void TruncateDecimals(char* text, int n);
// The cursor readout: the frequency of a row of a spectrogram strip and, with a time
// reference, the span between two x positions.
std::string CursorReadoutText(int32_t row, int enlarge, int fftLength, int32_t rate, int32_t x, int32_t referenceX);

// The row a held line goes to: grabOffset + stripHeight + stripTop - y + 1.
int32_t DraggedRow(int32_t grabOffset, int32_t stripHeight, int32_t stripTop, int32_t y);
// A band line dragged to a row: within 0 .. N x Enlarge / 2, kept a bin off the other line,
// in whole bins (rows are bins x Enlarge). Returns the bin.
int32_t DragLowerBin(int32_t row, int32_t upperBin, int fftLength, int enlarge);
int32_t DragUpperBin(int32_t row, int32_t lowerBin, int fftLength, int enlarge);
// The frequency a bin stands for, 0 for bin 0.
float BinFrequency(int32_t bin, int32_t rate, int fftLength);
// The threshold row dragged: the threshold in whole percent (negative rows give 0).
int32_t DragThresholdPercent(int32_t row, int32_t stripHeight, double energyScale);
