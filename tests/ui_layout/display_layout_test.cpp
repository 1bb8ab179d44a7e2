/*
 * Checks the arithmetic that places strips, readouts, buttons, axes and grid lines, using pixel
 * values worked out beforehand and no window. The strip tests fill an input, pass it to
 * ComputeStripLayout and compare the result. The axis tests run in two stages: a Build function
 * fills a ValueAxis, and FillGridLineTable then turns that axis into screen rows, so the axis has
 * to be built first. Layouts, axes and tables are reused within a test, so a later expectation
 * holds only if the call before it overwrote the old values.
 */
#include "engine/display_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected trigger rectangles are 4 pixels larger than this button in both directions: 24 wide
// and 20 high. Changing either size shifts the numbers in the trigger button test.
constexpr int32_t BUTTON_W = 20;
constexpr int32_t BUTTON_H = 16;

// Zero-initialises the input, so a field without a parameter here, such as ChannelButtonMask or
// SpectrumDisplay, stays 0 until a test sets it.
StripLayoutInput Input(int mode, uint8_t shown, int columns, int32_t width, int32_t bottom,
                       int32_t spectrogramRows = 128) {
  StripLayoutInput in{};
  in.ClientWidth = width;
  in.ClientBottom = bottom;
  in.DisplayTop = DEFAULT_DISPLAY_TOP;
  in.DisplayMode = mode;
  in.DisplayColumns = columns;
  in.SpectrogramRows = spectrogramRows;
  in.ButtonWidth = BUTTON_W;
  in.ButtonHeight = BUTTON_H;
  in.ShownMask = shown;
  return in;
}

// One input with its expected layout. The strips list has one entry per set bit of shown, lowest
// channel first, so it is indexed by position and not by channel number.
struct LayoutCase {
  const char* name;
  int mode;
  uint8_t shown;
  int displayColumns;
  int32_t width, bottom;
  int columns;
  int32_t height;
  int32_t stripRows;
  std::vector<std::pair<int32_t, int32_t>> strips;  // x, y of the shown channels in order
};

