// The "min remain" panel of the main window, read back from the window's pixels: the panel is
// as wide as its text, a narrower one leaves nothing of a wider one behind, and it keeps out of
// the cursor readout field.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "legacy/engine/device_state.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/remaining_time.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/test_windows.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kTop = 6;
constexpr int kBottom = 25;

int64_t gFreeBytes;
int64_t FreeBytes(const char*) { return gFreeBytes; }

class RemainingTimePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = InesTestWindow();
    GetWindowRect(window_, &before_);
    if (!gTextFont) {
      ASSERT_TRUE(CreateDrawingObjects());
    }
    gQueryFreeBytes = FreeBytes;
    // One mono 16-bit card at 22050 Hz as the first device.
    gDevices[0] = DeviceState{};
    gDevices[0].DeviceType = SOUND_CARD;
    gDevices[0].ChannelCount = 1;
    gDevices[0].BytesPerSample = 2;
    gConfig.SampleRate[0] = 22050;
  }
  void TearDown() override {
    gQueryFreeBytes = saved_;
    gDevices[0] = DeviceState{};
    SetWindowPos(window_, nullptr, before_.left, before_.top, before_.right - before_.left,
                 before_.bottom - before_.top, SWP_NOZORDER);
    PumpMessagesUntil([] { return false; }, 100);
  }

  // A client area `width` pixels wide, painted anew.
  int UseClientWidth(int width) {
    RECT client, frame;
    GetClientRect(window_, &client);
    GetWindowRect(window_, &frame);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + width - client.right, 300,
                 SWP_NOMOVE | SWP_NOZORDER);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpMessagesUntil([] { return false; }, 100);
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, width);
    return client.right;
  }

  // The panel as drawn: its left and right edge, found on its top edge (grey, the top right
  // pixel white; no text reaches that row), -1 when there is none; whether its grey left and
  // white right edge are whole; the span of the text's black pixels right of the readout field.
  struct Drawn {
    int Left = -1, Right = -1;
    int TextLeft = 1 << 20, TextRight = -1;
    bool TextOutside = false;
    bool EdgesWhole = true;
  };
  Drawn Read(int clientWidth) const {
    Drawn d;
    HDC context = GetDC(window_);
    for (int x = clientWidth - 1; x > 566 && d.Right < 0; --x)
      if (GetPixel(context, x, kTop) == kWhite && GetPixel(context, x - 1, kTop) == kGrey) d.Right = x;
    if (d.Right > 0) {
      d.Left = d.Right - 1;
      while (d.Left > 566 && GetPixel(context, d.Left - 1, kTop) == kGrey) --d.Left;
    }
    for (int y = kTop; y <= kBottom; ++y) {
      if (d.Right > 0 && (GetPixel(context, d.Left, y) != kGrey || GetPixel(context, d.Right, y) != kWhite))
        d.EdgesWhole = false;
      for (int x = 567; x < clientWidth; ++x) {
        if (GetPixel(context, x, y) != kBlack) continue;
        d.TextLeft = std::min(d.TextLeft, x);
        d.TextRight = std::max(d.TextRight, x);
        if (x <= d.Left || x >= d.Right) d.TextOutside = true;
      }
    }
    ReleaseDC(window_, context);
    return d;
  }

  int TextWidth(const char* text) const {
    HDC context = GetDC(window_);
    HGDIOBJ old = SelectObject(context, gTextFont);
    SIZE extent{};
    GetTextExtentPoint32A(context, text, static_cast<int>(std::strlen(text)), &extent);
    SelectObject(context, old);
    ReleaseDC(window_, context);
    return extent.cx;
  }

  HWND window_ = nullptr;
  RECT before_{};
  int64_t (*saved_)(const char*) = gQueryFreeBytes;
};

TEST_F(RemainingTimePanelTest, PanelIsAsWideAsItsText) {
  const int width = UseClientWidth(900);
  // 4 TB at 22050 Hz and 16 bits: 1511716 minutes.
  gFreeBytes = 4000000000000;
  DrawRemainingTime(window_);
  const Drawn d = Read(width);
  ASSERT_EQ(d.Right, width - 10);
  ASSERT_GT(d.Left, 566);
  EXPECT_TRUE(d.EdgesWhole);
  EXPECT_FALSE(d.TextOutside) << "text from " << d.TextLeft << " to " << d.TextRight << ", panel " << d.Left
                              << ".." << d.Right;
  // The whole text: its first and last letters' pixels lie its width apart.
  EXPECT_GE(d.TextRight - d.TextLeft + 6, TextWidth("1511716 min remain"));
  EXPECT_LE(d.TextLeft - d.Left, 6) << "the text starts at the panel's left";

  // A shorter text: the panel is the narrow one again, and nothing of the wide one is left.
  gFreeBytes = -1;
  DrawRemainingTime(window_);
  const Drawn narrow = Read(width);
  EXPECT_EQ(narrow.Right, width - 10);
  EXPECT_EQ(narrow.Left, width - 114);
  HDC context = GetDC(window_);
  int leftOver = 0;
  for (int y = kTop; y <= kBottom; ++y)
    for (int x = d.Left; x < narrow.Left; ++x) leftOver += GetPixel(context, x, y) != RGB(192, 192, 192);
  ReleaseDC(window_, context);
  EXPECT_EQ(leftOver, 0);
}

TEST_F(RemainingTimePanelTest, NoPanelWhereItsTextWouldReachTheReadoutField) {
  const int width = UseClientWidth(700);
  gFreeBytes = 4000000000000;
  DrawRemainingTime(window_);
  const Drawn d = Read(width);
  EXPECT_EQ(d.Left, -1);
  EXPECT_EQ(d.TextRight, -1) << "a cut text";
  // A number that fits is shown: 10 MB give 4 minutes.
  gFreeBytes = 10000000;
  DrawRemainingTime(window_);
  const Drawn fits = Read(width);
  EXPECT_EQ(fits.Right, width - 10);
  EXPECT_EQ(fits.Left, width - 114);
  EXPECT_FALSE(fits.TextOutside);
  EXPECT_GT(fits.TextRight, fits.TextLeft);
}

}  // namespace
