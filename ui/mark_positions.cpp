/*
 * Converts between trigger settings and pixel positions in a strip, in both directions.
 * SetChannelMarkTicks turns levels and limits into distances in pixels, GetMarkY turns those into
 * a window y, and FindMarkNear compares that y with the pointer. MoveGrabbedMark goes the other
 * way and writes the running state in gChannelStates together with the stored setting. Both
 * directions must use the same scales and the same + 1, or a mark would jump when it is dropped.
 */
#include "ui/mark_positions.h"

#include <cstdlib>

#include "engine/acoustic_monitor.h"
#include "engine/channel_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

// FindMarkNear's result for the drag in progress; a Kind of MARK_NONE means that nothing is held.
MarkGrab gHeldMark;

bool IsChannelMarkHeld() { return gHeldMark.Kind != MARK_NONE; }

namespace {

constexpr uint8_t HETERODYNE_MODE = 4;

// An inactive channel that serves as a trigger source has a strip as well.
bool IsShown(int channel) {
  return gConfig.Active[channel] || gChannelStates[channel].UsedAsTriggerSource;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// An unused slot number gives rate 0, which RowToFrequency turns into 0 Hz.
int SlotRate(int channel) {
  uint8_t slot = gConfig.DeviceSlot[channel];
  return slot < SLOT_COUNT ? gConfig.SampleRate[slot] : 0;
}

int RoundToPixels(double pixels) { return static_cast<int>(pixels < 0 ? pixels - 0.5 : pixels + 0.5); }

int SpectrumRows() { return gConfig.FftLength * gConfig.Enlarge; }

// All rows together stand for the sample rate: at 48000 Hz with 1024 rows, row 128 is 6000 Hz. The
// rate becomes a float before the multiplication, so no integer division drops the fraction.
float RowToFrequency(int channel, int row) {
  int rows = SpectrumRows();
  return row > 0 && rows > 0 ? static_cast<float>(SlotRate(channel)) * row / rows : 0.0f;
}

// Snaps to a whole number of periods of the monitor's oscillator table (rate / 100 values).
int SnapToOscillator(int frequency, int rate) { return MakeSineTone(frequency, rate, nullptr, rate / 100); }

}  // namespace

StripBox GetStripBox(int channel) {
  const ChannelState& state = gChannelStates[channel];
  StripBox box{};
  box.Left = state.StripX + gStripLeft;
  box.Top = state.StripY;
  box.Height = gChannelStripHeight;
  int end = box.Left + gStripGap + 2;
  // With a left edge of 60 and a gap of 600, end is 662; a gStripTextX of 100 leaves the area up
  // to 562. When gStripTextX is 0 the area reaches end and both panel edges stay 0, which
  // FindSpectrumPanelAt takes as no panel.
  box.AreaRight = end - gStripTextX;
  if (gStripTextX) {
    box.PanelLeft = end - gChannelStripWidth - 3;
    box.PanelRight = end;
  }
  return box;
}

void SetChannelMarkTicks(int channel) {
  ChannelState& state = gChannelStates[channel];
  int h = gChannelStripHeight;
  // Rounded: a drag truncates the pixels to a whole level, and the tick must come back to the
  // pixel it was dropped on.
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM:
      // The trace's scale: full scale reaches half the strip height times the gain.
      state.ThresholdTick = RoundToPixels(h * 0.5 * gWaveformScale * state.TriggerThreshold / LEVEL_FULL_SCALE);
      break;
    case DISPLAY_ENERGY: {
      state.ThresholdTick = RoundToPixels(static_cast<double>(state.TriggerThreshold) * h * gAmplitudeScale);
      // One tick serves two limits; RejectWind picks the one shown, and MoveGrabbedMark makes the
      // same choice when it writes back.
      float limit = gConfig.RejectWind[channel] ? gConfig.RwEntropy[channel] : gConfig.EntropyLimit[channel];
      // The limit is a share of the strip height: 0.25 in a strip of 200 pixels gives 50.
      state.EntropyTick = RoundToPixels(static_cast<double>(h) * limit);
      break;
    }
    default:
      break;
  }
}

