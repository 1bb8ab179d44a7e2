// Where buttons, the idle picture's parts and the status texts go, for both button sizes and
// the window sizes at the edges of each room rule.
#include "ui/button_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct PlaceCase {
  int Id, Left, Width, Height, Large;
  ButtonRect Expected;
};

TEST(ButtonLayout, RectanglesOfBothSizes) {
  const PlaceCase cases[] = {
      {1, 9, 32, 18, 0, {9, 4, 45, 26}},
      {1, 9, 32, 18, 1, {9, 4, 77, 44}},
      {8, 240, 14, 7, 0, {240, 4, 258, 15}},
      {8, 450, 14, 7, 1, {450, 4, 482, 22}},
      {9, 240, 14, 7, 0, {240, 15, 258, 26}},  // below button 8
      {9, 450, 14, 7, 1, {450, 26, 482, 44}},
      {12, -100, 20, 18, 1, {-100, 4, -56, 44}},  // outside the window
      {17, 493, 32, 18, 0, {493, 4, 529, 26}},
      {17, 768, 32, 18, 1, {768, 4, 836, 44}},
  };
  for (const PlaceCase& c : cases) {
    const ButtonRect r = PlaceMainButton(c.Id, c.Left, c.Width, c.Height, c.Large);
    SCOPED_TRACE("button " + std::to_string(c.Id) + (c.Large ? " large" : " normal"));
    EXPECT_EQ(r.Left, c.Expected.Left);
    EXPECT_EQ(r.Top, c.Expected.Top);
    EXPECT_EQ(r.Right, c.Expected.Right);
    EXPECT_EQ(r.Bottom, c.Expected.Bottom);
  }
  EXPECT_EQ(DisplayTopFor(0), 30);
  EXPECT_EQ(DisplayTopFor(1), 50);
  EXPECT_EQ(GrabDistanceFor(0), 3);
  EXPECT_EQ(GrabDistanceFor(1), 10);
  EXPECT_TRUE(IsMainButtonDoubled(1, 1));
  EXPECT_TRUE(IsMainButtonDoubled(17, 1));
  EXPECT_FALSE(IsMainButtonDoubled(17, 0));
  EXPECT_FALSE(IsMainButtonDoubled(18, 1));  // channel buttons keep their size
  EXPECT_FALSE(IsMainButtonDoubled(25, 1));
}

struct IdleCase {
  int Right, Bottom, DisplayTop;
  bool Address, Logo;
};

// The logo is 120 x 40 here; the address needs right - 120 > 130, the logo
// displayTop < bottom - 8 - 40 - 21.
TEST(IdlePicture, AddressAndLogoOnlyWhereTheyFit) {
  const IdleCase cases[] = {
      {250, 300, 30, false, true}, {251, 300, 30, true, true},  {500, 99, 30, true, false},
      {500, 100, 30, true, true},  {500, 100, 50, true, false}, {500, 120, 50, true, true},
  };
  for (const IdleCase& c : cases) {
    const IdlePicturePlan plan = PlanIdlePicture(c.Right, c.Bottom, 120, 40, c.DisplayTop);
    SCOPED_TRACE(std::to_string(c.Right) + " x " + std::to_string(c.Bottom) + " top " + std::to_string(c.DisplayTop));
    EXPECT_EQ(plan.Address, c.Address);
    EXPECT_EQ(plan.Logo, c.Logo);
  }
  const IdlePicturePlan plan = PlanIdlePicture(500, 300, 120, 40, 50);
  EXPECT_EQ(plan.FrameBottom, 274);
  EXPECT_EQ(plan.AddressX, 24);
  EXPECT_EQ(plan.AddressY, 248);
  EXPECT_EQ(plan.LogoX, 365);
  EXPECT_EQ(plan.LogoY, 224);
  EXPECT_EQ(plan.TitleX, 14);
  EXPECT_EQ(plan.TitleY, 54);
  EXPECT_EQ(plan.MessageX, 18);
  EXPECT_EQ(plan.MessageY, 78);
}

