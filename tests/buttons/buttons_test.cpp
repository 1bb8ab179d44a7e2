// The client-area buttons and the idle picture drawn into a window of this process and read
// back: raised and pressed faces, both button sizes, the display surface, and the parts of
// the idle picture that the window's size leaves room for.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine/monitoring_state.h"
#include "playback/playback_windows.h"
#include "settings/settings_blocks.h"
#include "tests/buttons/button_pixels.h"
#include "tests/buttons/test_window.h"
#include "ui/button_layout.h"
#include "ui/buttons.h"
#include "engine/display_layout.h"
#include "ui/monitor_display.h"
#include "ui/shared_gdi.h"
#include "ui/startup.h"

namespace {

// Reads the rectangle as it stands now, so it is meaningful only after the button has been laid
// out or placed by hand. Ids count from 1, the array from 0.
RECT RectOf(int id) {
  const MainButton& b = gMainButtons[id - 1];
  return RECT{b.Left, b.Top, b.Right, b.Bottom};
}

// The expected face comes from the bitmap held in the button's own entry, so the check needs no
// stored picture.
std::string CheckFace(HWND window, int id, bool pressed, int scale) {
  const Capture capture = CaptureWindow(window, RectOf(id));
  return CheckButtonFace(capture, RectOf(id), ReadBitmap(gMainButtons[id - 1].Bitmap), pressed, scale);
}

// "" when no two of the shown buttons 1..17 share a pixel.
std::string FindOverlap(bool large) {
  // Each pair is tested once, because b starts behind a. The first overlap found is reported by
  // its two ids.
  for (int a = 1; a <= LAID_OUT_BUTTON_COUNT; ++a)
    for (int b = a + 1; b <= LAID_OUT_BUTTON_COUNT; ++b) {
      // With large buttons 11 to 13 are all parked at the same left position outside the window,
      // so overlaps among them do not matter.
      if (large && ((a >= 11 && a <= 13) || (b >= 11 && b <= 13))) continue;
      RECT ra = RectOf(a), rb = RectOf(b), both;
      // Rectangles that merely touch do not intersect, since right and bottom are exclusive.
      if (IntersectRect(&both, &ra, &rb)) return "buttons " + std::to_string(a) + " and " + std::to_string(b);
    }
  return "";
}

class ButtonsTest : public ::testing::Test {
 protected:
  // The button table and the mode flags are globals shared by all cases, so each case starts from
  // normal size, no monitoring and all buttons up.
  void SetUp() override {
    PrepareProgramDrawing();
    gLargeButtons = 0;
    gMonitoring = 0;
    for (MainButton& b : gMainButtons) b.Down = 0;
  }
  void TearDown() override {
    gLargeButtons = 0;
    // The flag is reset before the layout, so that the rectangles left for the next case are those
    // of the normal size.
    LayoutMainWindowButtons(nullptr);
    for (MainButton& b : gMainButtons) b.Down = 0;
    gMonitoring = 0;
  }
};

TEST_F(ButtonsTest, FacesAreRaisedOrPressedAsDownSays) {
  TestWindow window(600, 120);
  LayoutMainWindowButtons(window.Handle());
  EXPECT_EQ(FindOverlap(false), "");
  for (int id = 1; id <= LAID_OUT_BUTTON_COUNT; ++id)
    EXPECT_EQ(CheckFace(window.Handle(), id, false, 1), "") << "button " << id << " after the layout";

  // Toggles and a push button held down (2 Stop, 8 range up).
  const int pressed[] = {1, 2, 3, 8, 11, 13, 14, 16, 17};
  for (int id : pressed) {
    // Setting Down alone changes no pixel; the drawing call after it shows the new state.
    gMainButtons[id - 1].Down = 1;
    DrawMainButton(window.Handle(), id);
  }
  for (int id : pressed) EXPECT_EQ(CheckFace(window.Handle(), id, true, 1), "") << "button " << id << " pressed";
  // Button 12 lies between 11 and 13 in the numbering, and both of those were just pressed.
  EXPECT_EQ(CheckFace(window.Handle(), 12, false, 1), "") << "a neighbour stays raised";

  // A pressed toggle keeps its look when drawn again; a released push button comes up.
  DrawMainButton(window.Handle(), 3);
  EXPECT_EQ(CheckFace(window.Handle(), 3, true, 1), "");
  gMainButtons[1].Down = 0;
  DrawMainButton(window.Handle(), 2);
  EXPECT_EQ(CheckFace(window.Handle(), 2, false, 1), "");
}

TEST_F(ButtonsTest, LargeButtonsDoubleFacesMoveTheDisplayAndDropTheTriggerButtons) {
  TestWindow window(900, 140);
  gLargeButtons = 1;
  LayoutMainWindowButtons(window.Handle());
  EXPECT_EQ(gDisplayTop, 50);
  EXPECT_EQ(gGrabDistance, 10);
  const RECT one = RectOf(1), nine = RectOf(9), loop = RectOf(17);
  EXPECT_EQ(one.left, 9);
  // The face is doubled but the frame is not: 9 + 64 + 4 = 77, against 9 + 32 + 4 = 45 at normal
  // size.
  EXPECT_EQ(one.right, 9 + 2 * 32 + 4);
  EXPECT_EQ(one.bottom, 4 + 2 * 18 + 4);
  EXPECT_EQ(nine.top, 26);
  EXPECT_EQ(loop.left, 768);
  EXPECT_EQ(FindOverlap(true), "");
  for (int id = 11; id <= 13; ++id) {
    EXPECT_EQ(RectOf(id).left, -100) << "button " << id;
    // A left edge of -100 alone would not hide a wide button; the right edge must not pass 0
    // either.
    EXPECT_LE(RectOf(id).right, 0) << "button " << id << " lies outside the window";
  }
  for (int id = 1; id <= LAID_OUT_BUTTON_COUNT; ++id)
    if (id < 11 || id > 13) EXPECT_EQ(CheckFace(window.Handle(), id, false, 2), "") << "button " << id;
  // Index 4 is button 5. It is left down, so that the end of the case can see it survive the
  // change of size.
  gMainButtons[4].Down = 1;
  DrawMainButton(window.Handle(), 5);
  EXPECT_EQ(CheckFace(window.Handle(), 5, true, 2), "");

  // A channel button keeps its size with large buttons.
  MainButton& channel = gMainButtons[19];
  // The channel button is placed by hand, because the layout covers only buttons 1 to 17. The 4
  // added to each side length is the room for the frame.
  const SIZE face{ReadBitmap(channel.Bitmap).Width, ReadBitmap(channel.Bitmap).Height};
  channel.Left = 600;
  channel.Top = 80;
  channel.Right = 600 + face.cx + 4;
  channel.Bottom = 80 + face.cy + 4;
  channel.Down = 1;
  DrawMainButton(window.Handle(), 20);
  // Scale 1 although gLargeButtons is still set: only the laid-out buttons are doubled.
  EXPECT_EQ(CheckFace(window.Handle(), 20, true, 1), "");

  gLargeButtons = 0;
  window.Clear();
  LayoutMainWindowButtons(window.Handle());
  EXPECT_EQ(gDisplayTop, 30);
  EXPECT_EQ(gGrabDistance, 3);
  EXPECT_EQ(RectOf(1).right, 9 + 32 + 4);
  EXPECT_EQ(RectOf(9).top, 15);
  // Back from -100, so the switch to normal size returns the trigger buttons to the window.
  EXPECT_EQ(RectOf(11).left, 292);
  EXPECT_EQ(CheckFace(window.Handle(), 11, false, 1), "");
  EXPECT_EQ(CheckFace(window.Handle(), 5, true, 1), "") << "Down stays across the switch";
}

TEST_F(ButtonsTest, WithoutAWindowTheFaceGoesIntoTheDisplaySurface) {
  PrepareProgramDrawing();
  HDC screen = GetDC(nullptr);
  HDC surface = CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give a
  // compatible bitmap without colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 80);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(surface, bitmap);
  RECT all{0, 0, 200, 80};
  FillRect(surface, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  // With a null window DrawMainButton draws into this DC, so it must be set before the call.
  gDisplayDC = surface;
  gLargeButtons = 1;
  MainButton& channel = gMainButtons[17];
  const Picture face = ReadBitmap(channel.Bitmap);
  channel.Left = 30;
  channel.Top = 40;
  channel.Right = 30 + face.Width + 4;
  channel.Bottom = 40 + face.Height + 4;
  channel.Down = 1;
  DrawMainButton(nullptr, 18);
  EXPECT_EQ(CheckButtonFace(CaptureDC(surface, all), RectOf(18), face, true, 1), "");
  // Drawn over the pressed face in the same place, so the raised drawing has to replace all the
  // frame pixels that are checked.
  channel.Down = 0;
  DrawMainButton(nullptr, 18);
  EXPECT_EQ(CheckButtonFace(CaptureDC(surface, all), RectOf(18), face, false, 1), "");
  // The global is cleared before the DC is deleted, so later drawing cannot use a dead handle.
  gDisplayDC = nullptr;
  SelectObject(surface, old);
  DeleteObject(bitmap);
  DeleteDC(surface);
}

// What the idle picture of a client area of that size shows.
struct IdleView {
  Capture Pixels;
  IdlePicturePlan Plan;
  Picture Logo;
};

// Paints, captures the whole client area and works out the plan for the same size. The window must
// have been laid out before, because the plan depends on gDisplayTop. A null text means no
// message.
IdleView PaintIdle(const TestWindow& window, const char* text) {
  PaintIdleMainWindow(window.Handle(), text);
  RECT client;
  GetClientRect(window.Handle(), &client);
  IdleView view;
  view.Pixels = CaptureWindow(window.Handle(), client);
  HBITMAP logo = LoadBitmapA(gInstance, "BMP_QUORVEL");
  view.Logo = ReadBitmap(logo);
  // The pixels have been copied into view.Logo, so the loaded bitmap is no longer needed.
  DeleteObject(logo);
  view.Plan = PlanIdlePicture(client.right, client.bottom, view.Logo.Width, view.Logo.Height, gDisplayTop);
  return view;
}

constexpr char kTitle[] = "Quorvel TOLVANE Multichannel Version (up to 8 channels)";
constexpr char kMessage[] = "Saving configuration file...";

TEST_F(ButtonsTest, IdlePictureShowsButtonsFrameTitleTextAddressAndLogo) {
  TestWindow window(600, 300);
  LayoutMainWindowButtons(window.Handle());
  gMainButtons[18].Left = 100;  // a channel button left from a run
  gMainButtons[18].Top = 100;
  gMainButtons[0].Down = 1;
  const IdleView view = PaintIdle(window, kMessage);
  for (int id = FIRST_CHANNEL_BUTTON_ID; id <= MAIN_BUTTON_COUNT; ++id) {
    // Painting the idle picture must have moved button 19 away from the place given above; all
    // channel buttons end as one-pixel rows at the hidden position.
    EXPECT_EQ(RectOf(id).top, HIDDEN_BUTTON_TOP) << "button " << id;
    EXPECT_EQ(RectOf(id).bottom, HIDDEN_BUTTON_TOP + 1) << "button " << id;
  }
  EXPECT_EQ(CheckButtonFace(view.Pixels, RectOf(1), ReadBitmap(gMainButtons[0].Bitmap), true, 1), "");
  EXPECT_EQ(CheckButtonFace(view.Pixels, RectOf(17), ReadBitmap(gMainButtons[16].Bitmap), false, 1), "");

  // RenderText fills its background too, so it must use the window's face grey, or the pixels
  // between the letters would differ.
  EXPECT_EQ(CheckPictureAt(view.Pixels, RenderText(gMainFont, kTitle, FACE_GREY), 14, 34), "");
  EXPECT_EQ(CheckPictureAt(view.Pixels, RenderText(gMainFont, kMessage, FACE_GREY), 18, 58), "");
  // Stops here if a part was left out, as the checks of its position below would only add
  // misleading differences.
  ASSERT_TRUE(view.Plan.Address && view.Plan.Logo);
  EXPECT_EQ(CheckPictureAt(view.Pixels, view.Logo, 600 - view.Logo.Width - 15, 292 - view.Logo.Height - 28), "");
  char address[256] = "";
  LoadStringA(gInstance, 14, address, sizeof address);
  EXPECT_EQ(CheckPictureAt(view.Pixels, RenderText(gMainFont, address, FACE_GREY), 24, 248), "");

  // The sunken frame: white along the bottom and right, grey along the top and left.
  EXPECT_EQ(view.Pixels.At(300, 274), WHITE);
  EXPECT_EQ(view.Pixels.At(590, 150), WHITE);
  EXPECT_EQ(view.Pixels.At(300, 52), GRID_GREY);
  EXPECT_EQ(view.Pixels.At(9, 150), GRID_GREY);
  EXPECT_EQ(view.Pixels.At(300, 150), FACE_GREY);
}

TEST_F(ButtonsTest, IdlePictureLeavesOutWhatHasNoRoom) {
  {
    // Narrow: right - logo width <= 130 leaves the address out; no message, no text.
    TestWindow window(250, 300);
    LayoutMainWindowButtons(window.Handle());
    const IdleView view = PaintIdle(window, nullptr);
    ASSERT_FALSE(view.Plan.Address);
    // The strip where the address would stand, ending at the logo, which is still drawn in this
    // window.
    EXPECT_EQ(CountOtherThan(view.Pixels, RECT{24, 248, view.Plan.LogoX, 264}, FACE_GREY), 0);
    EXPECT_EQ(CheckPictureAt(view.Pixels, view.Logo, view.Plan.LogoX, view.Plan.LogoY), "");
    EXPECT_EQ(CountOtherThan(view.Pixels, RECT{18, 58, 240, 74}, FACE_GREY), 0) << "a message without one";
  }
  {
    // Low: the logo would reach above the display top.
    TestWindow window(700, 90);
    LayoutMainWindowButtons(window.Handle());
    const IdleView view = PaintIdle(window, nullptr);
    ASSERT_FALSE(view.Plan.Logo);
    // The columns the logo would take, from the display top at 30 down to 52; nothing may be drawn
    // there.
    const RECT logoPlace{700 - view.Logo.Width - 15, 30, 700 - 15, 52};
    EXPECT_EQ(CountOtherThan(view.Pixels, logoPlace, FACE_GREY), 0);
  }
  {
    // While monitoring runs the frame is left out.
    TestWindow window(600, 300);
    LayoutMainWindowButtons(window.Handle());
    // Set after the layout and before painting, so it affects only this picture; TearDown clears
    // it again.
    gMonitoring = 1;
    const IdleView view = PaintIdle(window, nullptr);
    // Two of the points that are white and dark grey in the 600 x 300 window when monitoring is
    // off.
    EXPECT_EQ(view.Pixels.At(300, 274), FACE_GREY);
    EXPECT_EQ(view.Pixels.At(9, 150), FACE_GREY);
  }
}

TEST_F(ButtonsTest, FreeingTheTouchPanelTableKeepsTheMainWindowBitmaps) {
  PrepareProgramDrawing();
  const int count = 6;  // two entries and the four control buttons
  // The table's size depends on its count, so it is allocated by bytes and zeroed. The test does
  // not free it but hands it to FreeTouchPanelButtons through the global.
  auto* table = static_cast<TouchPanelButtonTable*>(std::calloc(1, TouchPanelButtonTableBytes(count)));
  ASSERT_NE(table, nullptr);
  table->Count = count;
  HDC screen = GetDC(nullptr);
  HBITMAP entry = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  GetTouchPanelButton(table, 0)->Bitmap = entry;
  GetTouchPanelButton(table, 1)->Bitmap = nullptr;  // an entry without a picture
  const int controls[] = {2, 3, 17, 14};
  // The last four entries borrow the main window's bitmaps for buttons 2, 3, 17 and 14. Deleting
  // those with the table would leave the main window with dead handles.
  for (int i = 0; i < 4; ++i) GetTouchPanelButton(table, 2 + i)->Bitmap = gMainButtons[controls[i] - 1].Bitmap;
  gTouchPanelButtons = table;
  FreeTouchPanelButtons();
  EXPECT_EQ(gTouchPanelButtons, nullptr);
  // GetObjectType returns 0 for a handle that no longer names a GDI object, which tells a deleted
  // bitmap from a living one.
  EXPECT_EQ(GetObjectType(entry), 0u) << "the entry's bitmap is deleted";
  for (int id : controls) EXPECT_EQ(GetObjectType(gMainButtons[id - 1].Bitmap), static_cast<DWORD>(OBJ_BITMAP)) << "button " << id;
  FreeTouchPanelButtons();  // no table: nothing
  EXPECT_EQ(gTouchPanelButtons, nullptr);
}

}  // namespace
