/*
 * Checks the caption line above a strip by its pixels and its texts: the status text, the outlined
 * indicator, the recording text and the grey fill that replaces it. The fixture paints its surface
 * with kSentinel beforehand, so a pixel still holding that value proves that the drawing code did
 * not reach it. Texts do not appear in the surface but in the list recorded by the platform hooks.
 * The last test needs no surface and follows the button offset, which limits the fill after a
 * close, from the layout computation into its global.
 */
#include "engine/channel_state.h"
#include "engine/strip_readouts.h"
#include "readout_fixture.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

namespace {

class CaptionLine : public ReadoutFixture {
 protected:
  int Left() { return gStripLeft + kStripX; }
  int CaptionY() { return kStripY - STRIP_TITLE_HEIGHT - 1; }
  // The indicator's outer outline from (left + 131, StripY - 14) to (left + 141, StripY - 4).
  void ExpectIndicator(uint32_t colour) {
    const uint32_t pen = Px(colour);
    const int l = Left() + 131, r = Left() + 140, t = kStripY - STRIP_TITLE_HEIGHT + 2, b = kStripY - 5;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(At(l + k, t + 5), pen) << k;
      EXPECT_EQ(At(r - k, t + 5), pen) << k;
      EXPECT_EQ(At(l + 5, t + k), pen) << k;
      EXPECT_EQ(At(l + 5, b - k), pen) << k;
    }
    EXPECT_EQ(At(l + 3, t + 5), kSentinel);  // no fill inside
    EXPECT_EQ(At(l + 5, t + 3), kSentinel);
    EXPECT_EQ(At(l - 1, t + 5), kSentinel);
    EXPECT_EQ(At(r + 1, t + 5), kSentinel);
    EXPECT_EQ(At(l + 5, b + 1), kSentinel);
  }
};

// The list size is asserted before the first element is read, as indexing an empty list would be
// undefined behaviour.
TEST_F(CaptionLine, RecordingShowsTheTextsAndALitIndicator) {
  DrawTriggerCaption(kChannel, "TRG  ", "bat0001.wav (1.5 s)      ", 1);
  auto status = TextsAt(Left() + 93, CaptionY());
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].Text, "TRG  ");
  auto recording = TextsAt(Left() + 147, CaptionY());
  ASSERT_EQ(recording.size(), 1u);
  EXPECT_EQ(recording[0].Text, "bat0001.wav (1.5 s)      ");
  ExpectIndicator(READOUT_OVERLOAD_COLOUR);
  EXPECT_EQ(At(Left() + 150, kStripY - 2), kSentinel);  // no fill while recording
}

struct FillCase {
  int Columns;
  int Width;
  int ExpectedRight;  // exclusive, from StripX: r - 5
};

TEST_F(CaptionLine, IdleFillsTheRecordingAreaToTheComputedEnd) {
  // r = width / columns - W; r - 62 < 350 takes gReadoutX instead, else r - 112; at most 350.
  const FillCase cases[] = {
      {1, 700, 345},   // 600 -> 488 -> 350
      {2, 700, 233},   // 250: gReadoutX = 28 - 100 + 310 = 238
      {2, 1040, 303},  // 420 -> 308
  };
  for (const FillCase& c : cases) {
    // A fresh surface is needed for each case: the first fills up to 345, which would leave grey
    // at 233, where the second expects an untouched pixel.
    SetUp();
    SetColumns(c.Columns, c.Width);
    DrawTriggerCaption(kChannel, "  ", "", 0);
    const uint32_t grey = Px(READOUT_UNLIT_COLOUR);
    EXPECT_EQ(At(Left() + 146, kStripY - 3), kSentinel) << c.Width;
    EXPECT_EQ(At(Left() + 147, CaptionY()), grey) << c.Width;
    // ExpectedRight counts from kStripX, while Left() also includes gStripLeft, 28. In the second
    // case the fill thus runs from 28 + 147 = 175 up to but not including 233.
    EXPECT_EQ(At(kStripX + c.ExpectedRight - 1, kStripY - 1), grey) << c.Width;
    EXPECT_EQ(At(kStripX + c.ExpectedRight, kStripY - 3), kSentinel) << c.Width;
    EXPECT_EQ(At(Left() + 200, kStripY), kSentinel) << c.Width;
    EXPECT_EQ(At(Left() + 200, CaptionY() - 1), kSentinel) << c.Width;
    auto blanks = TextsAt(Left() + 147, CaptionY());
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_EQ(blanks[0].Text, "             ");
    ExpectIndicator(READOUT_UNLIT_COLOUR);
  }
}

