// Layout of the monitor display: strip sizes, columns and positions, the display surface size,
// the channel trigger buttons and the value and time axes of the strips. Platform-free; the
// window code draws what these functions lay out.
#pragma once
#include <cstdint>

#include "settings/configuration.h"

constexpr int32_t STRIP_TITLE_HEIGHT = 16;
constexpr int32_t STRIP_SPACING = 4;           // between a strip and the next title band
constexpr int32_t LEVEL_BAR_ROW_HEIGHT = 24;   // display mode 0: one row per active channel
constexpr int32_t DEFAULT_DISPLAY_TOP = 30;
constexpr int32_t OFF_SCREEN_BUTTON_TOP = 10000;
constexpr int GRID_LINE_MAX = 40;
constexpr int AXIS_TICK_MAX = 256;
constexpr int AXIS_LABEL_SIZE = 24;

enum DisplayModeCode : uint8_t {
  DISPLAY_LEVEL_BARS = 0,
  DISPLAY_WAVEFORM = 1,
  DISPLAY_SPECTROGRAM = 2,
  DISPLAY_ENERGY = 3,
};

// Layout values: written by the display set-up, read by the strip drawing, the readouts and
// the mouse handling.
extern int32_t gStripTitleHeight;
extern int32_t gDisplayTop;          // set by the button layout: 30, or 50 with large buttons
extern int32_t gStripLeft;
extern int32_t gChannelStripHeight;
extern int32_t gSpectrogramRows;
extern uint8_t gStripColumns;
extern int32_t gStripRows;           // rows one channel wraps over when it is the only one
extern int32_t gCurrentStripRow;
extern int32_t gLastDrawnStripRow;
extern int32_t gChannelStripWidth;   // readout area of a strip
extern int32_t gStripTextX;          // kept free at the right of a first row for the spectrum panel
extern int32_t gStripGap;            // drawable width of a strip
extern int32_t gChannelButtonLeft;   // left edge of a channel trigger button from its StripX; -1 none
extern float gWaveformScale;
extern float gAmplitudeScale;
extern char gLastPlayedFile[PATH_TEXT_SIZE];
extern char gLastCommentedPlayback[PATH_TEXT_SIZE];  // newest playback entry written as a LOG comment

// The display surface: 32-bit pixels, bottom-up rows. gDisplayBits points at the END of the
// pixel memory, so row y (0 = top) starts at gDisplayBits - (y + 1) x width x 4.
struct DisplayRectangle {
  int32_t Left, Top, Right, Bottom;
};
extern DisplayRectangle gDisplayRect;  // Right = gDisplayWidth, Bottom = gDisplayHeight
extern int32_t gDisplayWidth;
extern int32_t gDisplayHeight;
extern uint8_t* gDisplayBits;

// Per-channel strip state shared with block processing.
struct StripDisplayChannel {
  int64_t TimeGridPosition;    // samples since the last time-grid line
  int32_t TimeGridSpacing;     // samples between time-grid lines
  double ShownLevel;
  int32_t HeldPeak;
  uint64_t PeakTickMs;
  int32_t GridStepCounter;
  int16_t GridLines[GRID_LINE_MAX + 1];  // entry 0: number of y values that follow
};
extern StripDisplayChannel gStripDisplayState[CHANNEL_COUNT];

// Strip left edge and the height of the title band above a strip.
int GetStripLeft();
int GetStripCaptionHeight();

// Clears the meters and grid counters of every channel; the peak time becomes nowMs.
void ResetStripMeters(uint64_t nowMs);

struct ButtonRectangle {
  int32_t Left, Top, Right, Bottom;
};

// What the strip layout depends on.
struct StripLayoutInput {
  int32_t ClientWidth;
  int32_t ClientBottom;
  int32_t DisplayTop;
  int32_t DisplayMode;
  int32_t DisplayColumns;
  int32_t SpectrogramRows;
  int32_t SpectrumDisplay;
  int32_t ButtonWidth;         // bitmap of the channel trigger button
  int32_t ButtonHeight;
  uint8_t ShownMask;           // bit c: channel c is shown
  uint8_t ChannelButtonMask;   // bit c: channel c triggers from its channel button
};

struct StripLayout {
  int32_t Columns;
  int32_t ColumnWidth;
  int32_t StripLeft;
  int32_t StripHeight;
  int32_t StripRows;
  int32_t ChannelStripWidth;
  int32_t StripTextX;
  int32_t StripGap;
  int32_t StripX[CHANNEL_COUNT];
  int32_t StripY[CHANNEL_COUNT];
  ButtonRectangle TriggerButton[CHANNEL_COUNT];
};

// Spectrogram strip height in rows: the bins the display range covers, times Enlarge.
int32_t ComputeSpectrogramRows(int32_t sampleRate, float rangeKhz, int fftLength, int enlarge);
// 100 / range, at least 1; a range of 0 is replaced by 100 (written back).
float ComputeWaveformScale(float* rangeWaveform);
// 1 / (100 x range), at least 0.0001.
float ComputeAmplitudeScale(float rangeAmplitude);

// Size of the display surface; in level-bar mode only as high as the bars need.
void ComputeDisplaySize(int32_t clientWidth, int32_t clientBottom, int32_t displayTop, int displayMode,
                        int activeChannels, int32_t* width, int32_t* height);

void ComputeStripLayout(const StripLayoutInput& input, StripLayout* layout);

// Copies a layout into the layout globals and the channels' StripX and StripY.
void ApplyStripLayout(const StripLayout& layout);

// One tick of a strip's value axis: offset o in pixels from the strip's reference line (the
// middle in waveform mode, the bottom otherwise) and its labels.
struct AxisTick {
  int32_t Offset;
  char Label[AXIS_LABEL_SIZE];          // empty: no label
  char NegativeLabel[AXIS_LABEL_SIZE];  // waveform only: the label below the middle
};

struct ValueAxis {
  int Count;
  AxisTick Ticks[AXIS_TICK_MAX];
  double Step;
};

// "%.3f" without trailing zeros and point.
void FormatAxisLabel(double value, char* text, int size);

void BuildWaveformAxis(int32_t height, float waveformScale, ValueAxis* axis);
void BuildSpectrogramAxis(int32_t height, int enlarge, int fftLength, int32_t sampleRate,
                          double frequencyOffset, ValueAxis* axis);
void BuildEnergyAxis(int32_t height, float amplitudeScale, bool tenfold, ValueAxis* axis);

// Grid-line table of a channel (entry 0 = count) from its axis ticks, with y measured from the
// strip top stripTop.
void FillGridLineTable(int displayMode, const ValueAxis& axis, int32_t stripTop, int32_t height,
                       int16_t* table);

// Time grid: step in seconds, its spacing in samples and its label ("1 sec", "500 msec").
struct TimeGrid {
  double StepSeconds;
  int32_t SpacingSamples;
  char Label[AXIS_LABEL_SIZE];
};
TimeGrid ComputeTimeGrid(int32_t sampleRate, int enlarge, int fftLength);
