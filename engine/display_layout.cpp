/*
 * Turns window size, display mode and signal settings into strip positions, scales, axis ticks and
 * grid lines, without drawing anything. ComputeStripLayout works only on its input and output
 * structures; ApplyStripLayout then publishes the result to the globals and to gChannelStates. The
 * scale functions feed the axis builders, and FillGridLineTable converts the finished ticks into
 * surface rows, so an axis has to be built before its table. Time grids are computed separately,
 * from sample rate and FFT length.
 */
#include "engine/display_layout.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "engine/channel_state.h"

int32_t gStripTitleHeight = STRIP_TITLE_HEIGHT;
int32_t gDisplayTop = DEFAULT_DISPLAY_TOP;
int32_t gStripLeft = 28;
int32_t gChannelStripHeight;
int32_t gSpectrogramRows;
uint8_t gStripColumns = 1;
int32_t gStripRows;
int32_t gCurrentStripRow;
int32_t gLastDrawnStripRow;
int32_t gChannelStripWidth = 100;
int32_t gStripTextX;
int32_t gStripGap;
int32_t gChannelButtonLeft = -1;
// Both scales start at the lower bounds that ComputeWaveformScale and ComputeAmplitudeScale
// enforce.
float gWaveformScale = 1.0f;
float gAmplitudeScale = 0.0001f;
char gLastPlayedFile[PATH_TEXT_SIZE];
char gLastCommentedPlayback[PATH_TEXT_SIZE];

DisplayRectangle gDisplayRect;
int32_t gDisplayWidth;
int32_t gDisplayHeight;
uint8_t* gDisplayBits;
StripDisplayChannel gStripDisplayState[CHANNEL_COUNT];

int GetStripLeft() { return gStripLeft; }
int GetStripCaptionHeight() { return gStripTitleHeight; }

// TimeGridSpacing and GridLines are left alone: they follow from the layout and the axes, not from
// the running signal.
void ResetStripMeters(uint64_t nowMs) {
  for (StripDisplayChannel& strip : gStripDisplayState) {
    strip.HeldPeak = 0;
    strip.PeakTickMs = nowMs;
    strip.ShownLevel = 0.0;
    strip.TimeGridPosition = 0;
    strip.GridStepCounter = 0;
  }
}

int32_t ComputeSpectrogramRows(int32_t sampleRate, float rangeKhz, int fftLength, int enlarge) {
  int32_t half = fftLength / 2;
  // Bins below the range limit: 50 kHz at 250000 Hz with an FFT length of 512 gives 102.4, so 102
  // bins, and with enlarge 2 a strip of 204 rows. A range at or above half the sample rate, or an
  // invalid rate, shows all half bins.
  double bins = sampleRate > 0 ? 1000.0 / sampleRate * rangeKhz * fftLength : 0.0;
  int32_t shown = bins > 0.0 && bins < half ? static_cast<int32_t>(bins) : half;
  // A range narrower than one bin would give a strip of no height, so it falls back to all bins.
  if (shown == 0) shown = half;
  return shown * enlarge;
}

float ComputeWaveformScale(float* rangeWaveform) {
  if (*rangeWaveform == 0.0f) *rangeWaveform = 100.0f;
  float scale = 100.0f / *rangeWaveform;
  return scale < 1.0f ? 1.0f : scale;
}

float ComputeAmplitudeScale(float rangeAmplitude) {
  float scale = rangeAmplitude != 0.0f ? 1.0f / (100.0f * rangeAmplitude) : 0.0001f;
  return scale < 0.0001f ? 0.0001f : scale;
}

void ComputeDisplaySize(int32_t clientWidth, int32_t clientBottom, int32_t displayTop, int displayMode,
                        int activeChannels, int32_t* width, int32_t* height) {
  *width = clientWidth;
  *height = displayMode == DISPLAY_LEVEL_BARS ? displayTop + LEVEL_BAR_ROW_HEIGHT * activeChannels : clientBottom;
}

