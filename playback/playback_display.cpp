// What the user sees of a playing file: the level meters of the playlist and volume windows
// and the remaining time in the titles.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/main_window_handle.h"
#include "common/paths.h"
#include "common/ticks.h"
#include "engine/block_processing.h"
#include "engine/device_state.h"
#include "engine/platform_hooks.h"
#include "playback/level_meter.h"
#include "playback/playback_title.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"

namespace {

constexpr int METER_ROWS = 16;
// The playlist and volume windows both draw with this row, so they share one held peak per
// channel. Four bars use rows 8 to 11 of the 16.
constexpr int PLAYBACK_METER_ROW = 8;
constexpr int PLAYLIST_METER_Y = 8;
constexpr int VOLUME_METER_X = 30, VOLUME_METER_Y = 6;
constexpr int FRAME_RIGHT = 102, FRAME_BOTTOM = 19;
// The marks are 22 columns, about 10 dB, apart; 54, 76 and 98 are also where
// LevelMeterColumnColour changes colour.
constexpr int TICKS[] = {98, 76, 54, 32, 10};
constexpr int CROSS_WIDTH = 100, CROSS_HEIGHT = 17;
constexpr COLORREF LIGHT_GREY = RGB(192, 192, 192);
constexpr COLORREF GRID_GREY = RGB(128, 128, 128);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF CROSS_COLOUR = RGB(255, 64, 0);
constexpr int TITLE_SIZE = 1024;

LevelMeterPeak gMeterRows[METER_ROWS];
// Whether a meter window last showed the mute cross: the playlist window, and any other.
bool gPlaylistCrossShown;
bool gOtherCrossShown;

// Right and bottom are exclusive, as FillRect takes them, so a one pixel line needs right = left +
// 1.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT area{left, top, right, bottom};
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void DrawFrame(HDC dc, int x, int y) {
  Fill(dc, x - 2, y + FRAME_BOTTOM, x + FRAME_RIGHT + 1, y + FRAME_BOTTOM + 1, WHITE);
  Fill(dc, x + FRAME_RIGHT, y - 2, x + FRAME_RIGHT + 1, y + FRAME_BOTTOM + 1, WHITE);
  Fill(dc, x - 2, y - 2, x + FRAME_RIGHT, y - 1, GRID_GREY);
  Fill(dc, x - 2, y - 2, x - 1, y + FRAME_BOTTOM, GRID_GREY);
  // The marks run through the whole height. The bars are painted over them later and leave them
  // visible above, below and between the bars.
  for (int tick : TICKS) Fill(dc, x + tick, y - 2, x + tick + 1, y + FRAME_BOTTOM + 1, GRID_GREY);
}

// One bar: runs of columns of one colour at a time.
void DrawBar(HDC dc, int x, int top, int height, int length, int heldLength) {
  int from = 0;
  COLORREF colour = 0;
  // The loop goes one column past the end, where CLR_INVALID differs from every real colour and so
  // flushes the last run. With length and held length 60, three fills result: 0 to 53 dark green,
  // 54 to 60 green and 61 to 101 grey.
  for (int i = 0; i <= LEVEL_METER_COLUMNS; ++i) {
    const COLORREF next = i == LEVEL_METER_COLUMNS ? CLR_INVALID
                          : IsLevelMeterColumnLit(i, length, heldLength)
                              ? static_cast<COLORREF>(LevelMeterColumnColour(i))
                              : LIGHT_GREY;
    if (i > 0 && next != colour) {
      Fill(dc, x + from, top, x + i, top + height, colour);
      from = i;
    }
    colour = next;
  }
}

void DrawCross(HDC dc, int x, int y) {
  HPEN pen = CreatePen(PS_SOLID, 1, CROSS_COLOUR);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x, y, nullptr);
  LineTo(dc, x + CROSS_WIDTH, y + CROSS_HEIGHT);
  MoveToEx(dc, x, y + CROSS_HEIGHT, nullptr);
  LineTo(dc, x + CROSS_WIDTH, y);
  // The old pen goes back first, because GDI does not delete an object that is still selected.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Builds the new title from the current one. If composing is refused the title stays, and an
// identical text is not set again, which spares a repaint.
void SetPlayingTitle(HWND window, const char* fileName, const char* remaining) {
  if (!window) return;
  char title[TITLE_SIZE] = "", playing[TITLE_SIZE];
  GetWindowTextA(window, title, sizeof title);
  if (!ComposePlayingTitle(title, fileName, remaining, playing, sizeof playing)) return;
  if (std::strcmp(title, playing) != 0) SetWindowTextA(window, playing);
}

}  // namespace

