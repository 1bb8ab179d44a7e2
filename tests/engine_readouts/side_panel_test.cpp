/*
 * Checks the spectrum panel of a channel strip by single pixels and recorded texts. SpectrumPanel
 * lends its own average and peak arrays to the global entry of the test channel; a test then sets
 * bins and configuration, and Draw paints into the fixture's surface. Rows are found with BinY,
 * columns as offsets from ReadoutX, and a pixel still holding kSentinel counts as untouched.
 * Settings are global and outlive a draw, so the table-driven tests call SetUp again before each
 * case.
 */
#include <vector>

#include "engine/channel_state.h"
#include "engine/fft.h"
#include "engine/strip_readouts.h"
#include "readout_fixture.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

namespace {

class SpectrumPanel : public ReadoutFixture {
 protected:
  static constexpr int kBins = 32;  // FftLength 64
  void SetUp() override {
    ReadoutFixture::SetUp();
    gConfig.SpectrumDisplay = 1;
    average.assign(kBins, 0.0f);
    peak.assign(kBins, 0.0f);
    // The global entry keeps bare pointers into the two vectors, so resizing either one later
    // means storing its pointer again.
    SpectrumAverage& s = gSpectrumAverages[kChannel];
    s.Average = average.data();
    s.Peak = peak.data();
    s.Bins = kBins;
    s.Coefficient = 0.1f;
  }
  int Bottom() { return kStripY + gChannelStripHeight; }
  // Top row of bin b.
  int BinY(int b) { return Bottom() - b * gConfig.Enlarge + 1; }
  void Draw() { DrawChannelReadouts(0, kPosition, 0); }
  // Picks the labels by their exact x, one strip width to the right of the text area; other texts
  // of the same draw are dropped.
  std::vector<DrawnText> Labels() {
    std::vector<DrawnText> found;
    for (const DrawnText& t : sTexts)
      if (t.X == ReadoutX() + gChannelStripWidth) found.push_back(t);
    return found;
  }

