// What a playing file shows: the level meter's pixels read back from its window, the playing
// text in the titles, and the volume window of the program's dialog driven through its
// controls.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ticks.h"
#include "engine/device_state.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "settings/settings_blocks.h"
#include "tests/playback_controls/controls_fixture.h"
#include "tests/rig/screen_capture.h"
#include "tools/probe/probe_lib.h"
#include "ui/timers.h"

namespace {

constexpr COLORREF LIGHT_GREY = RGB(192, 192, 192);
constexpr COLORREF CROSS = RGB(255, 64, 0);
constexpr int X = 20, Y = 10;  // where the tests draw the meter

uint64_t gNowMs = 100000;
uint64_t TestTicks() { return gNowMs; }

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND || message == WM_PAINT) {
    ValidateRect(window, nullptr);
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window of its own for meters, not covered by the others.
HWND MeterWindow(int index) {
  static HWND windows[2];
  if (windows[index]) return windows[index];
  static bool registered = [] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ControlsMeterWindow";
    return RegisterClassA(&windowClass) != 0;
  }();
  (void)registered;
  windows[index] = CreateWindowA("ControlsMeterWindow", "meter", WS_POPUP | WS_VISIBLE, 20 + 200 * index, 300, 180, 60,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return windows[index];
}

// The lit columns of the bar's row: neither the bar's grey nor anything outside the bar.
int LitColumns(HWND window, int x, int row) {
  const Capture capture = CaptureWindow(window, RECT{x, row, x + 102, row + 1});
  int lit = 0;
  for (int i = 0; i < 102; ++i)
    if (capture.At(x + i, row) != LIGHT_GREY) ++lit;
  return lit;
}

COLORREF PixelAt(HWND window, int x, int y) {
  return CaptureWindow(window, RECT{x, y, x + 1, y + 1}).At(x, y);
}

int CountIn(HWND window, const RECT& area, COLORREF colour) {
  const Capture capture = CaptureWindow(window, area);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (capture.At(x, y) == colour) ++count;
  return count;
}

class PlaybackDisplayTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    savedTicks_ = gTickSource;
    gTickSource = TestTicks;
  }
  void TearDown() override {
    gTickSource = savedTicks_;
    gPlaylistWindow = nullptr;
    gPlaybackMuted = 0;
    ControlsTest::TearDown();
  }
  int Draw(HWND window, int peak1, int peak2 = 0, int channels = 1, int clear = 0) {
    return DrawLevelMeter(window, X, Y, 8, peak1, peak2, 0, 0, channels, clear);
  }
  TickSource savedTicks_ = nullptr;
};

