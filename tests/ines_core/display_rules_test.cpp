// The monitoring display's numbers: strip sizes, axis steps and labels, the time grid, the
// palette and contrast files, the level meter, the cursor readout and the dragged lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy/ui/display_rules.h"

namespace {

TEST(DisplayGeometry, StripHeights) {
  const struct {
    float RangeKhz;
    int32_t Rate;
    int Fft;
    int Enlarge;
    int32_t Rows;
  } spectrograms[] = {
      {250, 250000, 256, 1, 128},  // the range reaches beyond half the rate: N / 2 rows
      {250, 250000, 256, 2, 256},  // Enlarge 2 draws each bin two rows high
      {100, 250000, 512, 1, 204},  // trunc(100 kHz / 250 kHz x 512)
      {100, 250000, 512, 3, 612},
      {250, 22050, 256, 1, 128},
      {10, 22050, 1024, 1, 464},
  };
  for (const auto& c : spectrograms)
    EXPECT_EQ(SpectrogramRows(c.RangeKhz, c.Rate, c.Fft, c.Enlarge), c.Rows)
        << c.RangeKhz << " kHz at " << c.Rate << " N " << c.Fft << " x" << c.Enlarge;

  EXPECT_EQ(WaveStripHeight(600, 2), 255);  // (600 - 49) / 2 - 20
  EXPECT_EQ(WaveStripHeight(600, 1), 531);
  EXPECT_EQ(WaveStripHeight(100, 8), 10);  // never below 10

  EXPECT_DOUBLE_EQ(WaveformScale(50), 2);  // a range of 50 % doubles the scale
  EXPECT_DOUBLE_EQ(WaveformScale(200), 1);  // at least 1
  EXPECT_DOUBLE_EQ(EnergyScale(100), 0.0001);
  EXPECT_DOUBLE_EQ(EnergyScale(2), 0.005);
}

TEST(DisplayGeometry, AxisStepFollowsTheSeries) {
  // From 1: 2, 4, 10, 20, 50, 100, 250, 500, 1250.
  const struct {
    double Start, PerUnit, Least, Step;
  } cases[] = {
      {1, 20, 16, 1},    {1, 8, 16, 2},      {1, 4, 16, 4},       {1, 1.6, 16, 10},   {1, 1, 16, 20},
      {1, 0.5, 16, 50},  {1, 0.16, 16, 100}, {1, 0.1, 16, 250},   {1, 0.05, 16, 500}, {1, 0.02, 16, 1250},
      // The spectrogram at 250 kHz, N = 256: 0.001024 pixels per Hz, 12 pixels apart.
      {100, 0.001024, 12, 25000}, {100, 0.002048, 12, 10000},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(FindAxisStep(c.Start, c.PerUnit, c.Least), c.Step) << c.PerUnit << " px per unit";
}

std::vector<std::string> Labels(const std::vector<AxisTick>& ticks) {
  std::vector<std::string> labels;
  for (const AxisTick& tick : ticks) labels.push_back(tick.Label);
  return labels;
}
std::vector<int32_t> Rows(const std::vector<AxisTick>& ticks) {
  std::vector<int32_t> rows;
  for (const AxisTick& tick : ticks) rows.push_back(tick.Row);
  return rows;
}

TEST(DisplayGeometry, AxisTicksAndLabels) {
  using S = std::vector<std::string>;
  using R = std::vector<int32_t>;
  // Spectrogram, 128 rows at 250 kHz, N = 256: kHz labels from the base line.
  const auto spectrogram = BuildAxisTicks(AxisKind::SPECTROGRAM, 128, SpectrogramPixelsPerHz(256, 1, 250000));
  EXPECT_EQ(Labels(spectrogram), (S{"0", "25", "50", "75", "100", "125"}));
  EXPECT_EQ(Rows(spectrogram), (R{0, 25, 51, 76, 102, 128}));
  // At 22,050 Hz a step of 2 kHz; a finer one labels with its point.
  const auto low = BuildAxisTicks(AxisKind::SPECTROGRAM, 128, SpectrogramPixelsPerHz(256, 1, 22050));
  EXPECT_EQ(Labels(low)[1], "2");
  const auto fine = BuildAxisTicks(AxisKind::SPECTROGRAM, 256, SpectrogramPixelsPerHz(1024, 1, 22050));
  EXPECT_EQ(Labels(fine)[1], "0.4");

  // Waveform, 100 rows at range 100 %: 0.5 pixels per percent, step 50; no "-100".
  const auto wave = BuildAxisTicks(AxisKind::WAVEFORM, 100, WaveformPixelsPerPercent(100, WaveformScale(100)));
  EXPECT_EQ(Labels(wave), (S{"0", "50", "-50", "100", "100"}));
  EXPECT_EQ(Rows(wave), (R{0, 25, -25, 50, -50}));

  // Energy, 200 rows at range 100 %: 2 pixels per percent, step 10 up to 100.
  const auto energy = BuildAxisTicks(AxisKind::ENERGY, 200, EnergyPixelsPerPercent(200, EnergyScale(100)));
  EXPECT_EQ(energy.size(), 11u);
  EXPECT_EQ(energy.back().Label, "100");
  EXPECT_EQ(energy.back().Row, 200);

  // Never more than 19 ticks.
  EXPECT_LE(BuildAxisTicks(AxisKind::ENERGY, 2000, 1.0).size(), static_cast<size_t>(MAX_AXIS_TICKS));

  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {2.5, "2.5"}, {0.125, "0.125"}, {10, "10"}, {-0.0, "0"}, {0.0004, "0"}, {-12.5, "-12.5"}})
    EXPECT_EQ(FormatAxisLabel(value), text) << value;
}