// Strips in a column are spaced by their height plus 20 pixels: 46 + 255 + 20 = 321. The expected
// column starts fit (width - 10) / columns, so at 800 pixels the second of two columns starts at
// 395, although ColumnWidth is 400. Level bars are 24 pixels apart.
TEST(StripLayout, ColumnsRowsAndStripPositions) {
  const LayoutCase cases[] = {
      {"1 waveform", DISPLAY_WAVEFORM, 0x01, 1, 800, 600, 1, 531, 0, {{0, 46}}},
      {"2 waveform", DISPLAY_WAVEFORM, 0x03, 1, 800, 600, 1, 255, 0, {{0, 46}, {0, 321}}},
      // Three channels in two columns: the third starts the second column.
      {"3 waveform", DISPLAY_WAVEFORM, 0x07, 2, 800, 600, 2, 255, 0, {{0, 46}, {0, 321}, {395, 46}}},
      // Five channels (with gaps in the channel numbers), eight columns allowed: five columns.
      {"5 energy", DISPLAY_ENERGY, 0xD5, 8, 800, 600, 5, 531, 0,
       {{0, 46}, {158, 46}, {316, 46}, {474, 46}, {632, 46}}},
      {"8 waveform", DISPLAY_WAVEFORM, 0xFF, 4, 800, 600, 4, 255, 0,
       {{0, 46}, {0, 321}, {197, 46}, {197, 321}, {394, 46}, {394, 321}, {591, 46}, {591, 321}}},
      // Eight spectrograms of 128 rows in 554 pixels need three columns.
      {"8 spectrogram", DISPLAY_SPECTROGRAM, 0xFF, 8, 1280, 600, 3, 128, 0,
       {{0, 46}, {0, 194}, {0, 342}, {423, 46}, {423, 194}, {423, 342}, {846, 46}, {846, 194}}},
      // ... but never more than the columns asked for.
      {"8 spectrogram, 2 columns", DISPLAY_SPECTROGRAM, 0xFF, 2, 1280, 600, 2, 128, 0,
       {{0, 46}, {0, 194}, {0, 342}, {635, 46}, {635, 194}, {635, 342}, {1270, 46}, {1270, 194}}},
      // One channel wraps its strip over the window height.
      {"1 spectrogram", DISPLAY_SPECTROGRAM, 0x10, 4, 800, 600, 1, 128, 4, {{0, 46}}},
      {"3 level bars", DISPLAY_LEVEL_BARS, 0x0B, 3, 800, 600, 1, 4, 0, {{0, 51}, {0, 75}, {0, 99}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    StripLayout layout;
    ComputeStripLayout(Input(c.mode, c.shown, c.displayColumns, c.width, c.bottom), &layout);
    EXPECT_EQ(layout.Columns, c.columns);
    EXPECT_EQ(layout.StripHeight, c.height);
    EXPECT_EQ(layout.StripRows, c.stripRows);
    EXPECT_EQ(layout.StripLeft, c.mode == DISPLAY_LEVEL_BARS ? 10 : 28);
    EXPECT_EQ(layout.ColumnWidth, c.width / c.columns);
    EXPECT_EQ(layout.StripGap, layout.ColumnWidth - layout.StripLeft - 12);
    // Counts shown channels only. For mask 0xD5 the channels 0, 2, 4, 6 and 7 are compared with
    // entries 0 to 4.
    size_t k = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      if (!(c.shown & (1 << ch))) continue;
      // Has to stop the test, because the next lines would index past the end of the list.
      ASSERT_LT(k, c.strips.size());
      EXPECT_EQ(layout.StripX[ch], c.strips[k].first) << "channel " << ch;
      EXPECT_EQ(layout.StripY[ch], c.strips[k].second) << "channel " << ch;
      ++k;
    }
    // Catches a case that lists more strips than its mask has channels.
    EXPECT_EQ(k, c.strips.size());
  }
}

// The readout doubles from 100 to 200 pixels once the column is wider than 1000, and the text
// beside it starts 10 pixels further right.
TEST(StripLayout, WideColumnsWidenTheReadoutAndTheSpectrumPanelKeepsItsPlace) {
  StripLayout layout;
  StripLayoutInput in = Input(DISPLAY_SPECTROGRAM, 0x01, 1, 2400, 800);
  in.SpectrumDisplay = 1;
  ComputeStripLayout(in, &layout);
  EXPECT_EQ(layout.ChannelStripWidth, 200);
  EXPECT_EQ(layout.StripTextX, 210);

  in.ClientWidth = 1000;  // exactly 1000 is not wider
  ComputeStripLayout(in, &layout);
  EXPECT_EQ(layout.ChannelStripWidth, 100);
  EXPECT_EQ(layout.StripTextX, 110);

  // SpectrumDisplay is still 1 here, so the 0 comes from the change of display mode alone.
  in.DisplayMode = DISPLAY_WAVEFORM;
  ComputeStripLayout(in, &layout);
  EXPECT_EQ(layout.StripTextX, 0);
}

// A button needs its channel's bit in both masks. Channel index 0 is shown without a button and
// index 7 has a button without being shown, so both get the hidden rectangle.
TEST(StripLayout, ChannelTriggerButtonsSitAboveTheirStrips) {
  StripLayout layout;
  StripLayoutInput in = Input(DISPLAY_WAVEFORM, 0x07, 2, 800, 600);
  in.ChannelButtonMask = 0x06 | 0x80;  // channel 8 has a button but is not shown
  ComputeStripLayout(in, &layout);
  // Zero width and a top at 10000 put the rectangle far below the client area used here.
  const ButtonRectangle hidden{0, 10000, 0, 10001};
  auto expectRect = [](const ButtonRectangle& r, ButtonRectangle want, int channel) {
    EXPECT_EQ(r.Left, want.Left) << channel;
    EXPECT_EQ(r.Top, want.Top) << channel;
    EXPECT_EQ(r.Right, want.Right) << channel;
    EXPECT_EQ(r.Bottom, want.Bottom) << channel;
  };
  expectRect(layout.TriggerButton[0], hidden, 0);
  // Column width 400, readout 100: left = 400 - 100 - 20 - 24.
  expectRect(layout.TriggerButton[1], {256, 299, 280, 319}, 1);
  // Same offset as in the first column, moved by the 395 pixels at which this strip starts. The
  // top is 22 pixels above the strip: 46 - 22 = 24.
  expectRect(layout.TriggerButton[2], {395 + 256, 24, 395 + 280, 44}, 2);
  expectRect(layout.TriggerButton[7], hidden, 7);

  in = Input(DISPLAY_LEVEL_BARS, 0x01, 1, 800, 600);
  in.ChannelButtonMask = 0x01;
  ComputeStripLayout(in, &layout);
  expectRect(layout.TriggerButton[0], {653, 30, 677, 50}, 0);
}

// Zero columns still give one. In a window 20 pixels high no spectrogram row fits below the strip
// top, yet each column holds one strip, so eight channels take eight columns. The waveform height
// stops at 10 instead of going negative.
TEST(StripLayout, NoShownChannelOrTinyWindowStaysFinite) {
  StripLayout layout;
  ComputeStripLayout(Input(DISPLAY_WAVEFORM, 0, 0, 800, 600), &layout);
  EXPECT_EQ(layout.Columns, 1);
  ComputeStripLayout(Input(DISPLAY_SPECTROGRAM, 0xFF, 8, 300, 20), &layout);
  EXPECT_EQ(layout.Columns, 8);
  ComputeStripLayout(Input(DISPLAY_WAVEFORM, 0x01, 1, 300, 20), &layout);
  EXPECT_EQ(layout.StripHeight, 10);
  EXPECT_EQ(layout.StripRows, 0);
}

// Level bars need 24 pixels per active channel below a top of 30: 30 + 3 * 24 = 102 and 30 + 8 *
// 24 = 222. Other modes ignore the channel count.
TEST(DisplaySurface, SizeFollowsTheClientAreaOrTheLevelBars) {
  struct Case {
    int mode;
    int active;
    int32_t width, height;
  } cases[] = {{DISPLAY_WAVEFORM, 3, 800, 600}, {DISPLAY_SPECTROGRAM, 8, 800, 600},
               {DISPLAY_LEVEL_BARS, 3, 800, 102}, {DISPLAY_LEVEL_BARS, 8, 800, 222}};
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    ComputeDisplaySize(800, 600, DEFAULT_DISPLAY_TOP, c.mode, c.active, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height) << c.mode << " " << c.active;
  }
}