TEST_F(PlaybackDisplayTest, MeterBarsFollowThePeaksOnTheLogScale) {
  HWND window = MeterWindow(0);
  const struct {
    int Peak, Lit;  // the value's columns and the held peak's mark beside them
  } cases[] = {{32767, 100}, {16384, 88}, {3277, 58}, {147, 1}, {0, 1}};
  for (const auto& c : cases) {
    Draw(window, 0, 0, 1, 1);
    ASSERT_EQ(Draw(window, c.Peak), 1);
    EXPECT_EQ(LitColumns(window, X, Y + 9), c.Lit) << c.Peak;
  }
  Draw(window, 0, 0, 1, 1);
  Draw(window, 32767);
  const struct {
    int Column;
    COLORREF Colour;
  } zones[] = {{0, RGB(0, 128, 0)},   {53, RGB(0, 128, 0)},   {54, RGB(0, 200, 0)}, {75, RGB(0, 200, 0)},
               {76, RGB(255, 255, 0)}, {97, RGB(255, 255, 0)}, {98, CROSS},          {100, LIGHT_GREY}};
  for (const auto& z : zones) EXPECT_EQ(PixelAt(window, X + z.Column, Y + 9), z.Colour) << z.Column;
  // The frame: white at the bottom and right, grey at the top and left, a tick at 54.
  EXPECT_EQ(PixelAt(window, X + 40, Y + 19), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(window, X + 102, Y + 5), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(window, X + 40, Y - 2), RGB(128, 128, 128));
  EXPECT_EQ(PixelAt(window, X - 2, Y + 5), RGB(128, 128, 128));
  EXPECT_EQ(PixelAt(window, X + 54, Y + 18), RGB(128, 128, 128));
  // Two channels: two bars of 8 rows, 10 apart.
  Draw(window, 0, 0, 2, 1);
  Draw(window, 32767, 3277, 2);
  EXPECT_EQ(LitColumns(window, X, Y + 3), 100);
  EXPECT_EQ(LitColumns(window, X, Y + 13), 58);
  // Nothing is drawn without a window, without channels or while a value is still missing.
  Draw(window, 0, 0, 1, 1);
  const struct {
    HWND Window;
    int Peaks[4];
    int Channels;
  } refused[] = {{nullptr, {32767, 0, 0, 0}, 1}, {window, {-1, 0, 0, 0}, 1}, {window, {32767, 0, 0, 0}, 0},
                 {window, {32767, -1, 0, 0}, 2}, {window, {32767, 0, 0, -1}, 4}};
  for (const auto& r : refused) {
    EXPECT_EQ(DrawLevelMeter(r.Window, X, Y, 8, r.Peaks[0], r.Peaks[1], r.Peaks[2], r.Peaks[3], r.Channels, 0), 0);
    EXPECT_EQ(LitColumns(window, X, Y + 9), 1) << r.Channels;
  }
}

TEST_F(PlaybackDisplayTest, HeldPeakStaysOneSecond) {
  HWND window = MeterWindow(0);
  Draw(window, 0, 0, 1, 1);
  Draw(window, 32767);
  gNowMs += 1000;
  Draw(window, 0);
  EXPECT_EQ(PixelAt(window, X + 99, Y + 9), CROSS) << "the mark of the held peak";
  EXPECT_EQ(LitColumns(window, X, Y + 9), 2);  // the mark at 98 and 99; no bar for 0
  gNowMs += 1;
  Draw(window, 0);
  EXPECT_EQ(LitColumns(window, X, Y + 9), 1);
  // A start drops the held peaks of the playback rows at once.
  Draw(window, 32767);
  ResetPlaybackPeakHold();
  Draw(window, 0);
  EXPECT_EQ(LitColumns(window, X, Y + 9), 1);
}

// The cross while muted (or the gate closed), and one grey repaint of its window after it.
TEST_F(PlaybackDisplayTest, MuteCrossAndTheOneGreyRepaint) {
  HWND other = MeterWindow(0), playlist = MeterWindow(1);
  gPlaylistWindow = playlist;
  const RECT bars{X, Y, X + 102, Y + 18};
  for (HWND window : {other, playlist}) Draw(window, 0, 0, 1, 1);
  gPlaybackMuted = 1;
  Draw(other, 16384);
  EXPECT_GT(CountIn(other, bars, CROSS), 150);
  EXPECT_EQ(PixelAt(other, X + 50, Y + 8), CROSS);
  gPlaybackMuted = 0;
  gPlaybackGateClosed = 1;
  Draw(playlist, 16384);
  EXPECT_EQ(PixelAt(playlist, X + 50, Y + 8), CROSS);
  gPlaybackGateClosed = 0;
  // Each window's first draw after the cross paints its meter grey; the next one shows the bar.
  for (HWND window : {other, playlist}) {
    Draw(window, 16384);
    EXPECT_EQ(CountIn(window, bars, LIGHT_GREY), 102 * 18);
    Draw(window, 16384);
    EXPECT_EQ(LitColumns(window, X, Y + 9), 88);
    EXPECT_EQ(CountIn(window, bars, CROSS), 0);
  }
}