namespace {

int CountBits(uint8_t mask) {
  // Each pass clears the lowest set bit, so the loop runs once per shown channel.
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

// The Top value doubles as the mark for "no button" that ApplyStripLayout tests.
constexpr ButtonRectangle OFF_SCREEN_BUTTON = {0, OFF_SCREEN_BUTTON_TOP, 0, OFF_SCREEN_BUTTON_TOP + 1};

}  // namespace

// Places the shown channels from top to bottom, then column by column. Hidden channels take no
// slot and keep position 0,0 from the initial clearing; a channel without a channel button gets
// the off-screen rectangle. With no channel shown, columns is still 1, so the divisions below
// hold.
void ComputeStripLayout(const StripLayoutInput& in, StripLayout* out) {
  *out = StripLayout{};
  int n = CountBits(in.ShownMask);
  int wanted = in.DisplayColumns > 0 ? in.DisplayColumns : 1;
  int columns = wanted < n ? wanted : n;
  if (columns < 1) columns = 1;
  int32_t available = in.ClientBottom - in.DisplayTop - STRIP_TITLE_HEIGHT;
  int32_t left = 28, height = 0;
  switch (in.DisplayMode) {
    case DISPLAY_LEVEL_BARS:
      left = 10;
      height = 4;
      columns = 1;
      break;
    case DISPLAY_SPECTROGRAM: {
      // Strip height is fixed by the bins here, so columns are added until the strips fit. With
      // 554 rows available, 4 channels and 256 spectrogram rows, one column needs 276 x 4 = 1104
      // rows and two need 552, so the search stops at 2. The configured column count still caps
      // the result.
      int c = 1;
      // More columns than shown channels never help, so the search stops there (also keeps a
      // window too small for any strip from looping).
      while (c < n && static_cast<float>(STRIP_TITLE_HEIGHT + STRIP_SPACING + in.SpectrogramRows) * n / c >
                          static_cast<float>(available))
        ++c;
      if (c > wanted) c = wanted;
      if (c > n) c = n;
      columns = c < 1 ? 1 : c;
      height = in.SpectrogramRows;
      break;
    }
    default: {
      // Rows round up, so 3 channels in 2 columns need 2 rows. With 554 rows available each strip
      // is then 551 / 2 - 16 - 4 = 255 high.
      int rows = n > 0 ? (n + columns - 1) / columns : 1;
      height = (available - 3) / rows - STRIP_TITLE_HEIGHT - STRIP_SPACING;
      // Keeps a strip drawable in a very low window and the divisor for stripRows positive, at the
      // price of strips running past the bottom.
      if (height < 10) height = 10;
      break;
    }
  }
  int32_t stripRows = 0;
  // Only a lone channel can wrap over several rows, since further channels would occupy that
  // space. Height 256 in a client area from 30 to 600 gives 534 / 260 = 2 rows.
  if (n == 1) {
    stripRows = (in.ClientBottom - in.DisplayTop - STRIP_TITLE_HEIGHT - 20) / (height + STRIP_SPACING);
    if (stripRows < 0) stripRows = 0;
  }
  int32_t columnWidth = in.ClientWidth / columns;
  out->Columns = columns;
  out->ColumnWidth = columnWidth;
  out->StripLeft = left;
  out->StripHeight = height;
  out->StripRows = stripRows;
  out->ChannelStripWidth = columnWidth > 1000 ? 200 : 100;
  out->StripTextX = in.DisplayMode == DISPLAY_SPECTROGRAM && in.SpectrumDisplay ? out->ChannelStripWidth + 10 : 0;
  out->StripGap = columnWidth - left - 12;

  bool bars = in.DisplayMode == DISPLAY_LEVEL_BARS;
  int32_t firstY = in.DisplayTop + STRIP_TITLE_HEIGHT + (bars ? 5 : 0);
  int32_t x = 0, y = firstY;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    out->TriggerButton[c] = OFF_SCREEN_BUTTON;
    if (!(in.ShownMask & (1u << c))) continue;
    out->StripX[c] = x;
    out->StripY[c] = y;
    if (in.ChannelButtonMask & (1u << c)) {
      ButtonRectangle& button = out->TriggerButton[c];
      button.Left = x + columnWidth - out->ChannelStripWidth - in.ButtonWidth - 24 - (bars ? 3 : 0);
      button.Top = y - in.ButtonHeight - (bars ? 5 : 6);
      button.Right = button.Left + in.ButtonWidth + 4;
      button.Bottom = button.Top + in.ButtonHeight + 4;
    }
    y += height + STRIP_SPACING + STRIP_TITLE_HEIGHT;
    // y already points at the next strip; if that strip would end below the client area, the next
    // column begins. A single column just continues downwards.
    if (y + STRIP_SPACING + height + STRIP_TITLE_HEIGHT > in.ClientBottom && columns > 1) {
      y = firstY;
      x += (in.ClientWidth - 10) / columns;
    }
  }
}

