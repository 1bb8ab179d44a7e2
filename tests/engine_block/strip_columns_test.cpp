#include "engine/strip_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/display_surface.h"
#include "engine/fft.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"
#include "tests/engine_block/block_fixture.h"

namespace {

constexpr uint32_t UNTOUCHED = 0x5a5a5a5au;
constexpr int GUARD = 4096;  // pixels before and after the surface that no write may reach

// A small surface with guard zones, a 16-colour palette whose entry i is 0x020000i0 | i, a
// contrast table of one index per 100 magnitude units, and one spectrogram strip per channel.
class StripColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&gConfig, 0, sizeof gConfig);
    std::memset(gChannelStates, 0, sizeof gChannelStates);
    std::memset(gDeviceStates, 0, sizeof gDeviceStates);
    std::memset(gStripDisplayState, 0, sizeof gStripDisplayState);
    std::memset(gSpectrum, 0, sizeof gSpectrum);
    std::memset(&gMonitorSettings, 0, sizeof gMonitorSettings);
    gDisplayFrozen = 0;
    gGridEnabled = 0;
    gRmsEnabled = 0;
    MakeSurface(300, 200);
    for (int i = 0; i < 16; ++i) palette[i] = 0x02000000u | (static_cast<uint32_t>(i) << 4) | 4u;
    contrast.assign(65536, 15);
    for (int m = 0; m < 1600; ++m) contrast[m] = static_cast<uint8_t>(m / 100);
    gPaletteTable = palette;
    gContrastTable = contrast.data();
    gStripTitleHeight = 16;
    gStripLeft = 28;
    gStripGap = 200;
    gStripTextX = 0;
    gStripRows = 0;
    gCurrentStripRow = 0;
    gChannelStripHeight = 32;
    gWaveformScale = 1.0f;
    gAmplitudeScale = 0.0001f;
    gConfig.Display = DISPLAY_SPECTROGRAM;
    gConfig.Enlarge = 1;
    gConfig.FftLength = 256;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gChannelStates[c].StripX = 0;
      gChannelStates[c].StripY = 20 + 52 * (c % 3);
      gChannelStates[c].DeviceIndex = 0;
    }
    for (int d = 0; d < DEVICE_STATE_COUNT; ++d) {
      gDeviceStates[d].DisplayX = gStripLeft + 10;
      gDeviceStates[d].ChannelCount = 2;
      gDeviceStates[d].BytesPerSample = 2;
    }
  }
  void TearDown() override {
    gDisplayBits = nullptr;
    gDisplayWidth = gDisplayHeight = 0;
    gPaletteTable = nullptr;
    gContrastTable = nullptr;
    gStripRows = 0;
    gCurrentStripRow = 0;
    gGridEnabled = 0;
    std::memset(&gMonitorSettings, 0, sizeof gMonitorSettings);
    std::memset(gStripDisplayState, 0, sizeof gStripDisplayState);
  }

  void MakeSurface(int width, int height) {
    memory.assign(static_cast<size_t>(width) * height + 2 * GUARD, UNTOUCHED);
    gDisplayWidth = width;
    gDisplayHeight = height;
    gDisplayBits = reinterpret_cast<uint8_t*>(memory.data() + GUARD + static_cast<size_t>(width) * height);
  }
  int CountChanged() const {
    int n = 0;
    for (uint32_t p : memory) n += p != UNTOUCHED;
    return n;
  }
  bool GuardsIntact() const {
    for (int i = 0; i < GUARD; ++i)
      if (memory[i] != UNTOUCHED || memory[memory.size() - 1 - i] != UNTOUCHED) return false;
    return true;
  }
  ChannelStep Step(int channel, uint8_t device = 0) {
    ChannelStep s{};
    s.Device = device;
    s.Channel = channel;
    s.StepBytes = 64 * 2 * 2;
    return s;
  }
  int X(int channel, uint8_t device = 0) { return gDeviceStates[device].DisplayX + gChannelStates[channel].StripX; }
  int Top(int channel) { return gChannelStates[channel].StripY; }

  std::vector<uint32_t> memory;
  uint32_t palette[16];
  std::vector<uint8_t> contrast;
};

int CountPixelsOf(const std::vector<uint32_t>& pixels, uint32_t pixel) {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), pixel));
}

// Bin b of the spectrogram holds E rows from the bottom up, after E - 1 rows of palette 0; the
// top E rows are palette 0 again. Rows are counted from the bottom pixel inside the frame.
uint32_t ExpectedSpectrogramPixel(int k, int E, int H, const uint32_t* palette, const uint8_t* contrast) {
  if (k < E - 1) return palette[0];
  const int b = 2 + (k - (E - 1)) / E;
  if (b >= H / E) return palette[0];
  return palette[contrast[gSpectrum[b]]];
}

TEST_F(StripColumns, SpectrogramColumnShowsOneStrongBinInExactlyItsRows) {
  struct Case {
    const char* Name;
    int Channel, Enlarge, Height, Bin, StripX, DisplayX;
    int16_t Magnitude;
  };
  const Case cases[] = {
      {"E 1, lowest bin shown", 0, 1, 32, 2, 0, 40, 1234},
      {"E 1, top bin shown", 3, 1, 32, 31, 90, 60, 1550},
      {"E 2, channel 6", 5, 2, 32, 7, 20, 29, 640},
      {"E 3, second column", 7, 3, 45, 10, 60, 80, 30000},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gConfig.Enlarge = static_cast<int16_t>(t.Enlarge);
    gChannelStripHeight = t.Height;
    gChannelStates[t.Channel].StripX = t.StripX;
    gDeviceStates[0].DisplayX = t.DisplayX;
    gSpectrum[t.Bin] = t.Magnitude;
    gSpectrum[t.Height / t.Enlarge] = 32000;  // beyond the strip: never shown
    DrawSpectrogramColumn(Step(t.Channel));
    const int x = X(t.Channel);
    const int top = Top(t.Channel), bottom = top + t.Height;
    int coloured = 0;
    for (int y = top + 1; y < bottom; ++y) {
      const uint32_t want = ExpectedSpectrogramPixel(bottom - 1 - y, t.Enlarge, t.Height, palette, contrast.data());
      EXPECT_EQ(ReadDisplayPixel(x, y), want) << "y " << y;
      coloured += want != palette[0];
    }
    EXPECT_EQ(coloured, t.Enlarge) << "the strong bin covers E rows";
    // E = 1: bin b at y = bottom + 1 - b.
    if (t.Enlarge == 1) EXPECT_EQ(ReadDisplayPixel(x, bottom + 1 - t.Bin), palette[contrast[t.Magnitude]]);
    EXPECT_EQ(ReadDisplayPixel(x, top), UNTOUCHED) << "the frame stays";
    EXPECT_EQ(ReadDisplayPixel(x, bottom), UNTOUCHED) << "the frame stays";
    EXPECT_EQ(CountChanged(), t.Height - 1) << "one column inside the frame, nothing else";
  }
}