// The playback's two callers draw one meter: the playlist window's at (MeterX, 8) and the
// volume window's at (30, 6), both on rows 8 and 9.
TEST_F(PlaybackDisplayTest, PlaybackMetersOfBothCallers) {
  gDeviceStates[PLAYBACK_DEVICE_STATE].ChannelCount = 2;
  ShowPlaybackVolumeWindow(gMainWindow);
  HWND volume = static_cast<HWND>(gPlaylist.VolumeWindow);
  ASSERT_NE(volume, nullptr);
  SetWindowPos(volume, HWND_TOP, 600, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  PumpMessagesFor(100);
  DrawPlaybackMeters(0, 0, 1);
  ShowPlaybackLevels(32767, 3277);  // the NI-DAQmx timer's and the returned buffer's way
  EXPECT_EQ(LitColumns(volume, 30, 6 + 3), 100);
  EXPECT_EQ(LitColumns(volume, 30, 6 + 13), 58);
  DrawPlaybackMeters(3277, 32767, 0);  // the start's way; the held peaks stay from before
  EXPECT_EQ(LitColumns(volume, 30, 6 + 3), 59);
  EXPECT_EQ(LitColumns(volume, 30, 6 + 13), 100);
  DrawPlaybackMeters(0, 0, 1);
  EXPECT_EQ(LitColumns(volume, 30, 6 + 3), 1);
}

TEST_F(PlaybackDisplayTest, TitlesShowTheFileAndItsRemainingTime) {
  files_.push_back(folder_ + "a.wav");
  WriteConstantWav(files_.back(), 7000, 4.0);  // longer than the buffers read at the start
  std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", files_.back().c_str());
  HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST), gMainWindow,
                                  TouchPanelPlaylistDlgProc, 0);
  CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAYLIST), gMainWindow, PlaylistDlgProc, 0);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(gPlaylistWindow, nullptr);
  const std::string main = GetWindowCaption(gMainWindow), touch = GetWindowCaption(panel);
  auto countdown = [] {
    char text[64] = "";
    GetDlgItemTextA(gPlaylistWindow, IDC_PL_COUNTDOWN, text, sizeof text);
    return std::string(text);
  };
  // 65.5 s left of a 16-bit stereo file at 48 kHz.
  DeviceState& d = gDeviceStates[PLAYBACK_DEVICE_STATE];
  d.ConfigSlot = 10;
  d.SourceFile = CreateFileA(gPlayFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  d.RemainingBytes = 65500LL * 48 * 4;
  d.BytesPerSample = 2;
  d.FileChannels = 2;
  d.PlayRate = 48000;
  UpdatePlaybackTitle(gPlaylistWindow, PLAYBACK_DEVICE_STATE, 0);
  EXPECT_EQ(GetWindowCaption(gMainWindow), main + " playing a.wav 00:01:05.5");
  EXPECT_EQ(GetWindowCaption(panel), touch + " playing a.wav 00:01:05.5");
  EXPECT_EQ(countdown(), "00:01:05.5");
  // No rate, no file: no time, and the titles lose the text.
  d.PlayRate = 0;
  UpdatePlaybackTitle(gPlaylistWindow, PLAYBACK_DEVICE_STATE, 0);
  EXPECT_EQ(GetWindowCaption(gMainWindow), main);
  EXPECT_EQ(countdown(), "");
  d.PlayRate = 48000;
  UpdatePlaybackTitle(gPlaylistWindow, PLAYBACK_DEVICE_STATE, 0);
  StopPlayback(gMainWindow, PLAYBACK_DEVICE_STATE);
  EXPECT_EQ(d.SourceFile, nullptr);
  EXPECT_EQ(GetWindowCaption(gMainWindow), main);
  EXPECT_EQ(GetWindowCaption(panel), touch);
  EXPECT_EQ(countdown(), "");

  // While a real file plays the refills show its time; its end takes it away.
  ASSERT_EQ(StartPlayback(gMainWindow, 0, 0), 1);
  EXPECT_TRUE(PumpMessagesUntil([&] { return GetWindowCaption(gMainWindow).rfind(main + " playing a.wav 00:00:0", 0) == 0; },
                        3000))
      << GetWindowCaption(gMainWindow);
  ASSERT_TRUE(WaitForPlaybackEnd());
  EXPECT_EQ(GetWindowCaption(gMainWindow), main);
  // A title without a ")" from its third character on is left alone.
  for (const char* title : {"Quorvel TOLVANE", "x) title"}) {
    SetWindowTextA(gMainWindow, title);
    d.SourceFile = CreateFileA(gPlayFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    UpdatePlaybackTitle(gPlaylistWindow, PLAYBACK_DEVICE_STATE, 0);
    EXPECT_EQ(GetWindowCaption(gMainWindow), title);
    CloseHandle(d.SourceFile);
    d.SourceFile = nullptr;
  }
  SendMessageA(panel, WM_CLOSE, 0, 0);
}

class VolumeWindowTest : public ControlsTest {
 protected:
  HWND Open(int channels) {
    gDeviceStates[PLAYBACK_DEVICE_STATE].ChannelCount = channels;
    ShowPlaybackVolumeWindow(gMainWindow);
    HWND window = static_cast<HWND>(gPlaylist.VolumeWindow);
    EXPECT_NE(window, nullptr);
    return window;
  }
  std::vector<std::string> Texts(HWND window) {
    std::vector<std::string> texts;
    for (int id : {IDC_PV_TEXT1, IDC_PV_TEXT2, IDC_PV_TEXT3, IDC_PV_TEXT4}) {
      char text[32] = "";
      GetDlgItemTextA(window, id, text, sizeof text);
      texts.emplace_back(text);
    }
    return texts;
  }
  void Click(HWND window, int id) {
    ASSERT_TRUE(ClickDialogControl(window, id));
    PumpMessagesFor(30);
  }
  // Moves the row's track bar as the user's drag ends there.
  void Slide(HWND window, int id, int position) {
    HWND track = GetDlgItem(window, id);
    SendMessageA(track, TBM_SETPOS, TRUE, position);
    PostWindowMessage(window, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(track));
    PumpMessagesFor(30);
  }
};

TEST_F(VolumeWindowTest, GangedAndIndividualRowsMuteAndDefaults) {
  HWND window = Open(4);
  ASSERT_NE(window, nullptr);
  // First opened: right of the main window; the place is kept.
  RECT main{}, rect{};
  GetWindowRect(gMainWindow, &main);
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, main.right + 7);
  EXPECT_EQ(gPlaylistSettings.VolPosX, rect.left);
  EXPECT_EQ(gPlaylistSettings.VolPosY, rect.top);
  EXPECT_EQ(Texts(window), (std::vector<std::string>{"+0 dB", "+0 dB", "+0 dB", "+0 dB"}));
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PV_GANGED4), BST_CHECKED);
  // Ganged: row 3's track bar sets all four; "+" at +24 stays there.
  Slide(window, IDC_PV_TRACK3, -12);
  EXPECT_EQ(Texts(window), (std::vector<std::string>{"-12 dB", "-12 dB", "-12 dB", "-12 dB"}));
  EXPECT_EQ(SendDlgItemMessageA(window, IDC_PV_TRACK1, TBM_GETPOS, 0, 0), -12);
  Slide(window, IDC_PV_TRACK1, 24);
  Click(window, IDC_PV_PLUS1);
  EXPECT_EQ(Texts(window), (std::vector<std::string>{"+24 dB", "+24 dB", "+24 dB", "+24 dB"}));
  EXPECT_EQ(gPlaylistSettings.VolumeDb[3], 24);
  // Individual: each row on its own, down to -96 dB.
  CheckDlgButton(window, IDC_PV_GANGED4, BST_UNCHECKED);
  Click(window, IDC_PV_GANGED4);
  EXPECT_EQ(gPlaylistSettings.Individual, 1);
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PV_GANGED2), BST_UNCHECKED);
  Slide(window, IDC_PV_TRACK2, -96);
  Click(window, IDC_PV_MINUS2);
  Click(window, IDC_PV_MINUS4);
  EXPECT_EQ(Texts(window), (std::vector<std::string>{"+24 dB", "-96 dB", "+24 dB", "+23 dB"}));
  // Ganged again: rows 2 to 4 take row 1's value.
  CheckDlgButton(window, IDC_PV_GANGED2, BST_CHECKED);
  Click(window, IDC_PV_GANGED2);
  EXPECT_EQ(gPlaylistSettings.Individual, 0);
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PV_GANGED4), BST_CHECKED);
  EXPECT_EQ(Texts(window), (std::vector<std::string>{"+24 dB", "+24 dB", "+24 dB", "+24 dB"}));
  // Mute and launch follow their boxes; mute checks the menu item.
  CheckDlgButton(window, IDC_PV_MUTE, BST_CHECKED);
  Click(window, IDC_PV_MUTE);
  EXPECT_EQ(gPlaybackMuted, 1);
  EXPECT_TRUE(IsMenuChecked(252));
  CheckDlgButton(window, IDC_PV_LAUNCH, BST_CHECKED);
  Click(window, IDC_PV_LAUNCH);
  EXPECT_EQ(gPlaylistSettings.AutoLaunch, 1);
  // The menu's volume step shows in the window.
  SendMessageA(gMainWindow, WM_COMMAND, 191, 0);
  EXPECT_EQ(Texts(window)[0], "+23 dB");
  // "Default!": 0 dB ganged, not muted.
  CheckDlgButton(window, IDC_PV_GANGED2, BST_UNCHECKED);
  Click(window, IDC_PV_GANGED2);
  Click(window, IDC_PV_DEFAULT);
  EXPECT_EQ(Texts(window), (std::vector<std::string>{"+0 dB", "+0 dB", "+0 dB", "+0 dB"}));
  EXPECT_EQ(gPlaylistSettings.Individual, 0);
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PV_GANGED2), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PV_GANGED4), BST_CHECKED);
  EXPECT_EQ(gPlaybackMuted, 0);
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PV_MUTE), BST_UNCHECKED);
  EXPECT_FALSE(IsMenuChecked(252));
  // Closed and opened again: at the place it was moved to.
  SetWindowPos(window, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpMessagesFor(30);
  PostWindowMessage(window, WM_COMMAND, IDCANCEL, 0);
  PumpMessagesFor(50);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(gPlaylist.VolumeWindow, nullptr);
  window = Open(4);
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 250);
}