void ApplyStripLayout(const StripLayout& layout) {
  // The cast loses nothing: Columns is limited by the number of bits in an 8-bit mask.
  gStripColumns = static_cast<uint8_t>(layout.Columns);
  gStripLeft = layout.StripLeft;
  gChannelStripHeight = layout.StripHeight;
  gStripRows = layout.StripRows;
  gChannelStripWidth = layout.ChannelStripWidth;
  gStripTextX = layout.StripTextX;
  gStripGap = layout.StripGap;
  // The buttons lie at the same place in every strip: the first one set serves for all.
  gChannelButtonLeft = -1;
  for (int c = 0; c < CHANNEL_COUNT && gChannelButtonLeft < 0; ++c)
    if (layout.TriggerButton[c].Top != OFF_SCREEN_BUTTON_TOP) gChannelButtonLeft = layout.TriggerButton[c].Left - layout.StripX[c];
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    gChannelStates[c].StripX = layout.StripX[c];
    gChannelStates[c].StripY = layout.StripY[c];
  }
}

void FormatAxisLabel(double value, char* text, int size) {
  snprintf(text, size, "%.3f", value);
  TrimTrailingZeros(text);
}

namespace {

// The k-th value of the 1-2-5 series that starts at first x 10^exponent.
double SeriesValue(int index, int firstMantissaIndex, int exponent) {
  static const double mantissas[3] = {1.0, 2.0, 5.0};
  // Three positions make one decade: start index 1 with exponent 0 and index 2 gives position 3,
  // so mantissa 1 and one decade up, which is 10.
  int position = firstMantissaIndex + index;
  int decade = position / 3;
  return mantissas[position % 3] * std::pow(10.0, exponent + decade);
}

// First value of the 1-2-5 series from first x 10^exponent with value x perUnit >= minimum.
double FindSeriesStep(int firstMantissaIndex, int exponent, double perUnit, double minimum) {
  // Sixty values span twenty decades; the bound ends the search for a tiny perUnit, and the
  // largest value then serves.
  for (int i = 0; i < 60; ++i) {
    double step = SeriesValue(i, firstMantissaIndex, exponent);
    if (step * perUnit >= minimum) return step;
  }
  return SeriesValue(59, firstMantissaIndex, exponent);
}

bool AddTick(ValueAxis* axis, int32_t offset, double value, bool label) {
  // A full axis returns false, which the builders use to end their loops.
  if (axis->Count >= AXIS_TICK_MAX) return false;
  AxisTick& tick = axis->Ticks[axis->Count++];
  tick.Offset = offset;
  tick.Label[0] = 0;
  tick.NegativeLabel[0] = 0;
  if (label) FormatAxisLabel(value, tick.Label, AXIS_LABEL_SIZE);
  return true;
}

}  // namespace

void BuildWaveformAxis(int32_t height, float waveformScale, ValueAxis* axis) {
  axis->Count = 0;
  // Pixels per percent of range: at scale 1 the value 100 lies half a strip from the middle.
  double perUnit = height * static_cast<double>(waveformScale) * 0.005;
  double step = 0.1;
  axis->Step = step;
  // Written as a negation so that a NaN also leaves the axis empty.
  if (!(perUnit > 0.0)) return;
  // 0.2, 0.4, 1, 2, 5, 10, 25, 50, 125 ...: every second doubling from the third on is
  // followed by x 1.25.
  int doublings = 0;
  // At height 200 and scale 1 one unit is one pixel, so the step grows 0.2, 0.4, 1, 2, 5, 10, 25
  // and stops at 25, the first with at least 16 pixels. The ticks are then 0, 25, 50, 75 and 100.
  do {
    step *= 2.0;
    ++doublings;
    if (doublings >= 3 && doublings % 2 == 1) step *= 1.25;
  } while (step * perUnit < 16.0 && doublings < 200);
  axis->Step = step;
  for (int i = 0;; ++i) {
    double value = i * step;
    int32_t offset = static_cast<int32_t>(perUnit * value);
    if (offset > height / 2) break;
    if (!AddTick(axis, offset, value, true)) break;
    // The middle line has one label; below it the values carry a minus.
    if (i > 0 && value < 100.0) FormatAxisLabel(-value, axis->Ticks[axis->Count - 1].NegativeLabel, AXIS_LABEL_SIZE);
  }
}

void BuildSpectrogramAxis(int32_t height, int enlarge, int fftLength, int32_t sampleRate,
                          double frequencyOffset, ValueAxis* axis) {
  axis->Count = 0;
  axis->Step = 0.0;
  if (sampleRate <= 0) return;
  double perHertz = static_cast<double>(enlarge) * fftLength / sampleRate;
  if (!(perHertz > 0.0)) return;
  double step = FindSeriesStep(1, 0, perHertz, 13.0);  // 2, 5, 10, 20 ... Hz
  axis->Step = step;
  // Starting at the multiple of step at or below the offset keeps ticks on round frequencies when
  // the display does not begin at 0 Hz. Ticks that fall below the strip are skipped in the loop.
  double first = std::floor(frequencyOffset / step) * step;
  for (int i = 0;; ++i) {
    double frequency = first + i * step;
    int32_t offset = static_cast<int32_t>((frequency - frequencyOffset) * perHertz);
    if (offset >= height) break;
    if (offset < 0) continue;
    // Labels are in kHz although the step is in Hz. A tick within 7 rows of the top edge keeps its
    // grid line but gets no label.
    if (!AddTick(axis, offset, frequency / 1000.0, offset < height - 7)) break;
  }
}

