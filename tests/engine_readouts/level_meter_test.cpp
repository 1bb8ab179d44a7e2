#include <cmath>

#include "common/number_text.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/platform_hooks.h"
#include "engine/fft.h"
#include "engine/strip_readouts.h"
#include "readout_fixture.h"
#include "settings/configuration.h"
#include "engine/display_layout.h"

namespace {

struct PositionCase {
  double Amplitude;
  int Width;
  int Expected;
};

TEST(MeterScale, NinetyDecibelsOverTheWidth) {
  const PositionCase cases[] = {
      {0.0, 100, 0},                      // silence: the left end
      {1.0, 100, 0},                      // -90.3 dB lies below the scale
      {32768.0, 100, 100},                // full scale: the right end
      {30000.0, 100, 99},                 // the peak over limit
      {0.6493101728723405 * 32768.0, 100, 95},  // the rms over limit
      {327.68, 100, 55},                  // -40 dB: 1 - 2 x 0.2222222
      {327.68, 200, 111},
      {65536.0, 100, 106},                // above full scale runs past the right end
  };
  for (const PositionCase& c : cases)
    EXPECT_EQ(MeterPosition(c.Amplitude, c.Width), c.Expected) << c.Amplitude << " over " << c.Width;
}

class LevelMeter : public ReadoutFixture {
 protected:
  int MeterTop() { return kStripY - 13; }
  // Pixel i of the meter (all its 8 rows must agree).
  uint32_t MeterPixel(int i) {
    const int x = ReadoutX() - 1 + i;
    const uint32_t first = At(x, MeterTop());
    for (int y = MeterTop(); y < MeterTop() + 8; ++y) EXPECT_EQ(At(x, y), first) << "pixel " << i << " row " << y;
    return first;
  }
  void Readouts(int32_t peak, int overloaded = 0) {
    gBlockPeaks[kPosition] = peak;
    DrawChannelReadouts(0, kPosition, overloaded);
  }
};

struct PixelCase {
  int32_t Value;
  int Pixel;
  uint32_t Colour;
};

TEST_F(LevelMeter, PixelsFollowTheValueHeldPeakAndZones) {
  const uint32_t low = READOUT_LOW_ZONE_COLOUR, middle = READOUT_MIDDLE_ZONE_COLOUR;
  const uint32_t upper = READOUT_UPPER_ZONE_COLOUR, over = READOUT_OVERLOAD_COLOUR, unlit = READOUT_UNLIT_COLOUR;
  // W = 100: over = pos(30000) = 99, low zone < 77, middle zone < 88, upper zone < 99.
  const PixelCase cases[] = {
      {0, 0, low},     {0, 1, unlit},     {0, 50, unlit},     {0, 101, unlit},  // only the held pair at 0 and -1
      {32767, 0, low}, {32767, 76, low},  {32767, 77, middle}, {32767, 87, middle},
      {32767, 88, upper}, {32767, 98, upper}, {32767, 99, over}, {32767, 100, unlit}, {32767, 101, unlit},
      {328, 54, low},  {328, 55, low},     {328, 56, unlit},  // bar 55, held pair 54 and 55
  };
  for (const PixelCase& c : cases) {
    SetUp();
    Readouts(c.Value);
    EXPECT_EQ(MeterPixel(c.Pixel), Px(c.Colour)) << "value " << c.Value << " pixel " << c.Pixel;
  }
}

TEST_F(LevelMeter, HeldPeakStaysLitBesideALowerBar) {
  Readouts(32767);  // peak at 99
  sTick += 500;
  Readouts(328);    // bar 55
  EXPECT_EQ(MeterPixel(54), Px(READOUT_LOW_ZONE_COLOUR));
  EXPECT_EQ(MeterPixel(55), Px(READOUT_UNLIT_COLOUR));
  EXPECT_EQ(MeterPixel(97), Px(READOUT_UNLIT_COLOUR));
  EXPECT_EQ(MeterPixel(98), Px(READOUT_UPPER_ZONE_COLOUR));
  EXPECT_EQ(MeterPixel(99), Px(READOUT_OVERLOAD_COLOUR));
  EXPECT_EQ(MeterPixel(100), Px(READOUT_UNLIT_COLOUR));
}

TEST_F(LevelMeter, HeldPeakIsDroppedAfterOneSecond) {
  struct Step {
    uint64_t AfterMs;
    int32_t Value;
    int32_t Held;
  };
  const Step steps[] = {{0, 20000, 20000}, {600, 100, 20000}, {400, 100, 20000},  // 1000 ms: still held
                        {1, 100, 0},                                               // 1001 ms: dropped
                        {10, 100, 100}, {10, 300, 300}};
  for (const Step& s : steps) {
    sTick += s.AfterMs;
    Readouts(s.Value);
    EXPECT_EQ(gStripDisplayState[kChannel].HeldPeak, s.Held) << "at " << sTick;
  }
  EXPECT_EQ(gStripDisplayState[kChannel].PeakTickMs, sTick);
}

TEST_F(LevelMeter, FrameTurnsToTheOverZoneOnOverload) {
  const int left = ReadoutX() - 2, right = ReadoutX() + 101, top = MeterTop() - 1, bottom = MeterTop() + 8;
  const int mid = ReadoutX() + 40;
  Readouts(1000);
  EXPECT_EQ(At(mid, top), Px(READOUT_WHITE_COLOUR));
  EXPECT_EQ(At(right, MeterTop() + 3), Px(READOUT_WHITE_COLOUR));
  EXPECT_EQ(At(left, MeterTop() + 3), Px(READOUT_GRID_COLOUR));
  EXPECT_EQ(At(mid, bottom), Px(READOUT_GRID_COLOUR));
  // Ticks every 11 pixels under the frame.
  EXPECT_EQ(At(ReadoutX() - 1 + 11, bottom + 1), Px(READOUT_GRID_COLOUR));
  EXPECT_EQ(At(ReadoutX() - 1 + 88, bottom + 1), Px(READOUT_GRID_COLOUR));
  EXPECT_EQ(At(ReadoutX() - 1 + 12, bottom + 1), kSentinel);

  Readouts(1000, 1);  // the caller's overload bit
  for (int x : {left, mid, right}) EXPECT_EQ(At(x, x == mid ? top : MeterTop() + 3), Px(READOUT_OVERLOAD_COLOUR));
  EXPECT_EQ(At(mid, bottom), Px(READOUT_OVERLOAD_COLOUR));

  Readouts(30000);  // held from now on: the next frame is red without the bit
  Readouts(1000);
  EXPECT_EQ(At(mid, top), Px(READOUT_OVERLOAD_COLOUR));
}

TEST_F(LevelMeter, RmsModeReadsTheEnvelopeAndItsOwnLimit) {
  gConfig.MeterMode = 1;
  gChannelStates[kChannel].LevelEnvelope = 32767.0 * 32767.0;
  Readouts(0);  // the block peak is not used
  // over = pos(0.6493 x 32768) = 95
  EXPECT_EQ(MeterPixel(94), Px(READOUT_UPPER_ZONE_COLOUR));
  EXPECT_EQ(MeterPixel(95), Px(READOUT_OVERLOAD_COLOUR));
  EXPECT_EQ(gStripDisplayState[kChannel].HeldPeak, 32767);

  // An 8-bit device's envelope is a magnitude in 8-bit units (the rms meter took its square
  // root as for the power envelope of the other devices, which shows 100 as 10).
  SetUp();
  gConfig.MeterMode = 1;
  gDeviceStates[0].BytesPerSample = 1;
  gChannelStates[kChannel].LevelEnvelope = 100.0;
  Readouts(0);
  EXPECT_EQ(gStripDisplayState[kChannel].HeldPeak, 25600);
}

TEST_F(LevelMeter, NothingIsDrawnForAStripOutsideTheClientArea) {
  gConfig.SpectrumDisplay = 1;
  gChannelStates[kChannel].StripY = kHeight - 20;  // the strip runs past the bottom
  Readouts(32767, 1);
  for (uint32_t p : surface) ASSERT_EQ(p, kSentinel);
  EXPECT_TRUE(sTexts.empty());
}

TEST_F(LevelMeter, MeterOfAStripPastTheRightEdgeIsClipped) {
  gChannelStates[kChannel].StripX = kWidth - 600;  // meter from x 686 on, past 700
  Readouts(32767);
  EXPECT_EQ(At(kWidth - 1, MeterTop()), Px(READOUT_LOW_ZONE_COLOUR));
}

struct TextCase {
  int MeterMode;
  double Shown;     // shown level before the block, dBFS
  int32_t Peak;     // block peak
  float FullScale;  // FullScaleSpl
  char Separator;
  const char* Expected;
};

TEST_F(LevelMeter, LevelTextFollowsSlowlyDownAndJumpsUp) {
  const TextCase cases[] = {
      // Mode 0 falls by alpha x (shown - dB) x 5, alpha 0.1: from 0 towards -20 dBFS is -10.
      {0, 0.0, 3277, 0.0f, '.', "   -10.0"},
      {0, 0.0, 3277, 94.0f, ',', "   84,0"},
      {0, -50.0, 3277, 0.0f, '.', "   -20.0"},   // a higher level is taken at once
      {1, 0.0, 3277, 0.0f, '.', "   -20.0"},   // rms mode shows the level itself
      {1, 0.0, 0, 0.0f, '.', "   -120"},       // silence (-140) is shown as the floor
      {0, -119.0, 0, 30.0f, '.', "   -120"},   // the floor is tested before the full-scale level
  };
  for (const TextCase& c : cases) {
    SetUp();
    gConfig.SpectrumDisplay = 1;
    gConfig.MeterMode = static_cast<uint8_t>(c.MeterMode);
    gConfig.FullScaleSpl[kChannel] = c.FullScale;
    gDecimalSeparator = c.Separator;
    gSpectrumAverages[kChannel].Coefficient = 0.1f;
    gStripDisplayState[kChannel].ShownLevel = c.Shown;
    gChannelStates[kChannel].LevelEnvelope = static_cast<double>(c.Peak) * c.Peak;
    Readouts(c.Peak);
    auto texts = TextsAt(ReadoutX() - 8, kStripY - 17);
    ASSERT_EQ(texts.size(), 1u) << c.Expected;
    EXPECT_EQ(texts[0].Text, c.Expected);
    EXPECT_EQ(texts[0].Flags, DISPLAY_TEXT_RIGHT | DISPLAY_TEXT_OPAQUE);
  }
}

TEST_F(LevelMeter, LevelTextNeedsTheSpectrumPanelAndAnotherSource) {
  Readouts(3277);
  EXPECT_TRUE(TextsAt(ReadoutX() - 8, kStripY - 17).empty());
  gConfig.SpectrumDisplay = 1;
  gConfig.TriggerSource[kChannel] = 23;
  Readouts(3277);
  EXPECT_TRUE(TextsAt(ReadoutX() - 8, kStripY - 17).empty());
}

}  // namespace