TEST(DisplayGeometry, TimeGrid) {
  const struct {
    int32_t Rate;
    int Fft, Enlarge;
    int64_t Interval;
    const char* Label;
  } cases[] = {
      {250000, 256, 1, 25000, "100 msec"},  // 976.6 columns per second: 0.05 s is 48.8 columns
      {22050, 256, 1, 22050, "1 sec"},
      {250000, 256, 2, 50000, "200 msec"},
      {500000, 1024, 1, 100000, "200 msec"},
  };
  for (const auto& c : cases) {
    const TimeGrid grid = ComputeTimeGrid(c.Rate, c.Fft, c.Enlarge);
    EXPECT_EQ(grid.IntervalFrames, c.Interval) << c.Rate << " N " << c.Fft;
    EXPECT_EQ(grid.Label, c.Label) << c.Rate << " N " << c.Fft;
  }
}

TEST(DisplayFiles, PaletteIsReadInsideTheBytesGiven) {
  std::string text;
  for (int i = 0; i < 16; ++i) text += std::to_string(i) + "\t" + std::to_string(i * 2) + " " + std::to_string(255 - i) + "\r\n";
  PaletteColour colours[PALETTE_COLOURS] = {};
  ASSERT_TRUE(ParsePaletteText(text.data(), text.size(), colours));
  EXPECT_EQ(colours[15].Red, 15);
  EXPECT_EQ(colours[15].Green, 30);
  EXPECT_EQ(colours[15].Blue, 240);

  // The last number runs to the end of the bytes, with nothing behind it: read, never past it.
  std::vector<char> exact(text.begin(), text.end() - 2);
  PaletteColour again[PALETTE_COLOURS] = {};
  ASSERT_TRUE(ParsePaletteText(exact.data(), exact.size(), again));
  EXPECT_EQ(again[15].Blue, 240);

  // A file cut short keeps the colours that were there.
  PaletteColour kept[PALETTE_COLOURS] = {};
  kept[0] = {1, 2, 3};
  EXPECT_FALSE(ParsePaletteText(text.data(), text.size() / 2, kept));
  EXPECT_EQ(kept[0].Red, 1);
  EXPECT_FALSE(ParsePaletteText("", 0, kept));
}

TEST(DisplayFiles, ContrastMapFromThresholds) {
  const std::string text = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15";
  std::vector<uint8_t> map(CONTRAST_MAP_ENTRIES + 1, 99);
  ASSERT_TRUE(BuildContrastMap(text.data(), text.size(), 1.0, map.data(), map.size()));
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[7], 7);
  EXPECT_EQ(map[15], 15);
  EXPECT_EQ(map[16], 15);
  EXPECT_EQ(map[CONTRAST_MAP_ENTRIES - 1], 15);
  EXPECT_EQ(map[CONTRAST_MAP_ENTRIES], 99) << "entries from 32767 on are never written";

  // The factor scales the thresholds, rounded: 0, 2, 4, ... (x 2) and 0, 3, 5, 8 (x 2.6).
  ASSERT_TRUE(BuildContrastMap(text.data(), text.size(), 2.0, map.data(), map.size()));
  EXPECT_EQ(map[1], 1);
  EXPECT_EQ(map[2], 1);
  EXPECT_EQ(map[3], 2);
  ASSERT_TRUE(BuildContrastMap(text.data(), text.size(), 2.6, map.data(), map.size()));
  EXPECT_EQ(map[3], 1);
  EXPECT_EQ(map[4], 2);

  // Fifteen numbers inside the bytes read: the map stays as it was.
  std::fill(map.begin(), map.end(), 7);
  EXPECT_FALSE(BuildContrastMap(text.data(), text.size() - 3, 1.0, map.data(), map.size()));
  EXPECT_EQ(map[0], 7);

  EXPECT_NEAR(ContrastFactor(40), 4.953, 0.001);  // exp(0.05 x 40 - 0.4)
}

