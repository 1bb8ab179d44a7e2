// The display commands of the main window: display mode, grid, contrast, the heterodyne centre
// and the pointer moves.
#include "legacy/engine/acoustic_monitor_output.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/pending.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/command_rules.h"
#include "legacy/ui/commands.h"
#include "legacy/ui/main_window.h"
#include "legacy/ui/mouse_pointer.h"
#include "legacy/ui/monitor_display.h"
#include "legacy/ui/display_marks.h"
#include "resources/ines/resource.h"

namespace {

constexpr uint8_t HETERODYNE_MODE = 4;

void ChooseDisplayMode(HWND window, uint8_t mode) {
  // The new mode is worked out from the current one and stored before the repaint is asked for.
  gConfig.Display = ToggleDisplayMode(gConfig.Display, mode);
  RepaintMainWindow(window);
}

void StepContrast(int delta) {
  // LoadContrastFile gets no argument, so the new contrast must be in gConfig before the call.
  gConfig.DispSpectrogramContrast = StepSpectrogramContrast(gConfig.DispSpectrogramContrast, delta);
  LoadContrastFile();
}

// Every channel with a selective heterodyne monitor moves its centre by a kilohertz; its mark
// in the spectrogram and the running oscillator follow.
void StepHeterodyneCentres(HWND window, bool up) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    MonitorSettings& monitor = gMonitorSettings[channel];
    if (monitor.Mode != HETERODYNE_MODE) continue;
    // The remainder keeps a large slot number inside the table. The rate is the divisor further
    // down, so a channel without a positive one is left alone.
    const int32_t rate = gConfig.SampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
    if (rate <= 0) continue;
    const int32_t centre = StepHeterodyneCentre(monitor.Centre, rate, up);
    ChannelState& state = gChannels[channel];
    // The marks are inverted lines: drawing at the old row again erases the old one. This has to
    // happen before MonitorCenterRow changes, or the old mark would stay on the screen.
    DrawChannelMarkTicks(window, GetStripRowY(state.DisplayY, state.MonitorCenterRow));
    // A centre of 40000 Hz at a rate of 250000, FFT length 512 and Enlarge 1 gives 81.92, cut to
    // row 81.
    state.MonitorCenterRow =
        static_cast<int32_t>(static_cast<double>(centre) / rate * gConfig.FftLength * gConfig.Enlarge);
    // The value RetuneAcousticMonitor returns is kept, not the stepped one, so the next step
    // starts from it.
    monitor.Centre = RetuneAcousticMonitor(channel, centre, rate);
    DrawChannelMarkTicks(window, GetStripRowY(state.DisplayY, state.MonitorCenterRow));
  }
}

}  // namespace

// The result tells only whether the id belongs here. A heterodyne step returns true even when no
// channel has such a monitor.
bool HandleDisplayCommand(int id, HWND window) {
  switch (id) {
    case IDM_WAVEFORM_DISPLAY:
      ChooseDisplayMode(window, DISPLAY_WAVEFORM);
      return true;
    case IDM_SPECTROGRAM_DISPLAY:
      ChooseDisplayMode(window, DISPLAY_SPECTROGRAM);
      return true;
    case IDM_ENERGY_DISPLAY:
      ChooseDisplayMode(window, DISPLAY_ENERGY);
      return true;
    case IDM_GRID:
      gGridEnabled = !gGridEnabled;
      return true;
    case IDM_CONTRAST_DECREASE:
      // The sign runs against the command's name: decreasing passes 1, increasing -1.
      StepContrast(1);
      return true;
    case IDM_CONTRAST_INCREASE:
      StepContrast(-1);
      return true;
    case IDM_HETERODYNE_UP:
      StepHeterodyneCentres(window, true);
      return true;
    case IDM_HETERODYNE_DOWN:
      StepHeterodyneCentres(window, false);
      return true;
    case IDM_CURSOR_UP:
      // Window coordinates grow downwards, so up is -1.
      MoveMouseCursor(0, -1);
      return true;
    case IDM_CURSOR_DOWN:
      MoveMouseCursor(0, 1);
      return true;
  }
  return false;
}
