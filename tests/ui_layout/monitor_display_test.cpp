// The display set-up on a window of the test's own (with the menu items it touches), after a
// preset: the surface's size and pixel layout, the strips, the LOG-file menu and a re-layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "engine/processing_lock.h"
#include "settings/defaults.h"
#include "settings/settings_blocks.h"
#include "tests/support/own_windows.h"
#include "ui/buttons.h"
#include "ui/defaults_windows.h"
#include "ui/display_drawing.h"
#include "engine/display_layout.h"
#include "ui/monitor_display.h"
#include "ui/startup.h"

namespace {

class MonitorDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeCriticalSection(&gProcessingLock); }  // as start-up does
  static void TearDownTestSuite() { DeleteCriticalSection(&gProcessingLock); }

  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MonitorDisplayWindow";
    RegisterClassA(&windowClass);
    gMainWindow = CreateWindowA("MonitorDisplayWindow", "main", WS_OVERLAPPEDWINDOW, 0, 0, 900, 600,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    menu_ = CreateMenu();
    HMENU display = CreatePopupMenu();
    for (UINT id : {123u, 125u, 126u, 240u, 277u, 278u, 279u, 280u, 138u, 292u, 295u})
      AppendMenuA(display, MF_STRING, id, "item");
    AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(display), "&Display");
    logMenu_ = CreatePopupMenu();
    AppendMenuA(logMenu_, MF_STRING, 1640, "old.log");
    AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(logMenu_), "&LOG-Files");
    SetMenu(gMainWindow, menu_);
    ApplyConfigurationDefaults(&gConfig, PRESET_BAT_MONITORING);
    // Two channels on one sound card. No palette or contrast file lies beside the test: the
    // tables keep their content and the "not found!" boxes only wait in the queue.
    gConfig.Active[1] = 1;
    gConfig.DeviceSlot[1] = gConfig.DeviceSlot[0];
    gConfig.DeviceType[1] = gConfig.DeviceType[0];
    gConfig.DeviceChannel[1] = 1;
    gConfig.Display = DISPLAY_WAVEFORM;
    gMonitoring = 1;
  }
  void TearDown() override {
    gMonitoring = 0;
    DeleteMonitorDisplay();
    DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
  }

  static uint32_t Pixel(int x, int y) {
    GdiFlush();
    const uint8_t* row = gDisplayBits - static_cast<ptrdiff_t>(y + 1) * gDisplayWidth * 4;
    return *reinterpret_cast<const uint32_t*>(row + 4 * x) & 0xFFFFFF;
  }

  HMENU menu_ = nullptr;
  HMENU logMenu_ = nullptr;
};

TEST_F(MonitorDisplayTest, FullSetUpMakesAClientSizedBottomUpSurface) {
  RECT client;
  GetClientRect(gMainWindow, &client);
  ASSERT_EQ(SetUpMonitorDisplay(gMainWindow, 0), 1);
  ASSERT_NE(gDisplayDC, nullptr);
  DIBSECTION dib{};
  ASSERT_EQ(GetObjectA(gDisplayBitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, client.right);
  EXPECT_EQ(dib.dsBm.bmHeight, client.bottom);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
  EXPECT_GT(dib.dsBmih.biHeight, 0) << "bottom-up";
  EXPECT_EQ(gDisplayBits, static_cast<uint8_t*>(dib.dsBm.bmBits) + client.right * client.bottom * 4);

  // The background is light grey; a waveform strip is black inside its frame.
  const ChannelState& first = gChannelStates[0];
  EXPECT_EQ(Pixel(2, 2), 0xC0C0C0u);
  EXPECT_EQ(Pixel(first.StripX + gStripLeft + 5, first.StripY + 5), 0u);
  EXPECT_EQ(gChannelStates[1].StripY, first.StripY + gChannelStripHeight + 20);

  // One device record for both channels, sized for the run.
  EXPECT_EQ(gDeviceCount, 1);
  EXPECT_EQ(gDeviceStates[0].AssignedCount, 2);
  EXPECT_GT(gDeviceStates[0].RingBytes, 0);
  EXPECT_EQ(gDeviceStates[0].DisplayX, gStripLeft + 1);
  EXPECT_TRUE(GetMenuState(menu_, 123, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu_, 295, MF_BYCOMMAND), UINT(-1)) << "deleted";

  // The LOG-file menu lists the active channels only.
  ASSERT_EQ(GetMenuItemCount(logMenu_), 2);
  char text[64];
  GetMenuStringA(logMenu_, 1633, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), std::string(gConfig.Name[0]) + ".log");
  EXPECT_EQ(GetMenuState(logMenu_, 1640, MF_BYCOMMAND), UINT(-1));
}