// E = 1: no palette-0 row at the bottom, one at the top; E = 2: one at the bottom, two at the
// top. Every bin is lit, so the palette-0 rows are exactly the background ones.
TEST_F(StripColumns, PaletteZeroRowsAtBottomAndTopFollowEnlarge) {
  struct Case {
    int Enlarge, Bottom, Top;
  };
  for (const Case& t : {Case{1, 0, 1}, Case{2, 1, 2}, Case{4, 3, 4}}) {
    SCOPED_TRACE(t.Enlarge);
    SetUp();
    gConfig.Enlarge = static_cast<int16_t>(t.Enlarge);
    for (int b = 0; b < 64; ++b) gSpectrum[b] = 900;
    DrawSpectrogramColumn(Step(1));
    const int x = X(1), top = Top(1), bottom = top + gChannelStripHeight;
    int bottomRows = 0, topRows = 0;
    for (int y = bottom - 1; y > top && ReadDisplayPixel(x, y) == palette[0]; --y) ++bottomRows;
    for (int y = top + 1; y < bottom && ReadDisplayPixel(x, y) == palette[0]; ++y) ++topRows;
    EXPECT_EQ(bottomRows, t.Bottom);
    EXPECT_EQ(topRows, t.Top);
  }
}

TEST_F(StripColumns, OverloadMarkPaintsThreeColumnsRedInsideTheStrip) {
  struct Case {
    const char* Name;
    int Enlarge, DisplayX;
    bool Marked;
  };
  const Case cases[] = {
      {"inside, E 1", 1, 60, true},
      {"inside, E 2", 2, 100, true},
      {"at the left edge", 1, 29, false},
      {"one right of the left edge + 1", 1, 30, true},
      {"at the wrap column", 1, 28 + 200, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gConfig.Enlarge = static_cast<int16_t>(t.Enlarge);
    gDeviceStates[0].DisplayX = t.DisplayX;
    ChannelStep s = Step(2);
    s.Overloaded = 1;
    DrawSpectrogramColumn(s);
    const int x = X(2), top = Top(2);
    for (int dx = -1; dx <= 1; ++dx)
      for (int y = top + 1; y <= top + 5 * t.Enlarge; ++y)
        if (t.Marked) EXPECT_EQ(ReadDisplayPixel(x + dx, y), OVERLOAD_MARK_PIXEL) << dx << ", " << y;
    EXPECT_NE(ReadDisplayPixel(x, top + 5 * t.Enlarge + 1), OVERLOAD_MARK_PIXEL);
    EXPECT_EQ(ReadDisplayPixel(x - 2, top + 1), UNTOUCHED);
    if (!t.Marked) EXPECT_NE(ReadDisplayPixel(x, top + 1), OVERLOAD_MARK_PIXEL);
  }
}

// A strip that does not fit, a column outside the surface, no surface, no tables: nothing is
// written outside the surface (the guards and the sanitizers watch), and a strip that does not
// fit gets nothing at all.
TEST_F(StripColumns, NothingIsWrittenOutsideTheSurface) {
  struct Case {
    const char* Name;
    int StripX, StripY, DisplayX;
    bool Surface, Tables;
    int Changed;  // -1: some, but inside
  };
  const Case cases[] = {
      {"strip ends below the surface", 0, 200 - 16 - 4 - 32, 40, true, true, 0},
      {"strip starts above the surface", 0, -5, 40, true, true, 0},
      {"strip wider than the surface", 120, 20, 40, true, true, 0},
      {"column right of the surface", 0, 20, 400, true, true, 0},
      {"column left of the surface", -60, 20, 40, true, true, 0},
      {"no surface", 0, 20, 40, false, true, 0},
      {"no tables: only the marks", 0, 20, 40, true, false, -1},
      {"last column inside", 50, 20, 249, true, true, 31},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    if (!t.Surface) gDisplayBits = nullptr;
    if (!t.Tables) gPaletteTable = nullptr;
    gChannelStates[4].StripX = t.StripX;
    gChannelStates[4].StripY = t.StripY;
    gDeviceStates[0].DisplayX = t.DisplayX;
    gConfig.FreqRange[4] = 1;
    gChannelStates[4].LowerBin = 3;
    gChannelStates[4].UpperBin = 20;
    ChannelStep s = Step(4);
    s.Overloaded = 1;
    s.WhistleRan = 1;
    s.PeakBin = 5;
    s.MarkedEventAge = 1;
    for (int mode : {DISPLAY_SPECTROGRAM, DISPLAY_ENERGY, DISPLAY_WAVEFORM}) {
      gConfig.Display = static_cast<uint8_t>(mode);
      DrawSpectrogramColumn(s);
      DrawLevelColumn(s);
      gGridEnabled = 1;
      DrawGridMarks(s);
      if (t.Changed >= 0 && mode == DISPLAY_SPECTROGRAM && t.Changed > 0) {
        EXPECT_GE(CountChanged(), t.Changed);
      } else if (t.Changed == 0) {
        EXPECT_EQ(CountChanged(), 0) << "mode " << mode;
      }
    }
    EXPECT_TRUE(GuardsIntact());
    if (t.Changed == -1) EXPECT_GT(CountChanged(), 0);
  }
}

// Energy: a black line over the strip, then from the bottom the level's height in the pen of
// overload, above or below the threshold; the threshold and entropy ticks as dots.
TEST_F(StripColumns, EnergyColumnHeightPenAndTicks) {
  struct Case {
    const char* Name;
    int32_t Level, Threshold;
    bool Overloaded;
    int Height;  // pixels of the trace
    uint32_t Pen;
  };
  // H 32, scale 1 / 8192: 256 level units are one pixel; the threshold tick sits at row 20.
  const Case cases[] = {
      {"below the threshold", 2560, 5120, false, 10, TRACE_BELOW_COLOUR},
      {"above the threshold", 6000, 5120, false, 23, TRACE_ABOVE_COLOUR},
      {"overloaded", 2560, 5120, true, 10, TRACE_OVERLOAD_COLOUR},
      {"beyond the strip", 90000, 5120, false, 31, TRACE_ABOVE_COLOUR},
      {"silence", 0, 5120, false, 0, TRACE_BELOW_COLOUR},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gConfig.Display = DISPLAY_ENERGY;
    gAmplitudeScale = 1.0f / 8192;
    gChannelStates[6].TriggerThreshold = t.Threshold;
    ChannelStep s = Step(6);
    s.Level = t.Level;
    s.Overloaded = t.Overloaded;
    DrawLevelColumn(s);
    const int x = X(6), top = Top(6), bottom = top + 32;
    const int tickY = bottom + 1 - 20;
    for (int y = top + 1; y < bottom; ++y) {
      if (y == tickY) continue;
      const uint32_t want = y >= bottom - t.Height ? PixelFromColour(t.Pen) : 0u;
      EXPECT_EQ(ReadDisplayPixel(x, y), want) << "y " << y;
    }
    EXPECT_EQ(ReadDisplayPixel(x, tickY), PixelFromColour(BAND_EDGE_COLOUR));
    EXPECT_EQ(gChannelStates[6].ThresholdTick, 20);
    EXPECT_EQ(ReadDisplayPixel(x, top), UNTOUCHED);
    EXPECT_EQ(ReadDisplayPixel(x + 1, bottom - 1), UNTOUCHED);
  }
}

TEST_F(StripColumns, EnergyEntropyTicksAndMarkerDots) {
  struct Case {
    const char* Name;
    int32_t RejectWind, EntropyEnable, WtLevel, Level;
    bool Ratio;
  };
  const Case cases[] = {
      {"entropy criterion, level above", 0, 1, 1, 9000, true},
      {"entropy criterion, level below, level criterion on", 0, 1, 1, 100, false},
      {"entropy criterion, level below, level criterion off", 0, 1, 0, 100, true},
      {"wind rejection uses its own limit", 1, 0, 1, 9000, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gConfig.Display = DISPLAY_ENERGY;
    gConfig.RejectWind[1] = t.RejectWind;
    gConfig.EntropyEnable[1] = t.EntropyEnable;
    gConfig.WtLevel[1] = t.WtLevel;
    gConfig.EntropyLimit[1] = 0.5f;
    gConfig.RwEntropy[1] = 0.75f;
    gConfig.WlzhFlags[2] = SHOW_MARKER_DOTS;
    gDeviceStates[1].ConfigSlot = 2;
    gChannelStates[1].TriggerThreshold = 5000;
    gAmplitudeScale = 0.00001f;  // keeps the trace below the ticks
    ChannelStep s = Step(1, 1);
    s.Level = t.Level;
    s.EntropyRatio = 0.25f;
    s.AnyMark = 1;
    DrawLevelColumn(s);
    const int x = X(1, 1), top = Top(1), bottom = top + 32;
    const int limitRow = t.RejectWind ? 24 : 16;
    EXPECT_EQ(gChannelStates[1].EntropyTick, limitRow);
    EXPECT_EQ(ReadDisplayPixel(x, bottom + 1 - limitRow), PixelFromColour(MONITOR_BAND_COLOUR));
    EXPECT_EQ(ReadDisplayPixel(x, bottom + 1 - 8) == PixelFromColour(ENTROPY_RATIO_COLOUR), t.Ratio);
    EXPECT_EQ(ReadDisplayPixel(x, top + 3), PixelFromColour(TRACE_MARKER_COLOUR));
    EXPECT_EQ(ReadDisplayPixel(x, top + 1), PixelFromColour(TRACE_MARKER_COLOUR));
  }
}

// Waveform: from centre - max to centre - min in the pen; the RMS line up from the centre;
// threshold ticks above and below the centre.
TEST_F(StripColumns, WaveformColumnSpanRmsAndTicks) {
  struct Case {
    const char* Name;
    int16_t Min, Max, Rms;
    int32_t RmsFlag, FreqRange, Level;
    bool RmsLine;
    int Upper, Lower;  // rows of the trace: centre - Upper .. centre + Lower
    uint32_t Pen;
  };
  // H 64, scale 1: 1024 units are one pixel.
  const Case cases[] = {
      {"symmetric", -8192, 8192, 0, 0, 0, 0, false, 8, 8, TRACE_BELOW_COLOUR},
      {"one-sided, above", 0, 20480, 0, 0, 0, 9000, false, 20, 0, TRACE_ABOVE_COLOUR},
      {"above, band on: below pen", 0, 20480, 0, 0, 1, 9000, false, 20, 0, TRACE_BELOW_COLOUR},
      {"limited to half the strip", -32768, 32767, 0, 0, 0, 0, false, 31, 31, TRACE_BELOW_COLOUR},
      {"rms line", -2048, 2048, 12288, 0, 0, 0, true, 2, 2, TRACE_BELOW_COLOUR},
      {"rms criterion: no tick below the centre", -8192, 8192, 0, 1, 0, 0, false, 8, 8, TRACE_BELOW_COLOUR},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gConfig.Display = DISPLAY_WAVEFORM;
    gChannelStripHeight = 64;
    gChannelStates[3].StripY = 30;
    gChannelStates[3].TriggerThreshold = 5000;  // tick: 5000 x 0.0001 x 32 = 16 pixels
    gConfig.Rms[3] = t.RmsFlag;
    gConfig.FreqRange[3] = t.FreqRange;
    gRmsEnabled = t.RmsLine;
    ChannelStep s = Step(3);
    s.FrameMin = t.Min;
    s.FrameMax = t.Max;
    s.FrameRms = t.Rms;
    s.Level = t.Level;
    DrawLevelColumn(s);
    const int x = X(3), top = 30, centre = top + 32;
    for (int y = top + 1; y < top + 64; ++y) {
      uint32_t want = 0;
      if (y >= centre - t.Upper && y <= centre + t.Lower) want = PixelFromColour(t.Pen);
      if (t.RmsLine && y <= centre && y > centre - 12) want = PixelFromColour(TRACE_RMS_COLOUR);
      if (!t.FreqRange && (y == centre - 16 || (y == centre + 16 && !t.RmsFlag)))
        want = PixelFromColour(BAND_EDGE_COLOUR);
      EXPECT_EQ(ReadDisplayPixel(x, y), want) << "y " << y;
    }
  }
}

TEST_F(StripColumns, FrozenDisplayDrawsNoColumn) {
  gDisplayFrozen = 1;
  gGridEnabled = 1;
  gStripDisplayState[0].TimeGridSpacing = 1;
  gStripDisplayState[0].GridStepCounter = 6;
  gSpectrum[5] = 1000;
  ChannelStep s = Step(0);
  s.Overloaded = 1;
  s.Level = 9000;
  for (int mode : {DISPLAY_SPECTROGRAM, DISPLAY_ENERGY, DISPLAY_WAVEFORM}) {
    gConfig.Display = static_cast<uint8_t>(mode);
    DrawSpectrogramColumn(s);
    DrawLevelColumn(s);
    DrawGridMarks(s);
  }
  EXPECT_EQ(CountChanged(), 0);
  EXPECT_EQ(gStripDisplayState[0].TimeGridPosition, 0);
}

TEST_F(StripColumns, SpectrogramDotsBandEdgesMonitorAndMarkers) {
  struct Case {
    const char* Name;
    int DisplayX;
    int32_t FreqRange, Lower, Upper;
    uint8_t MonitorMode;
    int32_t Centre, Band;
    uint16_t Flags;
    int32_t AnyMark;
  };
  const Case cases[] = {
      {"band edges", 40, 1, 4, 20, 0, 0, 0, 0, 0},
      {"lower edge 0 drawn at row 1, upper beyond the strip", 40, 1, 0, 32, 0, 0, 0, 0, 0},
      {"heterodyne monitor, odd column", 41, 0, 0, 0, 4, 12, 5, 0, 0},
      {"heterodyne monitor, even column, band edges beyond", 42, 0, 0, 0, 4, 12, 20, 0, 0},
      {"other monitor mode", 41, 0, 0, 0, 3, 12, 5, 0, 0},
      {"markers shown", 40, 0, 0, 0, 0, 0, 0, SHOW_MARKER_DOTS, 1},
      {"markers not shown for the slot", 40, 0, 0, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gDeviceStates[0].DisplayX = t.DisplayX;
    gDeviceStates[0].ConfigSlot = 1;
    gConfig.WlzhFlags[1] = t.Flags;
    gConfig.FreqRange[2] = t.FreqRange;
    gChannelStates[2].LowerBin = t.Lower;
    gChannelStates[2].UpperBin = t.Upper;
    gMonitorSettings.Channel[2].Mode = t.MonitorMode;
    gChannelStates[2].MonitorCentreRow = t.Centre;
    gChannelStates[2].MonitorBandRows = t.Band;
    ChannelStep s = Step(2);
    s.AnyMark = t.AnyMark;
    DrawSpectrogramColumn(s);
    const int x = X(2), top = Top(2), bottom = top + 32;
    auto at = [&](int row) { return ReadDisplayPixel(x, bottom + 1 - row); };
    const uint32_t edge = PixelFromColour(BAND_EDGE_COLOUR), monitor = PixelFromColour(MONITOR_BAND_COLOUR);
    int edges = 0, monitors = 0, markers = 0;
    for (int y = top; y <= bottom; ++y) {
      edges += ReadDisplayPixel(x, y) == edge;
      monitors += ReadDisplayPixel(x, y) == monitor;
      markers += ReadDisplayPixel(x, y) == PixelFromColour(SPECTRUM_MARKER_COLOUR);
    }
    if (t.FreqRange) {
      EXPECT_EQ(at(std::max(1, t.Lower)), edge);
      EXPECT_EQ(edges, t.Upper < 32 ? 2 : 1);
    } else {
      EXPECT_EQ(edges, 0);
    }
    if (t.MonitorMode == 4) {
      EXPECT_EQ(at(t.Centre) == monitor, (t.DisplayX & 1) != 0);
      const int sides = (t.Centre + t.Band < 32) + (t.Centre - t.Band > 0);
      EXPECT_EQ(monitors, sides + (t.DisplayX & 1));
      if (t.Centre + t.Band < 32) EXPECT_EQ(at(t.Centre + t.Band), monitor);
    } else {
      EXPECT_EQ(monitors, 0);
    }
    EXPECT_EQ(markers, t.Flags && t.AnyMark ? 2 : 0);
    if (markers) {
      EXPECT_EQ(ReadDisplayPixel(x, top + 7), PixelFromColour(SPECTRUM_MARKER_COLOUR));
      EXPECT_EQ(ReadDisplayPixel(x, top + 2), PixelFromColour(SPECTRUM_MARKER_COLOUR));
    }
  }
}

TEST_F(StripColumns, WhistlePeakDot) {
  struct Case {
    int Enlarge, Peak;
    int32_t Ran;
    int Row;  // 0: no dot
  };
  for (const Case& t : {Case{1, 9, 1, 9}, Case{2, 9, 1, 18}, Case{1, 1, 1, 0}, Case{1, 32, 1, 0}, Case{1, 9, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "E " << t.Enlarge << " peak " << t.Peak << " ran " << t.Ran);
    SetUp();
    gConfig.Enlarge = static_cast<int16_t>(t.Enlarge);
    ChannelStep s = Step(5);
    s.WhistleRan = t.Ran;
    s.PeakBin = t.Peak;
    DrawLevelColumn(s);
    const int bottom = Top(5) + 32;
    EXPECT_EQ(CountChanged(), t.Row ? 1 : 0);
    if (t.Row) EXPECT_EQ(ReadDisplayPixel(X(5), bottom + 1 - t.Row), PixelFromColour(WHISTLE_PEAK_COLOUR));
  }
}

// The bracket: up from top + 7 to top + 5 at the start column, along to the end column and
// down to top + 2. A start before the last wrap draws its first part at the end of the previous
// row band (the same strip without row bands) and the rest from the left edge.
TEST_F(StripColumns, WhistleEventBracketAndItsWrap) {
  struct Case {
    const char* Name;
    int DisplayX, Age, Hold, Rows, Row;
    int PrevStart, PrevEnd;  // columns of the part before the wrap (0: none)
    int Start, End;          // columns in the current band (0: none)
  };
  const int L = 28 + 200;  // last column of a band
  const Case cases[] = {
      {"no wrap", 120, 50, 10, 0, 0, 0, 0, 70, 110},
      {"wrapped, one band", 40, 30, 5, 0, 0, L - 18, L, 29, 35},
      {"wrapped into the previous row band", 40, 30, 5, 3, 1, L - 18, L, 29, 35},
      {"wrapped from the last row band", 40, 30, 5, 3, 0, L - 18, L, 29, 35},
      {"ended before the wrap", 35, 30, 20, 3, 2, L - 23, L - 13, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gChannelStates[0].StripY = 30;
    gChannelStates[0].WtHoldSteps = t.Hold;
    gStripRows = t.Rows;
    gCurrentStripRow = t.Row;
    gDeviceStates[0].DisplayX = t.DisplayX;
    ChannelStep s = Step(0);
    s.MarkedEventAge = t.Age;
    DrawLevelColumn(s);
    const uint32_t pen = PixelFromColour(TRACE_OVERLOAD_COLOUR);
    const int band = 36;
    const int top = 30 + (t.Rows ? band * t.Row : 0);
    const int prevTop = 30 + (t.Rows ? band * ((t.Row + t.Rows - 1) % t.Rows) : 0);
    auto startEdge = [&](int x, int y) {
      EXPECT_EQ(ReadDisplayPixel(x, y + 7), pen);
      EXPECT_EQ(ReadDisplayPixel(x, y + 6), pen);
      return 2;
    };
    auto endEdge = [&](int x, int y) {
      for (int dy : {5, 4, 3}) EXPECT_EQ(ReadDisplayPixel(x, y + dy), pen) << "end edge " << dy;
      EXPECT_EQ(ReadDisplayPixel(x, y + 2), UNTOUCHED) << "a pen line leaves its end out";
      return 3;
    };
    auto along = [&](int from, int to, int y) {
      for (int x = from; x < to; ++x) EXPECT_EQ(ReadDisplayPixel(x, y + 5), pen) << x;
      return to - from;
    };
    int expected = 0;
    if (t.PrevStart) {
      expected += startEdge(t.PrevStart, prevTop);
      // Split: the band's last column is part of the line; else the bracket ends there.
      expected += t.Start ? along(t.PrevStart, t.PrevEnd + 1, prevTop) : along(t.PrevStart, t.PrevEnd, prevTop);
      if (!t.Start) expected += endEdge(t.PrevEnd, prevTop);
    }
    if (t.Start) {
      if (!t.PrevStart) expected += startEdge(t.Start, top);
      expected += along(t.Start, t.End, top);
      expected += endEdge(t.End, top);
    }
    EXPECT_EQ(CountChanged(), expected);
  }
}

// The column goes back to the left edge after the strip's last column; with row bands it moves
// to the next band, the first band being shorter by the spectrum panel.
TEST_F(StripColumns, ColumnWrapsAtTheStripEnd) {
  struct Case {
    const char* Name;
    int TextX, Rows, Row, DisplayX;
    int WantX, WantRow;
  };
  const Case cases[] = {
      {"before the end", 0, 0, 0, 228, 228, 0},
      {"past the end", 0, 0, 0, 229, 29, 0},
      {"spectrum panel: first band shorter", 110, 3, 0, 119, 29, 1},
      {"spectrum panel: later bands full", 110, 3, 1, 200, 200, 1},
      {"last band back to the first", 110, 3, 2, 229, 29, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    gStripTextX = t.TextX;
    gStripRows = t.Rows;
    gCurrentStripRow = t.Row;
    gDeviceStates[2].DisplayX = t.DisplayX;
    WrapDisplayColumn(2);
    EXPECT_EQ(gDeviceStates[2].DisplayX, t.WantX);
    EXPECT_EQ(gCurrentStripRow, t.WantRow);
  }
}

// Time grid: the step's samples per channel add up; past the spacing a dotted line every six
// pixels. Frequency grid: every seventh column, the channel's grid rows.
TEST_F(StripColumns, GridLinesAndRows) {
  gConfig.Display = DISPLAY_ENERGY;
  gGridEnabled = 1;
  StripDisplayChannel& grid = gStripDisplayState[7];
  grid.TimeGridSpacing = 150;  // a step is 64 samples per channel
  grid.GridLines[0] = 2;
  grid.GridLines[1] = static_cast<int16_t>(Top(7) + 10);
  grid.GridLines[2] = static_cast<int16_t>(Top(7) + 20);
  int lines = 0, rows = 0;
  for (int column = 0; column < 14; ++column) {
    gDeviceStates[0].DisplayX = 40 + column;
    DrawGridMarks(Step(7));
    const int x = X(7);
    const uint32_t dot = PixelFromColour(BAND_EDGE_COLOUR);
    if (ReadDisplayPixel(x, Top(7) + 1) == dot) {
      ++lines;
      EXPECT_EQ(ReadDisplayPixel(x, Top(7) + 7), dot);
      EXPECT_EQ(ReadDisplayPixel(x, Top(7) + 2), UNTOUCHED);
      EXPECT_TRUE(column == 2 || column == 4 || column == 7 || column == 9 || column == 11) << column;
    }
    if (ReadDisplayPixel(x, Top(7) + 10) == dot) {
      ++rows;
      EXPECT_EQ(ReadDisplayPixel(x, Top(7) + 20), dot);
      EXPECT_TRUE(column == 6 || column == 13) << column;
    }
  }
  EXPECT_EQ(lines, 5);  // 14 x 64 = 896 samples: past 150 at 192, 320, 512, 640, 768
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(grid.TimeGridPosition, 896 - 5 * 150);
}

// Block processing gathers the spectrogram columns in tiles whose rows reach the surface over
// the next columns. The same columns and marks drawn column by column straight into the
// surface and through the tiles (blocks of 37 steps, wraps onto row bands) give the same
// picture: overload marks and whistle brackets reach back onto columns whose tile is being
// written, the grid and dots fall into the newest column.
TEST_F(StripColumns, TiledColumnsDrawTheStraightPicture) {
  struct Case {
    const char* Name;
    int Height, Enlarge, Width, Rows, TextX;
    bool LineRows;  // rows start on 64-byte lines
  };
  const Case cases[] = {
      {"9 rows, enlarge 1, rows of whole lines", 9, 1, 256, 0, 0, true},
      {"17 rows, enlarge 1, two row bands", 17, 1, 256, 2, 0, true},
      {"40 rows, enlarge 2, rows of whole lines", 40, 2, 256, 0, 0, true},
      {"64 rows, enlarge 1, rows across lines", 64, 1, 250, 0, 0, false},
      {"33 rows, enlarge 3, three row bands, rows across lines", 33, 3, 262, 3, 40, false},
  };
  constexpr int kChannels = 3;
  constexpr int kColumns = 420;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    const int band = t.Height + 4;
    const int spacing = (t.Rows ? t.Rows : 1) * band + 30;
    const int height = 20 + kChannels * spacing;
    std::vector<uint32_t> pixels(static_cast<size_t>(t.Width) * height + 16);
    uint32_t* end = pixels.data() + pixels.size();
    if (t.LineRows) end -= (reinterpret_cast<uintptr_t>(end) & 63) / 4;
    auto draw = [&](bool tiled) {
      SetUp();
      std::fill(pixels.begin(), pixels.end(), UNTOUCHED);
      gDisplayWidth = t.Width;
      gDisplayHeight = height;
      gDisplayBits = reinterpret_cast<uint8_t*>(end);
      gConfig.Enlarge = static_cast<int16_t>(t.Enlarge);
      gChannelStripHeight = t.Height;
      gStripGap = t.Width - 28 - 20;
      gStripRows = t.Rows;
      gStripTextX = t.TextX;
      gGridEnabled = 1;
      for (int c = 0; c < kChannels; ++c) {
        ChannelState& cs = gChannelStates[c];
        cs.StripY = 10 + c * spacing;
        cs.LowerBin = 3 * t.Enlarge;
        cs.UpperBin = t.Height - 5;
        cs.MonitorCentreRow = t.Height / 2;
        cs.MonitorBandRows = 3;
        cs.WtHoldSteps = 2;
        gConfig.FreqRange[c] = 1;
        gMonitorSettings.Channel[c].Mode = c == 1 ? 4 : 0;
        gStripDisplayState[c].TimeGridSpacing = 64 * 9 + 10;
        gStripDisplayState[c].GridLines[0] = 2;
        gStripDisplayState[c].GridLines[1] = static_cast<int16_t>(cs.StripY + 3);
        gStripDisplayState[c].GridLines[2] = static_cast<int16_t>(cs.StripY + t.Height - 2);
      }
      gDeviceStates[0].DisplayX = gStripLeft + 1;
      uint32_t seed = 12345;
      if (tiled) BeginColumnTiles();
      for (int column = 0; column < kColumns; ++column) {
        if (tiled && column % 37 == 36) {
          EndColumnTiles();
          BeginColumnTiles();
        }
        for (int c = 0; c < kChannels; ++c) {
          for (int b = 0; b < 128; ++b) {
            seed = seed * 1664525u + 1013904223u;
            gSpectrum[b] = static_cast<int16_t>((seed >> 16) % 1700);
          }
          ChannelStep s = Step(c);
          s.Overloaded = (column + 5 * c) % 11 == 0;
          DrawSpectrogramColumn(s);
          s.WhistleRan = 1;
          s.PeakBin = 2 + (column + c) % 9;
          s.MarkedEventAge = (column + 3 * c) % 13 == 0 ? 2 + (column + c) % 9 : 0;
          DrawLevelColumn(s);
          DrawGridMarks(s);
        }
        gDeviceStates[0].DisplayX += 1;
        WrapDisplayColumn(0);
      }
      if (tiled) EndColumnTiles();
      return std::vector<uint32_t>(end - static_cast<size_t>(t.Width) * height, end);
    };
    const std::vector<uint32_t> straight = draw(false);
    const std::vector<uint32_t> tiled = draw(true);
    ASSERT_EQ(straight.size(), tiled.size());
    int differing = 0, first = -1;
    for (size_t i = 0; i < straight.size(); ++i)
      if (straight[i] != tiled[i]) {
        if (first < 0) first = static_cast<int>(i);
        ++differing;
      }
    EXPECT_EQ(differing, 0) << "first at row " << (first < 0 ? 0 : height - 1 - first / t.Width) << ", x "
                            << (first < 0 ? 0 : first % t.Width);
    EXPECT_GT(CountPixelsOf(straight, OVERLOAD_MARK_PIXEL), 0);
    EXPECT_GT(CountPixelsOf(straight, PixelFromColour(TRACE_OVERLOAD_COLOUR)), 0) << "whistle brackets";
    const int drawn = static_cast<int>(straight.size()) - CountPixelsOf(straight, UNTOUCHED);
    EXPECT_GE(drawn, kChannels * (t.Width - 48) * (t.Height / 2)) << "the strips hold a spectrogram";
  }
}

}  // namespace

namespace {

// Whole spectrogram pictures drawn by block processing: two channels of a sweep, tones and
// noise, blocks of 37 steps that wrap the strip's columns, optionally onto a second row band,
// with the grid, band edges, monitor dots, whistle peaks and an overload mark. Each case pins
// the picture after every block by its hash, as the column-by-column drawing made it.
class StripPictures : public BlockFixture {
 protected:
  static constexpr int kFft = 256;
  static constexpr int kChannels = 2;
  static constexpr int kStepBytes = kFft / 4 * kChannels * 2;
  static constexpr int kRingSteps = 256;
  static constexpr int kBlockSteps = 37;

  void TearDown() override {
    gDisplayBits = nullptr;
    gDisplayWidth = gDisplayHeight = 0;
    gPaletteTable = nullptr;
    gContrastTable = nullptr;
    gStripRows = 0;
    gCurrentStripRow = 0;
    gGridEnabled = 0;
    std::memset(&gMonitorSettings, 0, sizeof gMonitorSettings);
    std::memset(gStripDisplayState, 0, sizeof gStripDisplayState);
    BlockFixture::TearDown();
  }

  // Integer waves only, so that every build makes the same samples: a triangle sweep, a
  // square-wave tone that comes and goes, and noise, different on each channel.
  void FillRing() {
    uint32_t seed = 99, phase[kChannels] = {}, tonePhase[kChannels] = {};
    const int frames = static_cast<int>(ring.size()) / (2 * kChannels);
    auto triangle = [](uint32_t p) { return static_cast<int32_t>(p >> 16) < 32768 ? static_cast<int32_t>(p >> 16) - 16384 : 49151 - static_cast<int32_t>(p >> 16); };
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < kChannels; ++c) {
        seed = seed * 1664525u + 1013904223u;
        phase[c] += 8000000u + 600000u * c + 40000u * static_cast<uint32_t>(i % 9000 / 10);
        tonePhase[c] += 700000000u - 90000000u * c;
        const int32_t tone = (i / 3000) % 2 ? (tonePhase[c] >> 31 ? 9000 : -9000) : 0;
        const int32_t noise = static_cast<int32_t>(seed >> 16) - 32768;
        const int16_t v = static_cast<int16_t>(triangle(phase[c]) / 2 + tone + noise / 24);
        std::memcpy(ring.data() + (static_cast<size_t>(i) * kChannels + c) * 2, &v, 2);
      }
  }
};

int CountPixels(const std::vector<uint32_t>& pixels, uint32_t pixel) {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), pixel));
}

// Pixels of one value inside the strips' frames (both row bands), where only the columns draw.
int CountStripPixels(int rows, uint32_t pixel) {
  int n = 0;
  for (int c = 0; c < 2; ++c)
    for (int band = 0; band <= (rows > 0 ? 1 : 0); ++band) {
      const int top = gChannelStates[c].StripY + band * (gChannelStripHeight + 4);
      for (int y = top + 1; y < top + gChannelStripHeight; ++y)
        for (int x = gStripLeft + 1; x <= gStripLeft + gStripGap; ++x) n += ReadDisplayPixel(x, y) == pixel;
    }
  return n;
}

uint64_t HashPixels(const std::vector<uint32_t>& pixels, uint64_t h) {
  for (uint32_t p : pixels)
    for (int b = 0; b < 4; ++b) h = (h ^ ((p >> (8 * b)) & 0xffu)) * 0x100000001b3ull;
  return h;
}

TEST_F(StripPictures, PicturesStayAsTheColumnByColumnDrawingMadeThem) {
  struct Case {
    const char* Name;
    int Height, Enlarge;
    bool Grid;
    int Rows, Gap, TextX;
    bool Band, Monitor, Whistle, Overload;
    uint64_t Hash;
    int BlockSteps = kBlockSteps;  // more than a run of frames holds: read across runs and the ring's end
    bool ChangeTables = false;  // new palette and contrast contents and tables between blocks
  };
  const Case cases[] = {
      {"32 rows, enlarge 1, no grid", 32, 1, false, 0, 60, 0, false, false, false, false, 0xa5fc59d355f212f5ull},
      {"64 rows, enlarge 2, grid, two row bands", 64, 2, true, 2, 50, 10, false, false, false, false, 0x9e3b3a9e7242795ull},
      {"100 rows, enlarge 3, grid, band edges, monitor, overload", 100, 3, true, 0, 45, 0, true, true, false, true, 0x930291a85f0ba3d6ull},
      {"128 rows, enlarge 1, grid, whistle peaks, two row bands", 128, 1, true, 2, 70, 0, true, false, true, false, 0x5d1f88b1ee09a7b7ull},
      {"255 rows, enlarge 2, grid, overload at a wrap", 255, 2, true, 0, 74, 0, false, false, false, true, 0x5720460ac23e89fbull},
      {"17 rows, enlarge 1, grid, wide strip", 17, 1, true, 0, 300, 0, true, false, true, false, 0x21f17f8bc3ed0405ull},
      {"64 rows, enlarge 1, grid, overload, rows of whole lines", 64, 1, true, 0, 198, 0, true, false, false, true,
       0xc9ef0d75e967d3b0ull},
      {"128 rows, enlarge 2, two row bands, rows of whole lines", 128, 2, false, 2, 70, 6, false, true, false, false,
       0x76768ce62f3a438dull},
      {"blocks of 150 steps across the ring's end", 64, 1, true, 0, 120, 0, true, false, true, true,
       0xa2f208ad7f8266a2ull, 150},
      // Each tile's rows go into the surface within two columns: the overload mark of the
      // column after it falls on rows already written.
      {"9 rows, enlarge 1, whistle events, overload, rows of whole lines", 9, 1, false, 0, 198, 0, false, false, true, true,
       0x51381ba5e8639902ull},
      {"128 rows, enlarge 1, the tables change between blocks", 128, 1, true, 0, 70, 0, true, false, false, false,
       0xc705909585362466ull, kBlockSteps, true},
      {"64 rows, enlarge 2, the tables change between blocks", 64, 2, false, 2, 50, 10, false, false, false, false,
       0x784f940485fb7f5ull, kBlockSteps, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice({kFft, 4, kChannels, 2, kRingSteps * kStepBytes});
    FillRing();
    gConfig.Display = DISPLAY_SPECTROGRAM;
    gConfig.Enlarge = static_cast<int16_t>(t.Enlarge);
    gConfig.WindowType = WINDOW_HANN;
    BuildSineTable(gFftTwiddles, kFft);
    BuildFftWindowTable(kFft, 1, WINDOW_HANN);
    gChannelStripHeight = t.Height;
    gStripTitleHeight = 16;
    gStripLeft = 28;
    gStripGap = t.Gap;
    gStripTextX = t.TextX;
    gStripRows = t.Rows;
    gCurrentStripRow = 0;
    gGridEnabled = t.Grid;
    const int width = gStripLeft + t.Gap + 30;
    const int spacing = (t.Rows ? 2 : 1) * (t.Height + 4) + 30;
    const int height = 30 + kChannels * spacing + 30;
    // The surface ends on a 64-byte boundary, as a bitmap's memory does: with a width of a
    // multiple of 16 its rows are whole cache lines.
    std::vector<uint32_t> memory(static_cast<size_t>(width) * height + 16, 0x5a5a5a5au);
    uint32_t* end = memory.data() + memory.size();
    end -= (reinterpret_cast<uintptr_t>(end) & 63) / 4;
    std::vector<uint32_t> pixels;
    gDisplayWidth = width;
    gDisplayHeight = height;
    gDisplayBits = reinterpret_cast<uint8_t*>(end);
    auto surface = [&] { return std::vector<uint32_t>(end - static_cast<size_t>(width) * height, end); };
    uint32_t palette[16], otherPalette[16];
    for (int i = 0; i < 16; ++i) palette[i] = 0x02000000u | (static_cast<uint32_t>(i) << 4) | 4u;
    for (int i = 0; i < 16; ++i) otherPalette[i] = 0x02000004u | (static_cast<uint32_t>(15 - i) << 12);
    std::vector<uint8_t> contrast(65536, 15), otherContrast(65536, 9);
    for (int m = 0; m < 1600; ++m) contrast[m] = static_cast<uint8_t>(m / 100);
    for (int m = 0; m < 4800; ++m) otherContrast[m] = static_cast<uint8_t>(m / 300);
    gPaletteTable = palette;
    gContrastTable = contrast.data();
    // Before block b: palette entries changed in place, contrast entries changed in place, the
    // other contrast table, the other palette.
    auto changeTables = [&](int b) {
      if (b == 1) {
        palette[0] = 0x02000404u;
        palette[3] = 0x02abcdefu;
      }
      if (b == 2)
        for (int m = 150; m < 450; ++m) contrast[m] = static_cast<uint8_t>(12 - m / 50);
      if (b == 3) gContrastTable = otherContrast.data();
      if (b == 4) gPaletteTable = otherPalette;
    };
    for (int c = 0; c < kChannels; ++c) {
      ChannelState& cs = gChannelStates[c];
      cs.StripX = 0;
      cs.StripY = 20 + c * spacing;
      cs.LowerBin = 10 * t.Enlarge;
      cs.UpperBin = 40 * t.Enlarge;
      cs.MonitorCentreRow = 20;
      cs.MonitorBandRows = 6;
      gConfig.FreqRange[c] = t.Band;
      gConfig.WhistleTracking[c] = t.Whistle;
      gConfig.WtMaxChange[c] = 3;
      gMonitorSettings.Channel[c].Mode = t.Monitor ? 4 : 0;
      gStripDisplayState[c].TimeGridSpacing = 48000 / 50;
      gStripDisplayState[c].GridLines[0] = 2;
      gStripDisplayState[c].GridLines[1] = static_cast<int16_t>(cs.StripY + 5);
      gStripDisplayState[c].GridLines[2] = static_cast<int16_t>(cs.StripY + t.Height / 2);
    }
    Device().DisplayX = gStripLeft + 1;

    // The SSE2 kernels, which every processor runs: the same spectra on every machine.
    const int lanes = SelectFftVectorWidth(8);
    SelectFftVectorWidth(4);
    uint64_t hash = 0xcbf29ce484222325ull;
    bool rowBandChanged = false;
    for (int b = 0; b < 5; ++b) {
      if (t.ChangeTables) changeTables(b);
      PlaceBlock(static_cast<int64_t>(b + 1) * t.BlockSteps * kStepBytes % (kRingSteps * kStepBytes),
                 static_cast<int64_t>(t.BlockSteps) * kStepBytes);
      Process(t.Overload && b == 2 ? 2u : 0u);
      hash = HashPixels(surface(), hash);
      rowBandChanged = rowBandChanged || gCurrentStripRow != 0;
    }
    SelectFftVectorWidth(lanes);
    pixels = surface();
    const int64_t changed = static_cast<int64_t>(pixels.size()) - CountPixels(pixels, 0x5a5a5a5au);
    EXPECT_GE(changed, static_cast<int64_t>(kChannels) * std::min(t.Gap, 5 * t.BlockSteps) * (t.Height / 2))
        << "the strips hold a spectrogram";
    // The overload mark and the whistle peaks are both red.
    EXPECT_EQ(CountStripPixels(t.Rows, OVERLOAD_MARK_PIXEL) > 0, t.Overload || t.Whistle);
    EXPECT_EQ(CountStripPixels(t.Rows, PixelFromColour(MONITOR_BAND_COLOUR)) > 0, t.Monitor);
    EXPECT_EQ(CountStripPixels(t.Rows, PixelFromColour(BAND_EDGE_COLOUR)) > 0, t.Band || t.Grid);
    EXPECT_EQ(rowBandChanged, t.Rows > 0);
    EXPECT_EQ(hash, t.Hash) << std::hex << "0x" << hash;
  }
}

}  // namespace
