// The enabling rules and the trace duration label of the call measurement settings dialog.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "analysis/call_windows.h"
#include "common/number_text.h"
#include "common/text.h"
#include "resources/resource.h"
#include "settings/configuration.h"

namespace {

// ReadTraceLength writes this limit back as the literal text "10000", so the two must change
// together.
constexpr int TRACE_LENGTH_LIMIT = 10000;

bool IsChecked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

// Changes only whether the control can be used; a disabled check box keeps its tick, and
// ReadCallMeasurementControls still reads it.
void Enable(HWND dialog, int control, bool enabled) {
  EnableWindow(GetDlgItem(dialog, control), enabled ? TRUE : FALSE);
}

// The trace length in bins; a length above the limit is written back as the limit.
int ReadTraceLength(HWND dialog) {
  char text[33] = "";
  GetDlgItemTextA(dialog, IDC_CM_TRACE_LENGTH, text, sizeof text);
  // Stays 0 when the field is empty or does not start with a number, and the label then shows a
  // duration of zero.
  int bins = 0;
  std::sscanf(text, "%i", &bins);
  // Written back only above the limit: this also runs on the dialog's timer, and rewriting the
  // field each time would disturb the user's typing.
  if (bins > TRACE_LENGTH_LIMIT) {
    bins = TRACE_LENGTH_LIMIT;
    SetDlgItemTextA(dialog, IDC_CM_TRACE_LENGTH, "10000");
  }
  return bins;
}

// "bins=" and the duration of that many FFT steps of the live configuration.
void ShowTraceDuration(HWND dialog, int bins) {
  // The duration is worked out for channel 0 and its device slot.
  const int slot = gConfig.DeviceSlot[0];
  const double rate = slot < SLOT_COUNT ? gConfig.SampleRate[slot] : 0;
  const double stepsPerSecond = rate * gConfig.Overlap;
  // With FftLength 512, a rate of 48000, Overlap 2 and 100 bins this is 512 / 96000 * 1000 * 100,
  // about 533.3 ms; a rate or overlap of zero gives 0 instead of a division by zero.
  const double ms = stepsPerSecond > 0 ? gConfig.FftLength / stepsPerSecond * 1000.0 * bins : 0.0;
  char number[64];
  std::snprintf(number, sizeof number, "%.1f", ms);
  TrimBlanks(number);
  ApplyDecimalSeparator(number);
  char label[96];
  std::snprintf(label, sizeof label, "bins=%s ms", number);
  SetDlgItemTextA(dialog, IDC_CM_TRACE_DURATION, label);
}

}  // namespace

// Derives every state afresh from the current ticks, so it can be called at any time and as often
// as needed.
void UpdateCallMeasurementControls(HWND dialog) {
  ShowTraceDuration(dialog, ReadTraceLength(dialog));

  const bool classification = IsChecked(dialog, IDC_CM_CLASSIFICATION);
  Enable(dialog, IDC_CM_TRACE_LENGTH, IsChecked(dialog, IDC_CM_TRACE));
  const bool slopes = IsChecked(dialog, IDC_CM_MIN_SLOPE) || IsChecked(dialog, IDC_CM_MAX_SLOPE);
  Enable(dialog, IDC_CM_TIME_BINS_LABEL, slopes);
  Enable(dialog, IDC_CM_TIME_BINS, slopes);
  Enable(dialog, IDC_CM_FULL_PATH, IsChecked(dialog, IDC_CM_ADD_WAV_NAME));
  Enable(dialog, IDC_CM_MULTIPLE_CLASSES, classification);
  // Needs both ticks, because a disabled IDC_CM_MULTIPLE_CLASSES may still be ticked.
  Enable(dialog, IDC_CM_COMPOSITE_CLASSES,
         classification && IsChecked(dialog, IDC_CM_MULTIPLE_CLASSES));
  const bool rejectQuiet = IsChecked(dialog, IDC_CM_REJECT_AMPLITUDE);
  Enable(dialog, IDC_CM_AMPLITUDE_LIMIT, rejectQuiet);
  Enable(dialog, IDC_CM_AMPLITUDE_SPIN, rejectQuiet);
  Enable(dialog, IDC_CM_TIME_STAMP_MS, IsChecked(dialog, IDC_CM_ADD_TIME_STAMP));

  // A log file per .wav file needs the .wav files and excludes the other log file splits.
  const bool logPerWav = IsChecked(dialog, IDC_CM_LOG_EACH_WAV);
  // Has to run before the day log and .wav ticks are read below, so that the enabling there
  // follows the ticks forced here.
  if (logPerWav) {
    CheckDlgButton(dialog, IDC_CM_LOG_EACH_DAY, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CM_LOG_EACH_SESSION, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CM_WAV_SAVED, BST_CHECKED);
  }
  for (int control : {IDC_CM_WAV_SAVED, IDC_CM_LOG_EACH_DAY, IDC_CM_LOG_EACH_SESSION})
    Enable(dialog, control, !logPerWav);

  Enable(dialog, IDC_CM_RESET_AT_ALARM, IsChecked(dialog, IDC_CM_LOG_EACH_DAY));
  // Once calls are tied to saved .wav files, the pause and gate options can't be changed.
  const bool wavSaved = IsChecked(dialog, IDC_CM_WAV_SAVED);
  Enable(dialog, IDC_CM_PAUSE_OFF, !wavSaved);
  Enable(dialog, IDC_CM_GATES_OPEN, !wavSaved);
  Enable(dialog, IDC_CM_APPEND_CLASS_NAMES, classification);
  Enable(dialog, IDC_CM_EUROPEAN_BATS, classification);
  // The class name placement needs classification as well as its own box, for the same reason as
  // the composite classes.
  const bool classNames = classification && IsChecked(dialog, IDC_CM_APPEND_CLASS_NAMES);
  Enable(dialog, IDC_CM_SINGLE_CLASS, classNames);
  Enable(dialog, IDC_CM_SINGLE_CLASS_LIST, classNames);
  Enable(dialog, IDC_CM_LABEL_CALL_NUMBER, IsChecked(dialog, IDC_CM_SAVE_LABELS));
}