// At 32000 Hz and 512 points a bin is 62.5 Hz wide, so 8 kHz covers 128 bins, and two rows per bin
// make 256. In the last case 0.01 kHz is less than one 125 Hz bin, which counts as 0 and gives all
// 128.
TEST(DisplayScales, SpectrogramRowsAndRanges) {
  EXPECT_EQ(ComputeSpectrogramRows(32000, 8.0f, 512, 2), 256);
  EXPECT_EQ(ComputeSpectrogramRows(48000, 250.0f, 512, 1), 256);   // beyond the Nyquist rate
  EXPECT_EQ(ComputeSpectrogramRows(48000, 0.0f, 512, 3), 768);     // 0 bins: all of them
  EXPECT_EQ(ComputeSpectrogramRows(32000, 0.01f, 256, 1), 128);

  // The range is passed by pointer because a range of 0 is replaced by 100 in the caller's
  // variable.
  float range = 0.0f;
  EXPECT_FLOAT_EQ(ComputeWaveformScale(&range), 1.0f);
  EXPECT_FLOAT_EQ(range, 100.0f);
  range = 2.0f;
  EXPECT_FLOAT_EQ(ComputeWaveformScale(&range), 50.0f);
  range = 200.0f;
  EXPECT_FLOAT_EQ(ComputeWaveformScale(&range), 1.0f);
  // The scale is 0.01 / range, with ranges above 100 treated as 100.
  EXPECT_FLOAT_EQ(ComputeAmplitudeScale(100.0f), 0.0001f);
  EXPECT_FLOAT_EQ(ComputeAmplitudeScale(5.0f), 0.002f);
  EXPECT_FLOAT_EQ(ComputeAmplitudeScale(1000.0f), 0.0001f);
}

// Reads only the first Count ticks, since entries beyond them may be left from an earlier axis.
std::vector<std::string> Labels(const ValueAxis& axis, bool negative = false) {
  std::vector<std::string> labels;
  for (int i = 0; i < axis.Count; ++i)
    labels.push_back(negative ? axis.Ticks[i].NegativeLabel : axis.Ticks[i].Label);
  return labels;
}

