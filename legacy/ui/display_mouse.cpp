/*
 * Lets the mouse drag the trigger band lines, the heterodyne centre and the energy threshold, and
 * keeps cursor, help id and readout up to date. HandleMonitorDisplayMouse is the entry: a press
 * looks for a line near the pointer and records it in gDrag, a move first drags the held line and
 * then refreshes the hover state, and a release clears gDrag and the time reference. Drag updates
 * the channel's running state together with the matching settings and moves the marks beside the
 * strips. Without monitoring no line can be grabbed or moved.
 */
#include "legacy/ui/display_mouse.h"

#include <cstdlib>

#include "legacy/engine/acoustic_monitor.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/button_bar.h"
#include "legacy/ui/display_marks.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/monitor_display.h"

namespace {

constexpr int HELP_TIME_MEASUREMENT = 216;
constexpr int HELP_MOVE_BAND = 78;
constexpr int HELP_TUNE_HETERODYNE = 218;
constexpr int HELP_MOVE_THRESHOLD = 77;
constexpr int OSCILLATOR_TABLES_PER_SECOND = 100;

enum class HeldLine { NONE, LOWER, UPPER, CENTRE, THRESHOLD };

// The line being held, NONE between drags. GrabOffset is how far below the line the press was, and
// LineY is where its mark was last drawn.
struct DragState {
  HeldLine Line = HeldLine::NONE;
  int Channel = 0;
  int GrabOffset = 0;
  int LineY = 0;
};
DragState gDrag;

// A setting below 1 counts as 1, because the value serves as a factor and a divisor.
int Enlarge() { return gConfig.Enlarge < 1 ? 1 : gConfig.Enlarge; }

int LowerY(int channel) { return GetStripRowY(gChannels[channel].DisplayY, gChannels[channel].LowerBin * Enlarge()); }
int UpperY(int channel) { return GetStripRowY(gChannels[channel].DisplayY, gChannels[channel].UpperBin * Enlarge()); }
int CentreY(int channel) { return GetStripRowY(gChannels[channel].DisplayY, gChannels[channel].MonitorCenterRow); }
int ThresholdY(int channel) {
  const ChannelState& state = gChannels[channel];
  // LevelThreshold is in hundredths of a percent: 5000 (50 percent) in a strip 200 high at scale
  // 0.0001 lies at row 100.
  return GetStripRowY(state.DisplayY, static_cast<int32_t>(state.LevelThreshold * gStripHeight * CurrentEnergyScale()));
}
// The comparison is strict, so a radius of 3 reaches 2 pixels to either side.
bool Near(int y, int lineY) { return std::abs(y - lineY) < GRAB_RADIUS; }
bool IsHeterodyne(int channel) { return gMonitorSettings[channel].Mode == HETERODYNE_MONITOR; }

// The line under y of a channel, lower band line first.
HeldLine LineAt(int channel, int y, int* lineY) {
  if (gConfig.Display == DISPLAY_SPECTROGRAM) {
    // Each test overwrites lineY, so it is the height of the found line only when the result is
    // not NONE. Where both band lines are in reach, the lower one is taken.
    if (Near(y, *lineY = LowerY(channel))) return HeldLine::LOWER;
    if (Near(y, *lineY = UpperY(channel))) return HeldLine::UPPER;
    if (IsHeterodyne(channel) && Near(y, *lineY = CentreY(channel))) return HeldLine::CENTRE;
  } else if (gConfig.Display == DISPLAY_ENERGY) {
    if (Near(y, *lineY = ThresholdY(channel))) return HeldLine::THRESHOLD;
  }
  return HeldLine::NONE;
}

void Press(HWND window, int x, int y) {
  HCURSOR cursor = gArrowCursor;
  gTimeReferenceX = x;
  gDrag = DragState{};
  // The first shown channel with a line in reach wins. Without monitoring the loop does not run,
  // yet the time reference above is still set.
  for (int channel = 0; gMonitoring && channel < CHANNEL_COUNT; ++channel) {
    if (!IsChannelShown(channel)) continue;
    int lineY = 0;
    const HeldLine line = LineAt(channel, y, &lineY);
    if (line == HeldLine::NONE) continue;
    gDrag = DragState{line, channel, y - lineY, lineY};
    cursor = gSizingCursor;
    // With the capture the window goes on receiving moves and the release when the pointer leaves
    // it.
    SetCapture(window);
    break;
  }
  SetCursor(cursor);
}

void MoveMarks(HWND window, int newY) {
  // The first call erases the mark at the old height by inverting it again, so LineY must be
  // exactly where it was last drawn.
  DrawChannelMarkTicks(window, gDrag.LineY);
  gDrag.LineY = newY;
  DrawChannelMarkTicks(window, gDrag.LineY);
}

void Drag(HWND window, int y) {
  const int channel = gDrag.Channel;
  ChannelState& state = gChannels[channel];
  const int32_t rate = GetChannelDisplayRate(channel);
  const int n = gConfig.FftLength;
  const int e = Enlarge();
  // The grab offset keeps the line from jumping to the pointer. With strip top 46, height 256, the
  // line at 200 and a press at 202, the row is 2 + 256 + 46 - 202 + 1 = 103, the same as for y 200
  // without an offset.
  const int32_t row = DraggedRow(gDrag.GrabOffset, gStripHeight, state.DisplayY, y);
  switch (gDrag.Line) {
    case HeldLine::LOWER:
      state.LowerBin = DragLowerBin(row, state.UpperBin, n, e);
      gConfig.TriggerFreqLow[channel] = BinFrequency(state.LowerBin, rate, n);
      // LowerY reads the bin just stored, so the mark moves in whole bins and not with each pixel.
      MoveMarks(window, LowerY(channel));
      break;
    case HeldLine::UPPER:
      state.UpperBin = DragUpperBin(row, state.LowerBin, n, e);
      gConfig.TriggerFreqHigh[channel] = BinFrequency(state.UpperBin, rate, n);
      MoveMarks(window, UpperY(channel));
      break;
    case HeldLine::CENTRE: {
      // The centre stays between 0 and the row of half the sample rate.
      int32_t r = row > n * e / 2 ? n * e / 2 : row;
      if (r < 0) r = 0;
      state.MonitorCenterRow = r;
      MonitorSettings& monitor = gMonitorSettings[channel];
      // Row 0 keeps the former frequency instead of setting 0 Hz. Row 82 at rate 250000, FFT
      // length 512 and Enlarge 1 gives 40039 Hz.
      if (r != 0) monitor.Centre = static_cast<int32_t>(static_cast<double>(r) * rate / (static_cast<double>(n) * e));
      monitor.Centre = MakeSineTone(monitor.Centre, rate, nullptr, rate / OSCILLATOR_TABLES_PER_SECOND);
      MoveMarks(window, CentreY(channel));
      break;
    }
    case HeldLine::THRESHOLD: {
      const int32_t percent = DragThresholdPercent(row, gStripHeight, CurrentEnergyScale());
      // The running threshold is in hundredths of a percent and the setting in percent: 50 is
      // stored as 5000 and as 50.0.
      state.LevelThreshold = percent * 100;
      state.EnergyRow = static_cast<int32_t>(state.LevelThreshold * gStripHeight * CurrentEnergyScale());
      gConfig.TriggerLevel[channel] = static_cast<float>(percent);
      MoveMarks(window, ThresholdY(channel));
      break;
    }
    case HeldLine::NONE:
      break;
  }
}

void Hover(HWND window, int x, int y) {
  HCURSOR cursor = gArrowCursor;
  bool readout = false;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!IsChannelShown(channel)) continue;
    const ChannelState& state = gChannels[channel];
    if (gConfig.Display == DISPLAY_SPECTROGRAM) {
      if (state.DisplayY < y && y < state.DisplayY + gStripHeight && gStripLeft < x && x < gStripLeft + gStripWidth) {
        DrawCursorReadout(window, channel, x, y, 1);
        readout = true;
        cursor = gStripCursor ? gStripCursor : gArrowCursor;
        gHoverHelpId = HELP_TIME_MEASUREMENT;
      }
      // Tested after the strip area, so near a line the sizing cursor and its help replace those
      // of the strip, while the readout stays.
      if (Near(y, LowerY(channel)) || Near(y, UpperY(channel))) {
        cursor = gSizingCursor;
        gHoverHelpId = HELP_MOVE_BAND;
      } else if (IsHeterodyne(channel) && Near(y, CentreY(channel))) {
        cursor = gSizingCursor;
        gHoverHelpId = HELP_TUNE_HETERODYNE;
      }
    } else if (gConfig.Display == DISPLAY_ENERGY && Near(y, ThresholdY(channel))) {
      cursor = gSizingCursor;
      gHoverHelpId = HELP_MOVE_THRESHOLD;
    }
  }
  // A held line may have stopped at its limit away from the pointer; the sizing cursor stays all
  // the same.
  if (gDrag.Line != HeldLine::NONE) cursor = gSizingCursor;
  SetCursor(cursor);
  // Clears the field once the pointer is over no spectrogram strip.
  if (!readout) DrawCursorReadout(window, 0, 0, 0, 0);
}

}  // namespace

void HandleMonitorDisplayMouse(HWND window, UINT message, int x, int y) {
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(window, x, y);
      break;
    case WM_MOUSEMOVE:
      // Reset at each move, so that no help id outlasts the place it belongs to; Hover sets it
      // anew.
      gHoverHelpId = 0;
      if (!gMonitoring) {
        SetCursor(gArrowCursor);
        DrawCursorReadout(window, 0, 0, 0, 0);
        break;
      }
      // Dragging comes first, so that Hover tests the pointer against the line's new position.
      if (gDrag.Line != HeldLine::NONE) Drag(window, y);
      Hover(window, x, y);
      break;
    case WM_LBUTTONUP:
      // The capture was taken only if a line was grabbed, so it is released only then.
      if (gDrag.Line != HeldLine::NONE) ReleaseCapture();
      gDrag = DragState{};
      gTimeReferenceX = 0;
      break;
  }
}