  std::vector<float> average, peak;
};

struct LineCase {
  int FloatFft;
  int MeterMode;
  int Enlarge;
  float Average;
  int Length;  // pixels of the level line
};

TEST_F(SpectrumPanel, AveragedLevelLineOnTheMeterScale) {
  const LineCase cases[] = {
      {0, 0, 1, 4096.0f, 100},  // magnitude 4096 is full scale
      {1, 0, 1, 4096.0f, 77},   // float FFT magnitudes are ten times larger: -20 dB
      {0, 1, 1, 4096.0f, 96},   // rms meter: x 0.7071
      {0, 0, 2, 41.0f, 55},     // -40 dB over two rows per bin
      {0, 0, 1, 0.0f, 0},
  };
  for (const LineCase& c : cases) {
    // Zeroes all bins again, so that the level of the case before can't linger.
    SetUp();
    gConfig.FloatFft = c.FloatFft;
    gConfig.MeterMode = static_cast<uint8_t>(c.MeterMode);
    gConfig.Enlarge = static_cast<int16_t>(c.Enlarge);
    average[10] = c.Average;
    // With the held level equal to the average, the dot falls on the column right behind the line:
    // a length of 77 fills columns 0 to 76 and the dot takes column 77.
    peak[10] = c.Average;
    Draw();
    const int x0 = ReadoutX();
    for (int y = BinY(10); y < BinY(10) + c.Enlarge; ++y) {
      if (c.Length > 0) {
        // The leftmost column shows the grid colour even on a lit row, so the colour of the line
        // itself is read at its last column.
        EXPECT_EQ(At(x0, y), Px(READOUT_GRID_COLOUR)) << c.Average;
        EXPECT_EQ(At(x0 + c.Length - 1, y), Px(READOUT_TEXT_COLOUR)) << c.Average << " row " << y;
      }
      if (c.Length < 100) {  // the held level (= the average here) is the dot at the line's end
        EXPECT_EQ(At(x0 + c.Length, y), Px(READOUT_PEAK_HOLD_COLOUR)) << c.Average << " row " << y;
        EXPECT_EQ(At(x0 + c.Length + 1, y), Px(READOUT_UNLIT_COLOUR)) << c.Average << " row " << y;
      }
      // The panel is 100 columns wide. At full scale the dot would land on this column and must be
      // left out.
      EXPECT_EQ(At(x0 + 100, y), kSentinel);
    }
    // The neighbouring bins hold nothing: unlit from the left edge.
    EXPECT_EQ(At(x0 + 1, BinY(10) + c.Enlarge), Px(READOUT_UNLIT_COLOUR));
    // Column 1 is read instead of 0 because a held level of zero puts its dot on column 0, as the
    // case of length 0 shows. This is the lowest row of bin 11, directly above bin 10.
    EXPECT_EQ(At(x0 + 1, BinY(11) + c.Enlarge - 1), Px(READOUT_UNLIT_COLOUR));
  }
}

TEST_F(SpectrumPanel, PeakHoldDotGridDotsAndMonitorRows) {
  peak[5] = 41.0f;  // -40 dB: pixel 55
  gStripDisplayState[kChannel].GridLines[0] = 1;
  // This entry takes a surface row, not a bin number.
  gStripDisplayState[kChannel].GridLines[1] = static_cast<int16_t>(BinY(31));
  gMonitorSettings.Channel[kChannel].Mode = 4;
  gChannelStates[kChannel].MonitorCentreRow = 15;
  gChannelStates[kChannel].MonitorBandRows = 3;
  Draw();
  const int x0 = ReadoutX();
  EXPECT_EQ(At(x0 + 55, BinY(5)), Px(READOUT_PEAK_HOLD_COLOUR));
  EXPECT_EQ(At(x0 + 54, BinY(5)), Px(READOUT_UNLIT_COLOUR));
  EXPECT_EQ(At(x0 + 11, BinY(31)), Px(READOUT_GRID_COLOUR));
  EXPECT_EQ(At(x0 + 12, BinY(31)), Px(READOUT_UNLIT_COLOUR));
  // The centre row 15 and the rows 3 above and below it, counted upwards from Bottom() + 1.
  for (int row : {15, 18, 12}) {
    EXPECT_EQ(At(x0 + 20, Bottom() + 1 - row), Px(READOUT_MONITOR_COLOUR)) << row;
    EXPECT_EQ(At(x0 + 21, Bottom() + 1 - row), Px(READOUT_UNLIT_COLOUR)) << row;
  }
}

TEST_F(SpectrumPanel, ThresholdLineBetweenTheBandEdges) {
  gConfig.FreqRange[kChannel] = 1;
  gChannelStates[kChannel].TriggerThreshold = 1000;  // 10 % of full scale: pixel 77
  gChannelStates[kChannel].LowerBin = 4;
  gChannelStates[kChannel].UpperBin = 20;
  Draw();
  const int x = ReadoutX() + 77;
  const uint32_t pen = Px(READOUT_THRESHOLD_COLOUR);
  // The line includes both edge rows, 4 and 20; the rows just outside must not show the pen.
  for (int y = Bottom() + 1 - 20; y <= Bottom() + 1 - 4; ++y) EXPECT_EQ(At(x, y), pen) << y;
  EXPECT_NE(At(x, Bottom() - 20), pen);
  EXPECT_NE(At(x, Bottom() + 2 - 4), pen);
  for (int edge : {4, 20}) {
    // Each band edge has a tick reaching two pixels to either side; the row above it has none at
    // that column.
    EXPECT_EQ(At(x - 2, Bottom() + 1 - edge), pen) << edge;
    EXPECT_EQ(At(x + 2, Bottom() + 1 - edge), pen) << edge;
    EXPECT_NE(At(x - 2, Bottom() - edge), pen) << edge;
  }
}

struct LabelCase {
  int FreqRange;
  int Source;          // TriggerSource code
  float BandPeak;      // held value at bin 10 (inside the band 4 .. 20)
  float OutsidePeak;   // held value at bin 2
  int ExpectedBin;     // -1: no label
  const char* Text;
  uint32_t Pointer;
};

TEST_F(SpectrumPanel, PeakLabelAboveTwentyFiveSeventyNinthsOfTheThreshold) {
  // Threshold 1000 level units = 409.6 in magnitudes; 25/79 of it is 129.6.
  const LabelCase cases[] = {
      {1, 0, 130.0f, 0.0f, 10, "-30.0 dB 7.5 kHz", READOUT_TEXT_COLOUR},
      {1, 0, 129.0f, 0.0f, -1, "", 0},
      {1, 0, 500.0f, 2000.0f, 10, "-18.3 dB 7.5 kHz", READOUT_OVERLOAD_COLOUR},  // bin 2 lies outside
      {1, 10, 130.0f, 2000.0f, 2, "-6.2 dB 1.5 kHz", READOUT_OVERLOAD_COLOUR},  // source index 9: whole spectrum
      {0, 0, 1.0f, 0.0f, 10, "-72.2 dB 7.5 kHz", READOUT_TEXT_COLOUR},   // no band: any peak
      {0, 0, 0.0f, 0.0f, -1, "", 0},
  };
  for (const LabelCase& c : cases) {
    SetUp();
    gConfig.FreqRange[kChannel] = c.FreqRange;
    gConfig.TriggerSource[kChannel] = static_cast<uint8_t>(c.Source);
    gChannelStates[kChannel].TriggerThreshold = 1000;
    gChannelStates[kChannel].LowerBin = 4;
    gChannelStates[kChannel].UpperBin = 20;
    peak[10] = c.BandPeak;
    peak[2] = c.OutsidePeak;
    Draw();
    auto labels = Labels();
    if (c.ExpectedBin < 0) {
      EXPECT_TRUE(labels.empty()) << c.BandPeak;
      continue;
    }
    ASSERT_EQ(labels.size(), 1u) << c.BandPeak;
    EXPECT_EQ(labels[0].Text, c.Text);
    EXPECT_EQ(labels[0].Y, BinY(c.ExpectedBin) - 13);
    // The pointer changes colour by the threshold itself, not by the lower label limit: 130 earns
    // a label but lies below 409.6 and keeps the text colour, while 500 and 2000 lie above it.
    EXPECT_EQ(At(ReadoutX() + gChannelStripWidth + 2, BinY(c.ExpectedBin)), Px(c.Pointer)) << c.Text;
  }
}

TEST_F(SpectrumPanel, OnlyInSpectrogramModeWithThePanelOn) {
  average[10] = 4096.0f;
  // The draws that must paint nothing come first, since the surface isn't cleared in between. The
  // last draw then proves that this pixel does belong to the panel.
  for (int mode : {DISPLAY_WAVEFORM, DISPLAY_ENERGY}) {
    gConfig.Display = static_cast<uint8_t>(mode);
    Draw();
    EXPECT_EQ(At(ReadoutX() + 5, BinY(10)), kSentinel) << mode;
  }
  gConfig.Display = DISPLAY_SPECTROGRAM;
  gConfig.SpectrumDisplay = 0;
  Draw();
  EXPECT_EQ(At(ReadoutX() + 5, BinY(10)), kSentinel);
  gConfig.SpectrumDisplay = 1;
  Draw();
  EXPECT_EQ(At(ReadoutX() + 5, BinY(10)), Px(READOUT_TEXT_COLOUR));
}

}  // namespace