// The strip of channel 5 starts at 345, so its indicator's left edge is expected at 28 + 345 + 131
// = 504.
TEST_F(CaptionLine, CaptionOfAnotherColumnMovesWithItsStrip) {
  SetColumns(2);
  gChannelStates[5].StripX = 345;
  gChannelStates[5].StripY = 100;
  DrawTriggerCaption(5, "! ", "x.wav", 1);
  EXPECT_EQ(TextsAt(gStripLeft + 345 + 93, 100 - STRIP_TITLE_HEIGHT - 1).size(), 1u);
  EXPECT_EQ(At(gStripLeft + 345 + 131, 100 - 10), Px(READOUT_OVERLOAD_COLOUR));
}

struct ClearCase {
  int ButtonLeft;  // from StripX; -1 none
  int Grid;
  int ExpectedRight;
};

// The end is the smaller of gReadoutX - 3 = 585 and the button's left edge less 1, and the grid
// takes off another 110. A button at 520 gives 519, or 409 with the grid; one at 590 lies beyond
// the meter limit, so 585 holds.
TEST_F(CaptionLine, FillAfterACloseStopsShortOfTheButtonAndTheMeter) {
  // gReadoutX = 588 with one column of 700. Without a button the end was one pixel left of
  // gReadoutX, which runs into the meter frame at gReadoutX - 2: the end keeps the gap from
  // the frame instead, as any end clear of button and meter serves.
  const ClearCase cases[] = {{-1, 0, 585}, {-1, 1, 475}, {520, 0, 519}, {520, 1, 409}, {590, 0, 585}};
  for (const ClearCase& c : cases) {
    SetUp();
    gChannelButtonLeft = c.ButtonLeft;
    gGridEnabled = c.Grid;
    ClearRecordingCaption(kChannel);
    const uint32_t grey = Px(READOUT_UNLIT_COLOUR);
    // This fill starts three rows lower than the idle one and ends one row earlier, at kStripY -
    // 2.
    const int top = kStripY - STRIP_TITLE_HEIGHT + 2;
    EXPECT_EQ(At(Left() + 147, top), grey);
    EXPECT_EQ(At(Left() + 146, top), kSentinel);
    EXPECT_EQ(At(c.ExpectedRight - 1, kStripY - 2), grey) << c.ButtonLeft << " " << c.Grid;
    EXPECT_EQ(At(c.ExpectedRight, kStripY - 2), kSentinel) << c.ButtonLeft << " " << c.Grid;
    EXPECT_EQ(At(Left() + 200, kStripY - 1), kSentinel);
    EXPECT_EQ(At(Left() + 200, top - 1), kSentinel);
    EXPECT_LT(c.ExpectedRight, ReadoutX() - 2);  // a gap before the meter frame
  }
}

// Mask 0x0c has bits 2 and 3 set, so index 2 is the first strip with a button, and its offset from
// its own strip is kept for all. The second pass reuses the same layout object, which shows that
// an empty mask gives -1 and not the earlier offset.
TEST(ChannelButtonPlace, TheFirstButtonSetServesForEveryStrip) {
  StripLayoutInput in{};
  in.ClientWidth = 900;
  in.ClientBottom = 600;
  in.DisplayTop = 30;
  in.DisplayMode = DISPLAY_WAVEFORM;
  in.DisplayColumns = 2;
  in.ButtonWidth = 30;
  in.ButtonHeight = 10;
  in.ShownMask = 0x0f;
  in.ChannelButtonMask = 0x0c;  // channels 3 and 4 only
  StripLayout layout;
  ComputeStripLayout(in, &layout);
  ApplyStripLayout(layout);
  EXPECT_EQ(gChannelButtonLeft, layout.TriggerButton[2].Left - layout.StripX[2]);
  EXPECT_GT(gChannelButtonLeft, 0);
  in.ChannelButtonMask = 0;
  ComputeStripLayout(in, &layout);
  ApplyStripLayout(layout);
  EXPECT_EQ(gChannelButtonLeft, -1);
}

}  // namespace
