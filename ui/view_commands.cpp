// The Display menu: display mode, columns, grid and the other display toggles, contrast, the
// heterodyne centre frequency and the pointer keys.
#include "common/edition_constants.h"
#include "engine/acoustic_monitor_windows.h"
#include "engine/channel_state.h"
#include "engine/monitoring_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/display_drawing.h"
#include "engine/display_layout.h"
#include "ui/mark_positions.h"
#include "ui/monitor_display.h"
#include "ui/status_window.h"

namespace {

constexpr int FIRST_COLUMNS_COMMAND = 277;
// The eight commands 277 to 284 stand for 1 to 8 columns.
constexpr int LAST_COLUMNS_COMMAND = 284;
constexpr float MOST_CONTRAST = 0.0f;
constexpr float LEAST_CONTRAST = 100.0f;
constexpr uint8_t HETERODYNE_MONITOR = 4;
constexpr int HETERODYNE_STEP_HZ = 1000;

// A mode command switches its mode on, or off again when it is already on.
void ToggleDisplayMode(HWND window, uint8_t mode) {
  // Display holds a single mode, so choosing another mode replaces the current one, and 0 means
  // that no mode is on.
  gConfig.Display = gConfig.Display == mode ? 0 : mode;
  SetUpMonitorDisplay(window, 1);
}

void Invert(int32_t& setting) { setting = !setting; }

void ChangeContrast(float step) {
  float contrast = gConfig.DispSpectrogramContrast + step;
  if (contrast < MOST_CONTRAST) contrast = MOST_CONTRAST;
  if (contrast > LEAST_CONTRAST) contrast = LEAST_CONTRAST;
  gConfig.DispSpectrogramContrast = contrast;
  LoadContrastFile(gConfig.ContrastFile);
}

// The monitor's oscillator table holds rate / 100 values: the centre is a whole number of
// table periods.
int SnapToOscillator(int frequency, int rate) { return MakeSineTone(frequency, rate, nullptr, rate / 100); }

}  // namespace

// Moves the centre to a neighbouring multiple of 1000 Hz, keeps it within the band, and stores
// both its display row and its snapped frequency. Returns 0 with nothing changed when the channel
// has no valid slot, sample rate or row count.
int StepHeterodyneCentre(int channel, int up) {
  const uint8_t slot = gConfig.DeviceSlot[channel];
  if (slot >= SLOT_COUNT) return 0;
  const int rate = gConfig.SampleRate[slot];
  const int rows = gConfig.FftLength * gConfig.Enlarge;
  if (rate <= 0 || rows <= 0) return 0;
  MonitorEntry& monitor = gMonitorSettings.Channel[channel];
  // The integer division drops the part below 1000 Hz before the step: from 40500, up gives 41000
  // and down gives 39000.
  int f = monitor.CenterFrequency / HETERODYNE_STEP_HZ * HETERODYNE_STEP_HZ +
          (up ? HETERODYNE_STEP_HZ : -HETERODYNE_STEP_HZ);
  const bool shifted = GetDeviceFrequencyOffset(gConfig.RuntimeDevice[channel]) != 0.0;
  // With a device frequency offset the band is the upper half, from rate / 2 to rate; otherwise it
  // runs from 0 to rate / 2.
  const int highest = shifted ? rate : rate / 2;
  const int lowest = shifted ? rate / 2 : 0;
  if (f > highest) f = highest;
  if (f < lowest) f = lowest;
  // The product is formed in 64 bits because frequency times rows can exceed an int. At rate
  // 250000 with 512 rows, 41000 Hz gives row 83.
  int row = static_cast<int>(static_cast<int64_t>(f) * rows / rate);
  // Makes the row count from the bottom of the shifted band, so f = rate / 2 becomes row 0.
  if (shifted) row -= rows / 2;
  gChannelStates[channel].MonitorCentreRow = row;
  // In the shifted case the signed distance from rate / 2 is snapped, then taken off again: at
  // rate 250000, f = 150000 snaps -25000, and 125000 + 25000 returns to 150000 if the snap leaves
  // it unchanged.
  monitor.CenterFrequency =
      shifted ? rate / 2 - SnapToOscillator(rate / 2 - f, rate) : SnapToOscillator(f, rate);
  return 1;
}

void StepHeterodyneCentres(HWND window, int up) {
  if (!gMonitoring) return;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] || gMonitorSettings.Channel[c].Mode != HETERODYNE_MONITOR) continue;
    const int x = gChannelStates[c].StripX;
    const bool drawn = gConfig.Display == DISPLAY_SPECTROGRAM;
    // Has to happen before the step, while the mark's position is still the one at which the ticks
    // were drawn.
    if (drawn) DrawChannelMarkTicks(window, x, GetMarkY(c, MARK_HETERODYNE));  // erase
    const int stepped = StepHeterodyneCentre(c, up);
    if (stepped) RefillMonitorOscillator(c);
    if (stepped && drawn) DrawChannelMarkTicks(window, x, GetMarkY(c, MARK_HETERODYNE));
  }
}

// Returns true when the id was one of the commands handled here, and false otherwise, so the
// caller can tell whether to look further.
bool HandleViewCommand(int id, HWND window) {
  if (id >= FIRST_COLUMNS_COMMAND && id <= LAST_COLUMNS_COMMAND) {
    gConfig.DisplayColumns = static_cast<uint8_t>(id - (FIRST_COLUMNS_COMMAND - 1));
    SetUpMonitorDisplay(window, 1);
    return true;
  }
  switch (id) {
    case 123: ToggleDisplayMode(window, DISPLAY_WAVEFORM); return true;
    case 125: ToggleDisplayMode(window, DISPLAY_SPECTROGRAM); return true;
    case 126: ToggleDisplayMode(window, DISPLAY_ENERGY); return true;
    case 292:
      Invert(gRmsEnabled);
      CheckMenuItem(GetMenu(window), 292, MF_BYCOMMAND | (gRmsEnabled ? MF_CHECKED : MF_UNCHECKED));
      return true;
    case 138:
      Invert(gGridEnabled);
      SetUpMonitorDisplay(window, 1);
      return true;
    case 225:
      Invert(gLargeButtons);
      // The buttons are laid out for their new size before the window and the display are drawn
      // again.
      LayoutMainWindowButtons(window);
      PaintIdleMainWindow(window, nullptr);
      SetUpMonitorDisplay(window, 1);
      return true;
    case 241:
      Invert(gStatusEnabled);
      UpdateStatusWindow();
      SetUpMonitorDisplay(window, 1);
      return true;
    case 137: ChangeContrast(-1.0f); return true;
    case 136: ChangeContrast(1.0f); return true;
    case 151: StepHeterodyneCentres(window, 1); return true;
    case 152: StepHeterodyneCentres(window, 0); return true;
  }
  return false;
}
