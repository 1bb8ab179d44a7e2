/*
 * Checks on real window pixels that CopyDisplayToWindow transfers the display band and nothing
 * around it. The fixture points the display globals at an off-screen surface of one colour and
 * shows a black window; each test then copies and reads single pixels back. Those globals are
 * shared with the rest of the program, so they are saved before and restored after each test. The
 * window has to be really visible on a desktop for the pixels to be readable.
 */
#include "ui/display_copy.h"

#include <gtest/gtest.h>

#include "engine/display_layout.h"
#include "ui/monitor_display.h"

namespace {

const COLORREF BAND = RGB(200, 30, 0);
const COLORREF BACKGROUND = RGB(0, 0, 0);

// A visible black window and an off-screen surface painted all over in BAND.
class DisplayCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "DisplayCopyTest";
    // The class stays registered after the first test; the call then fails for the next one, and
    // the window uses the existing class.
    RegisterClassA(&wc);
    window_ = CreateWindowExA(WS_EX_TOPMOST, "DisplayCopyTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                              nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    // No message loop runs here, so the first paint is forced now.
    UpdateWindow(window_);
    HDC screen = GetDC(nullptr);
    surface_ = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would lose the colour.
    bitmap_ = CreateCompatibleBitmap(screen, 100, 80);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(surface_, bitmap_);
    RECT all{0, 0, 100, 80};
    HBRUSH brush = CreateSolidBrush(BAND);
    FillRect(surface_, &all, brush);
    DeleteObject(brush);
    saved_ = {gDisplayDC, gDisplayTop, gDisplayWidth, gDisplayHeight};
    gDisplayDC = surface_;
    // The band covers columns 0 to 39 and rows 10 to 29.
    gDisplayTop = 10;
    gDisplayWidth = 40;
    gDisplayHeight = 20;
  }
  void TearDown() override {
    gDisplayDC = saved_.dc;
    gDisplayTop = saved_.top;
    gDisplayWidth = saved_.width;
    gDisplayHeight = saved_.height;
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(surface_, old_);
    DeleteObject(bitmap_);
    DeleteDC(surface_);
    DestroyWindow(window_);
  }
  COLORREF PixelAt(int x, int y) {
    HDC dc = GetDC(window_);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return c;
  }

  HWND window_ = nullptr;
  HDC surface_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  struct {
    HDC dc;
    int32_t top, width, height;
  } saved_{};
};

TEST_F(DisplayCopyTest, CopiesOnlyTheDisplayBandAndNothingWhenSuppressed) {
  ASSERT_EQ(PixelAt(5, 15), BACKGROUND);
  CopyDisplayToWindow(window_, 1);
  EXPECT_EQ(PixelAt(5, 15), BACKGROUND);
  CopyDisplayToWindow(window_, 0);
  EXPECT_EQ(PixelAt(5, 15), BAND);
  // The band's last pixel: 40 - 1 across, 10 + 20 - 1 down.
  EXPECT_EQ(PixelAt(39, 29), BAND);
  EXPECT_EQ(PixelAt(5, 5), BACKGROUND);   // above gDisplayTop
  EXPECT_EQ(PixelAt(45, 15), BACKGROUND);  // right of the width
  EXPECT_EQ(PixelAt(5, 35), BACKGROUND);   // below the band
}

TEST_F(DisplayCopyTest, NothingBeforeTheFirstSetUp) {
  // Only the DC is taken away; the band's position and size stay valid, so they cannot be what
  // prevents the copy.
  gDisplayDC = nullptr;
  CopyDisplayToWindow(window_, 0);
  EXPECT_EQ(PixelAt(5, 15), BACKGROUND);
}

}  // namespace