TEST_F(VolumeWindowTest, RowsForOneToFourChannels) {
  const int track[] = {IDC_PV_TRACK1, IDC_PV_TRACK2, IDC_PV_TRACK3, IDC_PV_TRACK4};
  const struct {
    int Channels, Rows;
    bool Ganged2, Ganged4;
    int Bottom;  // the control the window ends 12 pixels below
  } cases[] = {{1, 1, false, false, IDC_PV_MINUS1},  {2, 2, true, false, IDC_PV_GANGED2},
               {3, 3, false, true, IDC_PV_GANGED4},  {4, 4, false, true, IDC_PV_GANGED4},
               {6, 4, false, true, IDC_PV_GANGED4},  {0, 2, true, false, IDC_PV_GANGED2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Channels);
    HWND window = Open(c.Channels);
    ASSERT_NE(window, nullptr);
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(IsWindowVisible(GetDlgItem(window, track[row])) != 0, row < c.Rows) << "row " << row + 1;
    EXPECT_EQ(IsWindowVisible(GetDlgItem(window, IDC_PV_GANGED2)) != 0, c.Ganged2);
    EXPECT_EQ(IsWindowVisible(GetDlgItem(window, IDC_PV_GANGED4)) != 0, c.Ganged4);
    RECT rect{}, below{};
    GetWindowRect(window, &rect);
    GetWindowRect(GetDlgItem(window, c.Bottom), &below);
    EXPECT_EQ(rect.bottom, below.bottom + 12);
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(gPlaylist.VolumeWindow, nullptr);
  }
}

}  // namespace