// Returns how many entries of kinds were filled; the entries after them are left untouched.
int GetDrawnMarks(int channel, MarkKind kinds[3]) {
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM:
      kinds[0] = MARK_LEVEL_UPPER;
      kinds[1] = MARK_LEVEL_LOWER;
      return 2;
    case DISPLAY_SPECTROGRAM:
      kinds[0] = MARK_FREQ_UPPER;
      kinds[1] = MARK_FREQ_LOWER;
      if (gMonitorSettings.Channel[channel].Mode != HETERODYNE_MODE) return 2;
      kinds[2] = MARK_HETERODYNE;
      return 3;
    case DISPLAY_ENERGY:
      // The entropy mark can be grabbed in every energy display, so it is drawn too.
      kinds[0] = MARK_ENERGY;
      kinds[1] = MARK_ENTROPY;
      return 2;
    default:
      return 0;
  }
}

// y grows downwards. With top 100, height 200 and a threshold tick of 50, the upper level mark is
// at 151 and the lower one at 251.
int GetMarkY(int channel, MarkKind kind) {
  const ChannelState& state = gChannelStates[channel];
  int top = state.StripY, h = gChannelStripHeight;
  switch (kind) {
    case MARK_LEVEL_UPPER: return top + h / 2 - state.ThresholdTick + 1;
    case MARK_LEVEL_LOWER: return top + h / 2 + state.ThresholdTick + 1;
    case MARK_FREQ_LOWER: return top + h - state.LowerBin + 1;
    case MARK_FREQ_UPPER: return top + h - state.UpperBin + 1;
    case MARK_HETERODYNE: return top + h - state.MonitorCentreRow + 1;
    case MARK_ENERGY: return top + h - state.ThresholdTick + 1;
    case MARK_ENTROPY: return top + h - state.EntropyTick + 1;
    // Far outside any window, so no pointer position comes near it.
    default: return -1000000;
  }
}

MarkGrab FindMarkNear(int x, int y, int grabDistance) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!IsShown(c)) continue;
    StripBox box = GetStripBox(c);
    if (x < box.Left || x >= box.AreaRight) continue;
    MarkKind candidates[3] = {MARK_NONE, MARK_NONE, MARK_NONE};
    switch (gConfig.Display) {
      case DISPLAY_WAVEFORM:
        // Goes on to the next channel: with FreqRange set, this channel's level marks cannot be
        // grabbed in the waveform display.
        if (gConfig.FreqRange[c]) continue;
        candidates[0] = MARK_LEVEL_UPPER;
        // With Rms on, only the upper mark can be grabbed.
        if (!gConfig.Rms[c]) candidates[1] = MARK_LEVEL_LOWER;
        break;
      case DISPLAY_SPECTROGRAM:
        candidates[0] = MARK_FREQ_LOWER;
        candidates[1] = MARK_FREQ_UPPER;
        if (gMonitorSettings.Channel[c].Mode == HETERODYNE_MODE) candidates[2] = MARK_HETERODYNE;
        break;
      case DISPLAY_ENERGY:
        candidates[0] = MARK_ENERGY;
        candidates[1] = MARK_ENTROPY;
        break;
      default:
        return {};
    }
    for (MarkKind kind : candidates) {
      if (kind == MARK_NONE) continue;
      int markY = GetMarkY(c, kind);
      // The first mark within reach wins, not the nearest, so the order of the candidates settles
      // overlaps. The distance to the pointer is kept as Offset, so the mark does not jump to the
      // pointer when the drag begins.
      if (std::abs(y - markY) <= grabDistance) return {c, kind, y - markY};
    }
  }
  return {};
}

