/*
 * Turns mouse presses and moves over the strips into mark drags, readouts, cursors and help texts.
 * A press stores the mark in gHeldMark, moves pass it to MoveGrabbedMark and redraw its ticks, and
 * the release clears it. With no mark held, a move looks first for a mark nearby, then for a
 * spectrum panel or readout band, then for the strip itself; the first hit decides.
 */
#include "ui/mark_dragging.h"

#include "engine/acoustic_monitor_windows.h"
#include "engine/channel_state.h"
#include "engine/fft.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/button_layout.h"
#include "ui/display_drawing.h"
#include "engine/display_layout.h"
#include "ui/main_window_handlers.h"
#include "ui/mark_positions.h"
#include "ui/startup.h"
#include "ui/status.h"

namespace {

constexpr int READOUT_BAND_TOP = 15;  // the level readout band above a strip's top
constexpr int READOUT_BAND_BOTTOM = 3;

int gMarkY;  // y of the held mark's ticks as last drawn (XOR: drawing again erases them)

int GrabDistance() { return gGrabDistance; }

// For a strip with its top at y 100 the band covers y 85 to 97, both included.
bool IsOverReadoutBand(const StripBox& box, int x, int y) {
  return x >= box.Left && x < box.AreaRight && y >= box.Top - READOUT_BAND_TOP &&
         y <= box.Top - READOUT_BAND_BOTTOM;
}

void ShowHelp(uint16_t id) {
  if (id == gLastHelpTextId) return;
  gLastHelpTextId = id;
  SetStatusText(gStatusBar, id);
}

// The level help depends on the channel's Rms setting; the other marks have one text each.
uint16_t HelpOfMark(int channel, MarkKind kind) {
  switch (kind) {
    case MARK_LEVEL_UPPER:
    case MARK_LEVEL_LOWER:
    case MARK_ENERGY: return gConfig.Rms[channel] ? 279 : 95;
    case MARK_FREQ_LOWER:
    case MARK_FREQ_UPPER: return 245;
    case MARK_HETERODYNE: return 218;
    case MARK_ENTROPY: return 12;
    default: return 0;
  }
}

uint16_t HelpOfStrip(int channel) {
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM: return 239;
    case DISPLAY_SPECTROGRAM: return 216;
    case DISPLAY_ENERGY:
      return gConfig.EntropyEnable[channel] || gConfig.RejectWind[channel] ? 240 : 239;
    default: return 0;
  }
}

void DrawStripReadout(HWND window, int channel, int x, int y) {
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM: return DrawLevelReadout(window, channel, x, y, 1, 1);
    case DISPLAY_ENERGY: return DrawLevelReadout(window, channel, x, y, 1, 0);
    case DISPLAY_SPECTROGRAM: return DrawCursorReadout(window, channel, x, y, 1);
    default: return;
  }
}

}  // namespace

HCURSOR GrabChannelMark(int x, int y, HCURSOR cursor) {
  // Dropped before the search, so the early return for a readout area leaves no mark held.
  gHeldMark = {};
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] && !gChannelStates[c].UsedAsTriggerSource) continue;
    StripBox box = GetStripBox(c);
    if (IsOverReadoutBand(box, x, y) ||
        (FindSpectrumPanelAt(x, y) == c)) {
      // The measurement starts relative to the strip: a press at x 130 with the strip's left edge
      // at 50 stores 80. Readout areas are tested first and win over a mark close by.
      gMeasureStartX = x - box.Left;
      return cursor;
    }
  }
  gHeldMark = FindMarkNear(x, y, GrabDistance());
  if (gHeldMark.Kind == MARK_NONE) return cursor;
  // Taken at the grab, so the first move erases the ticks where they stand now.
  gMarkY = GetMarkY(gHeldMark.Channel, gHeldMark.Kind);
  return LoadCursorA(nullptr, IDC_SIZENS);
}

void ReleaseChannelMark() { gHeldMark = {}; }

HCURSOR TrackPointerOverStrips(HWND window, int x, int y, HCURSOR cursor) {
  if (gHeldMark.Kind != MARK_NONE) {
    const ChannelState& state = gChannelStates[gHeldMark.Channel];
    // The order matters: erase at the old y, move the mark, read its new y, draw. Erasing after
    // the move at a new y would leave the old ticks and add a second pair.
    DrawChannelMarkTicks(window, state.StripX, gMarkY);  // erase
    MoveGrabbedMark(gHeldMark, y);
    // The move may have changed the centre frequency, so the oscillator is refilled to match.
    if (gHeldMark.Kind == MARK_HETERODYNE) RefillMonitorOscillator(gHeldMark.Channel);
    gMarkY = GetMarkY(gHeldMark.Channel, gHeldMark.Kind);
    DrawChannelMarkTicks(window, state.StripX, gMarkY);
    ShowHelp(HelpOfMark(gHeldMark.Channel, gHeldMark.Kind));
    return LoadCursorA(nullptr, IDC_SIZENS);
  }
  MarkGrab hovered = FindMarkNear(x, y, GrabDistance());
  if (hovered.Kind != MARK_NONE) {
    ShowHelp(HelpOfMark(hovered.Channel, hovered.Kind));
    return LoadCursorA(nullptr, IDC_SIZENS);
  }
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] && !gChannelStates[c].UsedAsTriggerSource) continue;
    StripBox box = GetStripBox(c);
    const bool overPanel = FindSpectrumPanelAt(x, y) == c;
    if (IsOverReadoutBand(box, x, y) || overPanel) {
      // The panel and the band share this readout; overPanel tells the two apart.
      DrawSpectrumReadout(window, c, x, y, 1, overPanel);
      ShowHelp(overPanel ? 238 : 278);
      return cursor;
    }
    if (x >= box.Left && x < box.AreaRight && y >= box.Top && y <= box.Top + box.Height) {
      DrawStripReadout(window, c, x, y);
      ShowHelp(HelpOfStrip(c));
      return cursor;
    }
  }
  // The pointer is over no strip: the last argument is 0 here, where a readout passes 1.
  DrawCursorReadout(window, 0, 0, 0, 0);
  return cursor;
}

bool ClearSpectrumUnderPointer(int x, int y) {
  int channel = FindSpectrumPanelAt(x, y);
  // False lets HandleRightButtonDown go on to the popup menu.
  if (channel < 0) return false;
  ClearSpectrumAverage(channel);
  return true;
}
