/*
 * Formats the readouts from gEditConfig and the given rate, then copies each text into its dialog
 * control.
 */
#include "engine/fft_resolution_labels.h"

#include "resources/resource.h"
#include "settings/configuration.h"
#include "engine/fft_resolution.h"

void UpdateFftResolutionLabels(HWND dialog, int32_t sampleRate) {
  FftResolutionTexts texts;
  // The result can be ignored: a refused set-up leaves empty strings, which blank the controls.
  FormatFftResolution(sampleRate, gEditConfig.FftLength, gEditConfig.Overlap,
                      gEditConfig.WindowType, &texts);
  SetDlgItemTextA(dialog, IDC_SS_BANDWIDTH_HZ, texts.BandwidthHz);
  SetDlgItemTextA(dialog, IDC_SS_RESOLUTION_HZ, texts.ResolutionHz);
  SetDlgItemTextA(dialog, IDC_SS_BANDWIDTH_MS, texts.BandwidthMs);
  SetDlgItemTextA(dialog, IDC_SS_RESOLUTION_MS, texts.ResolutionMs);
}