TEST_F(MonitorDisplayTest, LevelBarSurfaceIsOnlyAsHighAsTheBars) {
  gConfig.Display = DISPLAY_LEVEL_BARS;
  ASSERT_EQ(SetUpMonitorDisplay(gMainWindow, 0), 1);
  DIBSECTION dib{};
  ASSERT_TRUE(GetObjectA(gDisplayBitmap, sizeof dib, &dib));
  EXPECT_EQ(dib.dsBm.bmHeight, gDisplayTop + 24 * 2);
}

TEST_F(MonitorDisplayTest, ReLayoutKeepsDevicesAndRunningRecordings) {
  ASSERT_EQ(SetUpMonitorDisplay(gMainWindow, 0), 1);
  int32_t ring = gDeviceStates[0].RingBytes;
  gChannelStates[0].HoldCountdown = 777;
  gChannelStates[0].RecordingOpen = 1;
  gDeviceStates[0].AssignedCount = 2;
  gConfig.Display = DISPLAY_SPECTROGRAM;
  MoveWindow(gMainWindow, 0, 0, 1200, 700, FALSE);
  ASSERT_EQ(SetUpMonitorDisplay(gMainWindow, 1), 1);
  RECT client;
  GetClientRect(gMainWindow, &client);
  DIBSECTION dib{};
  ASSERT_TRUE(GetObjectA(gDisplayBitmap, sizeof dib, &dib));
  EXPECT_EQ(dib.dsBm.bmWidth, client.right);
  EXPECT_EQ(gChannelStates[0].HoldCountdown, 777);
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 1);
  EXPECT_EQ(gDeviceStates[0].RingBytes, ring);
  EXPECT_EQ(gChannelStripHeight, gSpectrogramRows);
}

TEST_F(MonitorDisplayTest, DecimatedDeviceFirstRefusesTheStart) {
  gConfig.DeviceType[0] = DECIMATED;
  gConfig.DeviceType[1] = DECIMATED;
  // The refusal box would wait for a click; the test answers it from a timer.
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindOwnWindow("#32770", MESSAGE_CAPTION);
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(SetUpMonitorDisplay(gMainWindow, 0), 0);
  EXPECT_EQ(gMonitoring, 0);
}