void MoveGrabbedMark(const MarkGrab& grab, int y) {
  int c = grab.Channel;
  ChannelState& state = gChannelStates[c];
  int top = state.StripY, h = gChannelStripHeight;
  // The height is a divisor below.
  if (h <= 0) return;
  // GetMarkY solved for the tick: with top 100, height 200, pointer 253 and offset 2, the result
  // is 50, the tick of a mark at 251.
  int fromBottom = h + 1 + top - y + grab.Offset;  // pixels (rows) above the strip's bottom
  int rows = SpectrumRows();
  switch (grab.Kind) {
    case MARK_LEVEL_UPPER:
    case MARK_LEVEL_LOWER: {
      // Measured from the middle of the strip, positive above it and negative below. A mark at 151
      // gives 50 and one at 251 gives -50; abs makes both the same level, so either mark moves the
      // pair.
      int d = grab.Offset + 1 + (top + h / 2 - y);
      int level = static_cast<int>(std::abs(d) / (h * 0.5 * gWaveformScale) * LEVEL_FULL_SCALE);
      if (level > LEVEL_FULL_SCALE) level = LEVEL_FULL_SCALE;
      state.TriggerThreshold = level;
      SetChannelMarkTicks(c);
      // The setting holds a hundredth of the level: 2500 is stored as 25.
      gConfig.TriggerLevel[c] = level * 0.01f;
      break;
    }
    case MARK_ENERGY: {
      int d = fromBottom < 0 ? 0 : fromBottom;
      // A scale of 0 gives level 0 instead of a division by zero.
      int level = gAmplitudeScale > 0 ? static_cast<int>(d / (h * gAmplitudeScale)) : 0;
      if (level > LEVEL_FULL_SCALE) level = LEVEL_FULL_SCALE;
      state.TriggerThreshold = level;
      SetChannelMarkTicks(c);
      // With both settings on, the stored value is ten times finer: level 2500 becomes 2.5 and not
      // 25.
      bool tenfold = gConfig.FreqRange[c] && gConfig.FloatFft;
      gConfig.TriggerLevel[c] = level * (tenfold ? 0.001f : 0.01f);
      break;
    }
    case MARK_ENTROPY: {
      // Kept within the strip, so the limit stays between 0 and 1.
      int d = Clamp(fromBottom, 0, h);
      float limit = static_cast<float>(d) / h;
      if (gConfig.RejectWind[c])
        gConfig.RwEntropy[c] = limit;
      else
        gConfig.EntropyLimit[c] = limit;
      SetChannelMarkTicks(c);
      break;
    }
    case MARK_FREQ_LOWER: {
      // Half the rows is half the sample rate, the highest frequency a spectrum can show.
      int row = Clamp(fromBottom, 0, rows / 2);
      // Dragged past the upper mark, the lower one stops a row beneath it. With UpperBin at 0 that
      // would be -1, which the next line brings back to 0.
      if (row > state.UpperBin) row = state.UpperBin - 1;
      if (row < 0) row = 0;
      state.LowerBin = row;
      gConfig.TriggerFreqLow[c] = RowToFrequency(c, row);
      break;
    }
    case MARK_FREQ_UPPER: {
      int row = Clamp(fromBottom, 0, rows / 2);
      // The same stop from the other side: with LowerBin 40, a drag down to row 30 gives 41.
      if (row < state.LowerBin) row = state.LowerBin + 1;
      state.UpperBin = row;
      gConfig.TriggerFreqHigh[c] = RowToFrequency(c, row);
      break;
    }
    case MARK_HETERODYNE: {
      int row = Clamp(fromBottom, 0, rows / 2);
      // The mark stays on the row under the pointer, while the stored frequency is snapped and may
      // differ slightly from it. Row 0 or an unknown rate leaves the frequency as it was.
      state.MonitorCentreRow = row;
      int rate = SlotRate(c);
      if (row > 0 && rate > 0)
        gMonitorSettings.Channel[c].CenterFrequency =
            SnapToOscillator(static_cast<int>(RowToFrequency(c, row)), rate);
      break;
    }
    default:
      break;
  }
}

int FindSpectrumPanelAt(int x, int y) {
  if (gConfig.Display != DISPLAY_SPECTROGRAM || !gConfig.SpectrumDisplay) return -1;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!IsShown(c)) continue;
    StripBox box = GetStripBox(c);
    if (box.PanelRight > box.PanelLeft && x >= box.PanelLeft && x < box.PanelRight &&
        y >= box.Top && y <= box.Top + box.Height)
      return c;
  }
  return -1;
}