void ResetPlaybackPeakHold() {
  for (int k = 0; k < LEVEL_METER_MAX_BARS; ++k) gMeterRows[PLAYBACK_METER_ROW + k] = LevelMeterPeak{};
}

// Returns 0 without drawing when a peak the channel count needs is negative. RefillNiDaqmxPlayback
// reports -1 when it made no new block, so the last picture then stays.
int DrawLevelMeter(HWND window, int x, int y, int row, int peak1, int peak2, int peak3, int peak4,
                   int channels, int clear) {
  if (!window || peak1 < 0 || channels <= 0) return 0;
  if (channels == 2 && peak2 < 0) return 0;
  if (channels == 4 && (peak2 < 0 || peak3 < 0 || peak4 < 0)) return 0;
  HDC dc = GetDC(window);
  if (!dc) return 0;
  gTimeNow = gPlatformHooks.CalendarSeconds();
  const uint64_t now = ReadTickMs();
  DrawFrame(dc, x, y);
  const int peaks[LEVEL_METER_MAX_BARS] = {peak1, peak2, peak3, peak4};
  const int bars = CountLevelMeterBars(channels);
  for (int k = 0; k < bars; ++k) {
    int top = 0, height = 0;
    LocateLevelMeterBar(bars, k, &top, &height);
    const int value = peaks[k] > 0 ? peaks[k] : 0;
    // A row outside the table gets a fresh peak on each call, so its mark sits at the end of the
    // present bar and nothing is held.
    LevelMeterPeak unused{};
    LevelMeterPeak& held = row >= 0 && row + k < METER_ROWS ? gMeterRows[row + k] : unused;
    // This has to come before DrawBar, which also shows held.Held as updated here.
    const int shown = StepLevelMeterPeak(&held, value, now, clear);
    DrawBar(dc, x, y + top, height, ComputeLevelMeterLength(shown), ComputeLevelMeterLength(held.Held));
  }
  bool& crossShown = window == gPlaylistWindow ? gPlaylistCrossShown : gOtherCrossShown;
  if (gPlaybackGateClosed || gPlaybackMuted) {
    DrawCross(dc, x, y);
    crossShown = true;
  } else {
    // The cross goes with one repaint; the next draw shows the bars again.
    if (crossShown) Fill(dc, x - 1, y - 1, x + 103, y + 18, LIGHT_GREY);
    crossShown = false;
  }
  ReleaseDC(window, dc);
  return 1;
}

void DrawPlaybackMeters(int peak1, int peak2, int clear) {
  // The channel count comes from the playback record, while at most two peaks are passed: bars 3
  // and 4 of a four channel file stay at 0.
  const int channels = gDeviceStates[PLAYBACK_DEVICE_STATE].ChannelCount;
  if (gPlaylistWindow)
    DrawLevelMeter(gPlaylistWindow, gPlaylist.MeterX, PLAYLIST_METER_Y, PLAYBACK_METER_ROW, peak1, peak2, 0, 0,
                   channels, clear);
  if (gPlaylist.VolumeWindow)
    DrawLevelMeter(static_cast<HWND>(gPlaylist.VolumeWindow), VOLUME_METER_X, VOLUME_METER_Y, PLAYBACK_METER_ROW,
                   peak1, peak2, 0, 0, channels, clear);
}

void UpdatePlaybackTitle(HWND playlistWindow, uint8_t device, int clear) {
  char remaining[64] = "";
  const char* fileName = "";
  // With clear set the device is not looked at, and the empty texts remove time and name.
  if (!clear && device < DEVICE_STATE_COUNT) {
    const DeviceState& d = gDeviceStates[device];
    FormatRemainingPlayTime(d.SourceFile != nullptr, d.RemainingBytes, d.BytesPerSample, d.FileChannels,
                            d.PlayRate, remaining, sizeof remaining);
    const char* path = GetPlaybackSourcePath(device);
    fileName = path + GetFileNameOffset(path);
  }
  if (playlistWindow) SetDlgItemTextA(playlistWindow, IDC_PL_COUNTDOWN, remaining);
  SetPlayingTitle(gMainWindow, fileName, remaining);
  SetPlayingTitle(gTouchPanelWindow, fileName, remaining);
}