// The position line marks the drawing column in each strip of the device's channels: every
// pixel from one below the strip's top to its bottom row is inverted, nothing else, and the
// second draw puts the strip back. A strip that ends too near the client bottom is left alone.
TEST_F(MonitorDisplayTest, PositionLineIsInvertedInTheDeviceStripsAndErasedByTheSecondDraw) {
  gConfig.Display = DISPLAY_SPECTROGRAM;
  gConfig.DeviceType[0] = gConfig.DeviceType[1] = SOUND_CARD;  // the defaults keep the types
  ASSERT_EQ(SetUpMonitorDisplay(gMainWindow, 0), 1);
  DeviceState& d = gDeviceStates[0];
  ASSERT_EQ(d.ChannelCount, 2);
  const int H = gChannelStripHeight;
  RECT client;
  GetClientRect(gMainWindow, &client);
  ChannelState& low = gChannelStates[d.ChannelList[1]];
  const int32_t savedY = low.StripY;
  // Still on the surface, but its bottom comes within 5 pixels of the client bottom.
  low.StripY = client.bottom - GetStripCaptionHeight() - H - 5;
  const ChannelState& top = gChannelStates[d.ChannelList[0]];
  d.PositionLineX = 40;
  const int x = top.StripX + d.PositionLineX;
  auto column = [&](const ChannelState& cs) {
    std::vector<uint32_t> pixels;
    for (int y = cs.StripY; y <= cs.StripY + H + 1; ++y) pixels.push_back(Pixel(cs.StripX + d.PositionLineX, y));
    return pixels;
  };
  const std::vector<uint32_t> before = column(top), beforeLow = column(low);
  const uint32_t beside = Pixel(x + 1, top.StripY + 5);

  DrawDeviceChannelLinks(gDisplayDC, 0);
  const std::vector<uint32_t> drawn = column(top);
  EXPECT_EQ(drawn.front(), before.front()) << "the strip's top row stays";
  for (int k = 1; k <= H; ++k) EXPECT_EQ(drawn[k], ~before[k] & 0xFFFFFF) << "row " << k;
  EXPECT_EQ(drawn.back(), before.back()) << "below the strip";
  EXPECT_EQ(Pixel(x + 1, top.StripY + 5), beside);
  EXPECT_EQ(column(low), beforeLow) << "the strip near the client bottom";

  DrawDeviceChannelLinks(gDisplayDC, 0);
  EXPECT_EQ(column(top), before);
  // No line yet: nothing is drawn.
  d.PositionLineX = 0;
  const std::vector<uint32_t> none = column(top);
  DrawDeviceChannelLinks(gDisplayDC, 0);
  EXPECT_EQ(column(top), none);
  low.StripY = savedY;
}

// Every axis label is drawn whole inside its strip's left margin. Both strips have the same
// axis, so the first column's right edge looks like the second one's, which has no column to
// its right, unless the second column's labels reach into it: wide labels ("14.5" of the
// energy axis at a 15 % range) lost their first digit there, under the first strip's picture.
TEST_F(MonitorDisplayTest, AxisLabelsFitTheStripMargin) {
  const struct {
    int Display;
    float RangeAmplitude;
    const char* WideLabel;  // a label the axis must hold, so that the case is a wide one
  } cases[] = {
      {DISPLAY_ENERGY, 15.0f, "14.5"},
      {DISPLAY_ENERGY, 100.0f, "100"},
      {DISPLAY_WAVEFORM, 15.0f, "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("display " + std::to_string(c.Display) + " range " + std::to_string(c.RangeAmplitude));
    gConfig.Display = static_cast<uint8_t>(c.Display);
    gConfig.DisplayColumns = 2;
    gConfig.DispRangeAmplitude = c.RangeAmplitude;
    ASSERT_EQ(SetUpMonitorDisplay(gMainWindow, 0), 1);
    const ChannelState& second = gChannelStates[1];
    const int H = gChannelStripHeight;
    ASSERT_GT(second.StripX, 0) << "channel 2 in the second column";
    ValueAxis axis;
    if (c.Display == DISPLAY_ENERGY) BuildEnergyAxis(H, gAmplitudeScale, false, &axis);
    else BuildWaveformAxis(H, gWaveformScale, &axis);
    bool wide = false;
    for (int i = 0; i < axis.Count; ++i) wide = wide || std::string(axis.Ticks[i].Label) == c.WideLabel;
    ASSERT_TRUE(wide) << c.WideLabel << " on the axis";

    const int left = second.StripX, labelRight = second.StripX + gStripLeft - 4;
    const int columnWidth = second.StripX - gChannelStates[0].StripX;
    ASSERT_EQ(second.StripY, gChannelStates[0].StripY);
    ASSERT_LE(left + columnWidth, gDisplayWidth);
    int differing = 0, inside = 0;
    for (int y = second.StripY - 10; y < second.StripY + H + 10; ++y) {
      for (int x = left - 12; x < left; ++x) differing += Pixel(x, y) != Pixel(x + columnWidth, y);
      for (int x = left; x < labelRight; ++x) inside += Pixel(x, y) == 0u;
    }
    EXPECT_EQ(differing, 0) << "the second column's labels reach into the first";
    EXPECT_GT(inside, 0) << "the labels are drawn";
    DeleteMonitorDisplay();
  }
}

}  // namespace