struct StatusCase {
  int Right, LoopRight, StatusWindow, Digits, LabelWidth;
  bool TimeLeft, FileNumber;
};

// Normal buttons end at 529, large ones at 836. Time left: Loop right + 127 < right - 114;
// file number: digits x 11 + its x + 8 < x0, x0 = right + 6 with the status window. The
// number stands 114 right of the label, further when the label's drawn width and a 4-pixel
// gap need more (a label drawn 114 or wider was overdrawn by the number).
TEST(MainWindowStatusTexts, RoomRules) {
  const StatusCase cases[] = {
      {515, 529, 0, 4, 100, false, false},  {770, 529, 0, 4, 100, false, false},
      {771, 529, 0, 4, 100, true, false},   {934, 529, 0, 4, 110, true, false},
      {935, 529, 0, 4, 110, true, true},    {891, 529, 0, 0, 100, true, true},
      {1077, 836, 0, 4, 100, false, false}, {1078, 836, 0, 4, 100, true, false},
      // A wider label moves the number and the room it needs.
      {964, 529, 0, 4, 140, true, false},   {965, 529, 0, 4, 140, true, true},
      // With the status window the time left is never drawn, the file number has more room.
      {771, 529, 1, 4, 100, false, false},  {814, 529, 1, 4, 100, false, false},
      {815, 529, 1, 4, 100, false, true},   {2000, 529, 1, INT_MAX, 100, false, false},
      {2000, 529, 1, 4, INT_MAX, false, false},
  };
  for (const StatusCase& c : cases) {
    const StatusTextsPlan plan =
        PlanMainWindowStatusTexts(c.Right, c.LoopRight, c.StatusWindow, c.Digits, c.LabelWidth);
    SCOPED_TRACE("right " + std::to_string(c.Right) + " loop " + std::to_string(c.LoopRight) +
                 " status window " + std::to_string(c.StatusWindow) + " digits " +
                 std::to_string(c.Digits) + " label " + std::to_string(c.LabelWidth));
    EXPECT_EQ(plan.TimeLeft, c.TimeLeft);
    EXPECT_EQ(plan.FileNumber, c.FileNumber);
  }
  const StatusTextsPlan plan = PlanMainWindowStatusTexts(1000, 529, 0, 4, 100);
  EXPECT_EQ(plan.X0, 886);
  EXPECT_EQ(plan.TimeLeftX, 890);
  EXPECT_EQ(plan.TimeLeftY, 8);
  EXPECT_EQ(plan.LabelX, 654);
  EXPECT_EQ(plan.LabelY, 8);
  EXPECT_EQ(plan.NumberX, 768);
  EXPECT_EQ(plan.NumberY, 4);
  EXPECT_EQ(PlanMainWindowStatusTexts(1000, 529, 0, 4, 130).NumberX, 654 + 134);
  EXPECT_EQ(PlanMainWindowStatusTexts(1000, 529, 1, 4, 100).X0, 1006);
}

TEST(MainWindowStatusTexts, FileNumberPaddedToTheDigits) {
  struct Case {
    long Number;
    int Digits;
    const char* Text;
  } cases[] = {{7, 4, "0007"}, {0, 3, "000"}, {12345, 4, "12345"}, {7, 0, "7"}, {42, -2, "42"}, {999, 3, "999"}};
  for (const Case& c : cases) {
    char text[32];
    FormatFileNumberText(text, sizeof text, c.Number, c.Digits);
    EXPECT_STREQ(text, c.Text) << c.Number << " with " << c.Digits << " digits";
  }
  // More digits than the text holds: filled up to its end, the number kept whole.
  char text[8];
  FormatFileNumberText(text, sizeof text, 123, 50);
  EXPECT_STREQ(text, "0000123");
}

}  // namespace