TEST(ValueAxes, StepsAndLabels) {
  ValueAxis axis;
  // 1 pixel per unit: the step series 0.2, 0.4, 1, 2, 5, 10, 25 reaches 16 pixels at 25.
  BuildWaveformAxis(200, 1.0f, &axis);
  EXPECT_DOUBLE_EQ(axis.Step, 25.0);
  EXPECT_EQ(Labels(axis), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
  // Zero and the outermost tick have no negative label.
  EXPECT_EQ(Labels(axis, true), (std::vector<std::string>{"", "-25", "-50", "-75", ""}));
  // Half the strip stands for 100 / 50 = 2 units, so a unit is 25 pixels. A step of 0.4 would give
  // only 10 pixels, so the step becomes 1.
  BuildWaveformAxis(100, 50.0f, &axis);
  EXPECT_EQ(Labels(axis), (std::vector<std::string>{"0", "1", "2"}));

  // 256 / 22050 pixels per hertz: 2 kHz steps, labelled in kHz, up to the strip top.
  BuildSpectrogramAxis(128, 1, 256, 22050, 0.0, &axis);
  // 1 kHz would be under 12 pixels, while 2 kHz is about 23. The tick at 10 kHz lies at 10000 *
  // 256 / 22050 = 116.
  EXPECT_DOUBLE_EQ(axis.Step, 2000.0);
  EXPECT_EQ(Labels(axis), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
  EXPECT_EQ(axis.Ticks[5].Offset, 116);

  BuildEnergyAxis(100, 0.0001f, false, &axis);
  EXPECT_EQ(Labels(axis), (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
  BuildEnergyAxis(100, 0.0001f, true, &axis);
  EXPECT_EQ(Labels(axis), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));

  char text[AXIS_LABEL_SIZE];
  const std::pair<double, const char*> labels[] = {{0.2, "0.2"}, {125, "125"}, {0.002, "0.002"},
                                                   {100, "100"}, {0, "0"},     {-0.4, "-0.4"}};
  for (const auto& [value, want] : labels) {
    FormatAxisLabel(value, text, sizeof text);
    EXPECT_STREQ(text, want);
  }
}

TEST(ValueAxes, GridLineTables) {
  ValueAxis axis;
  int16_t table[GRID_LINE_MAX + 1] = {};
  // Spectrogram: the count in entry 0, the rows inside the strip from entry 1.
  BuildSpectrogramAxis(128, 1, 256, 22050, 0.0, &axis);
  FillGridLineTable(DISPLAY_SPECTROGRAM, axis, 50, 128, table);
  // The axis has six ticks, but the one at 0 Hz lies on the strip's bottom edge and gets no line.
  EXPECT_EQ(table[0], 5);
  EXPECT_EQ(table[1], 50 + 128 - 23);
  EXPECT_EQ(table[5], 50 + 128 - 116);

  // Waveform: both sides of the middle; the middle line's entry holds the count.
  BuildWaveformAxis(200, 1.0f, &axis);
  FillGridLineTable(DISPLAY_WAVEFORM, axis, 50, 200, table);
  // Three pairs around the middle row 150, at 25, 50 and 75 pixels. The ticks at 100 fall on the
  // strip's edges and are left out.
  EXPECT_EQ(table[0], 6);
  EXPECT_EQ(table[1], 125);
  EXPECT_EQ(table[2], 175);
  EXPECT_EQ(table[6], 225);

  // A table never takes more than 40 lines.
  BuildWaveformAxis(2000, 1.6f, &axis);
  FillGridLineTable(DISPLAY_WAVEFORM, axis, 0, 2000, table);
  EXPECT_EQ(table[0], GRID_LINE_MAX - 1);
}

// The spacing is the sample rate times the labelled time: 2000000 * 0.01 s = 20000. Doubling
// enlarge doubles the samples between lines, so the label goes from 1 to 2 seconds.
TEST(TimeGrid, StepSpacingAndLabel) {
  struct Case {
    int32_t rate;
    int enlarge, fft;
    const char* label;
    int32_t spacing;
  } cases[] = {
      {16384, 1, 256, "1 sec", 16384},      // exactly one second
      {32768, 1, 256, "500 msec", 16384},   // half a second
      {16384, 2, 256, "2 sec", 32768},
      {2000000, 1, 256, "10 msec", 20000},
  };
  for (const Case& c : cases) {
    TimeGrid grid = ComputeTimeGrid(c.rate, c.enlarge, c.fft);
    EXPECT_STREQ(grid.Label, c.label) << c.rate;
    EXPECT_EQ(grid.SpacingSamples, c.spacing) << c.rate;
  }
}

}  // namespace
