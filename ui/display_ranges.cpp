/*
 * Edits the display settings in the given Configuration for wheel and button input and limits the
 * results. The current display mode picks which setting changes, and modes without a case leave
 * the configuration alone; nothing is redrawn here.
 */
#include "ui/display_ranges.h"

namespace {

float Clamp(float value, float low, float high) {
  return value < low ? low : value > high ? high : value;
}

// One notch shrinks the range by a fifth (wheel forward zooms in).
float WheelScaled(float range, int delta) {
  // One notch forward takes 50 to 40, but one notch back from 40 gives 48, so opposite steps do
  // not cancel out.
  return Clamp(range - delta * range / 120.0f * 0.2f, 2.0f, 100.0f);
}

}  // namespace

void ApplyWheelToDisplayRanges(Configuration* config, int delta, bool shift, bool ctrl) {
  switch (config->Display) {
    case DISPLAY_WAVEFORM:
      config->DispRangeWaveform = WheelScaled(config->DispRangeWaveform, delta);
      break;
    case DISPLAY_ENERGY:
      config->DispRangeAmplitude = WheelScaled(config->DispRangeAmplitude, delta);
      break;
    case DISPLAY_SPECTROGRAM:
      if (shift) {
        int enlarge = config->Enlarge;
        // Deltas from -59 to 59 change nothing, and a larger one moves a single step however big
        // it is.
        if (delta < -59) --enlarge;
        if (delta > 59) ++enlarge;
        config->Enlarge = static_cast<int16_t>(enlarge < 1 ? 1 : enlarge > 4 ? 4 : enlarge);
      } else if (ctrl) {
        config->DispSpectrogramContrast =
            Clamp(config->DispSpectrogramContrast - delta / 24, 0.0f, 100.0f);
      } else {
        // Integer division: a notch of 120 adds 5, and a delta smaller than 24 either way adds
        // nothing.
        float range = config->DispRangeSpectrogram + delta / 24;
        config->DispRangeSpectrogram = range > 500 ? 500 : range <= 0 ? 1 : range;
      }
      break;
  }
}

bool StepDisplayRange(Configuration* config, bool increase) {
  switch (config->Display) {
    case DISPLAY_WAVEFORM:
      config->DispRangeWaveform =
          Clamp(config->DispRangeWaveform * (increase ? 2.0f : 0.5f), 2.0f, 100.0f);
      return false;
    case DISPLAY_ENERGY:
      config->DispRangeAmplitude =
          Clamp(config->DispRangeAmplitude * (increase ? 2.0f : 0.5f), 2.0f, 100.0f);
      return false;
    case DISPLAY_SPECTROGRAM:
      config->DispSpectrogramContrast =
          Clamp(config->DispSpectrogramContrast + (increase ? 5 : -5), 0.0f, 100.0f);
      return true;
  }
  return false;
}

void ToggleDisplayMode(Configuration* config, DisplayModeCode mode) {
  config->Display = config->Display == mode ? DISPLAY_LEVEL_BARS : mode;
}