TEST(DisplayMeter, ColoursLitColumnsAndHold) {
  const struct {
    int Column;
    uint32_t Colour;
  } colours[] = {{0, 0x008000}, {37, 0x008000}, {38, 0x00C800}, {76, 0x00C800},
                 {77, 0x00FFFF}, {97, 0x00FFFF}, {98, 0x0040FF}, {100, 0x0040FF}};
  for (const auto& c : colours) EXPECT_EQ(MeterColumnColour(c.Column), c.Colour) << c.Column;

  EXPECT_TRUE(IsMeterColumnLit(9, 10, 50));
  EXPECT_FALSE(IsMeterColumnLit(10, 10, 50));
  EXPECT_TRUE(IsMeterColumnLit(49, 10, 50));
  EXPECT_TRUE(IsMeterColumnLit(50, 10, 50));
  EXPECT_FALSE(IsMeterColumnLit(51, 10, 50));

  MeterHold hold{0, 0};
  UpdateMeterHold(&hold, 20000, 10.0);
  UpdateMeterHold(&hold, 100, 10.9);
  EXPECT_EQ(hold.Peak, 20000) << "held for a second";
  UpdateMeterHold(&hold, 100, 11.1);
  EXPECT_EQ(hold.Peak, 0) << "falls back after the second";
  UpdateMeterHold(&hold, 300, 11.2);
  EXPECT_EQ(hold.Peak, 300);
}

TEST(CursorReadout, DecimalsAndTruncation) {
  const struct {
    double X;
    int Decimals;
  } decimals[] = {{1, -1}, {10, -1}, {11, -2}, {11.6, -2}, {0.1, 1}, {0.05, 2}, {0.0861, 2}, {0.99999, 0}};
  for (const auto& c : decimals) EXPECT_EQ(GetLabelDecimals(c.X), c.Decimals) << c.X;

  const struct {
    const char* Text;
    int N;
    const char* Expected;
  } cuts[] = {{"12.345", 2, "12.34"}, {"12.345", 5, "12.345"}, {"12.345", 0, "12"},  {"12.345", -2, "12"},
              {"1234.5", -3, "1230"}, {"1234.5", -4, "1200"},  {"12", 2, "12"},     {"1.5", -101, "1.5"},
              {"5.0", -5, "0"}};
  for (const auto& c : cuts) {
    char text[32];
    std::strcpy(text, c.Text);
    TruncateDecimals(text, c.N);
    EXPECT_STREQ(text, c.Expected) << c.Text << " to " << c.N;
  }

  // 22,050 Hz, N = 256: a step of 0.0861 kHz keeps two decimals; 43 columns are 0.499 s.
  EXPECT_EQ(CursorReadoutText(100, 1, 256, 22050, 300, 0), "8.61 kHz");
  EXPECT_EQ(CursorReadoutText(100, 1, 256, 22050, 343, 300), "8.61 kHz, 499 ms");
  EXPECT_EQ(CursorReadoutText(200, 2, 256, 22050, 257, 300), "8.61 kHz, 499 ms") << "rows are bins x Enlarge";
  // A span of a second or more in seconds: 100 columns of N / rate.
  EXPECT_EQ(CursorReadoutText(0, 1, 256, 22050, 400, 300), "0.00 kHz, 1.16 s");
}

TEST(DisplayDrag, BandLinesThresholdAndRows) {
  // The row under the mouse: the grab offset keeps the line where it was grabbed.
  EXPECT_EQ(DraggedRow(0, 128, 46, 46 + 128 + 1 - 40), 40);
  EXPECT_EQ(DraggedRow(2, 128, 46, 46 + 128 + 1 - 40 + 2), 40);

  const struct {
    int32_t Row, Other;
    int Enlarge;
    bool Lower;
    int32_t Bin;
  } lines[] = {
      {30, 40, 1, true, 30},    {200, 40, 1, true, 39},  // the lower line stops one bin below the upper
      {40, 40, 1, true, 39},    {-5, 40, 1, true, 0},    // not below the base line
      {51, 40, 2, true, 25},                             // Enlarge 2: two rows a bin
      {5, 10, 1, false, 11},    {500, 10, 1, false, 128},  // at most N / 2
      {300, 10, 2, false, 128},
  };
  for (const auto& c : lines) {
    const int32_t bin = c.Lower ? DragLowerBin(c.Row, c.Other, 256, c.Enlarge) : DragUpperBin(c.Row, c.Other, 256, c.Enlarge);
    EXPECT_EQ(bin, c.Bin) << (c.Lower ? "lower" : "upper") << " row " << c.Row << " x" << c.Enlarge;
  }
  EXPECT_EQ(BinFrequency(0, 250000, 256), 0);
  EXPECT_FLOAT_EQ(BinFrequency(25, 250000, 256), 24414.0625f);

  // 200 rows at range 100 %: two rows a percent, whole percent only.
  EXPECT_EQ(DragThresholdPercent(37, 200, EnergyScale(100)), 18);
  EXPECT_EQ(DragThresholdPercent(-10, 200, EnergyScale(100)), 0);
  EXPECT_EQ(DragThresholdPercent(200, 200, EnergyScale(100)), 100);
  EXPECT_EQ(DragThresholdPercent(100, 200, EnergyScale(10)), 5);
}

}  // namespace