void BuildEnergyAxis(int32_t height, float amplitudeScale, bool tenfold, ValueAxis* axis) {
  axis->Count = 0;
  axis->Step = 0.0;
  // With the scale 1 / (100 x range), the value equal to the range lands on the top edge. Height
  // 200 and range 1 give 200 pixels per unit, hence a step of 0.1, since 0.05 would leave only 10
  // pixels.
  double perUnit = height * static_cast<double>(amplitudeScale) * 100.0 * (tenfold ? 10.0 : 1.0);
  if (!(perUnit > 0.0)) return;
  double step = FindSeriesStep(1, -2, perUnit, 13.0);  // 0.02, 0.05, 0.1 ...
  axis->Step = step;
  for (int i = 0;; ++i) {
    double value = i * step;
    int32_t offset = static_cast<int32_t>(perUnit * value);
    if (offset > height) break;
    if (!AddTick(axis, offset, value, true)) break;
  }
}

void FillGridLineTable(int displayMode, const ValueAxis& axis, int32_t stripTop, int32_t height,
                       int16_t* table) {
  int stored = 0;
  if (displayMode == DISPLAY_SPECTROGRAM) {
    for (int i = 0; i < axis.Count && stored < GRID_LINE_MAX; ++i) {
      int32_t o = axis.Ticks[i].Offset;
      // Lines on the bottom and top edges are left out, and entry 0 stays free for the count.
      if (o > 0 && o < height - 1) table[1 + stored++] = static_cast<int16_t>(stripTop + height - o);
    }
    table[0] = static_cast<int16_t>(stored);
    return;
  }
  // Waveform and energy fill from entry 0, which then takes the count: the first line (the
  // middle or the bottom edge, drawn anyway) gives way to it.
  auto add = [&](int32_t y) {
    if (stored < GRID_LINE_MAX) table[stored++] = static_cast<int16_t>(y);
  };
  for (int i = 0; i < axis.Count; ++i) {
    int32_t o = axis.Ticks[i].Offset;
    if (displayMode == DISPLAY_WAVEFORM) {
      // Each tick above the middle also yields its mirror below. Ticks 0, 25, 50, 75, 100 with
      // height 200 store 7 lines, because 100 lies on the edge; the middle line in entry 0 is then
      // overwritten by the count 6.
      if (o >= height / 2) continue;
      add(stripTop + height / 2 - o);
      if (o > 0) add(stripTop + height / 2 + o);
    } else if (o < height) {
      add(stripTop + height - o);
    }
  }
  table[0] = static_cast<int16_t>(stored > 0 ? stored - 1 : 0);
}

TimeGrid ComputeTimeGrid(int32_t sampleRate, int enlarge, int fftLength) {
  TimeGrid grid{};
  // One FFT block advances enlarge columns' worth of the divisor: 250000 Hz with enlarge 1 and
  // length 512 gives about 488 columns per second. A step of 0.1 s would be under 50 pixels, so
  // 0.2 s is taken, about 50000 samples.
  double columnsPerSecond = enlarge > 0 && fftLength > 0 ? static_cast<double>(sampleRate) / (enlarge * fftLength) : 0;
  if (!(columnsPerSecond > 0.0)) return grid;
  double step = FindSeriesStep(0, -5, columnsPerSecond, 50.0);  // 10 us, 20 us, 50 us ...
  grid.StepSeconds = step;
  double pixels = step * columnsPerSecond;
  double samples = static_cast<double>(fftLength) * pixels * enlarge;
  // Clamped before the cast, since converting a double beyond int32_t is undefined.
  grid.SpacingSamples = samples < 2147483647.0 ? static_cast<int32_t>(samples) : 2147483647;
  // The small surplus in both conversions keeps a step stored just under a whole number from being
  // cut to the next lower one.
  if (step >= 0.99)
    snprintf(grid.Label, AXIS_LABEL_SIZE, "%i sec", static_cast<int>(step + 0.01));
  else
    snprintf(grid.Label, AXIS_LABEL_SIZE, "%i msec", static_cast<int>(step * 1001));
  return grid;
}
